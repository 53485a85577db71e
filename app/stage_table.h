#pragma once
// The program's columns of the stage table.
//
// The core's table (rubrikon/stages.h) gives the stages, their order, captions,
// status texts and what follows what; each row here adds what only the
// program needs: the button whose click handler launches the stage, the
// worker class that runs it, its pending flag, the "Total" bar position its
// launcher shows, how its worker prepares the "Current" bar, and how its end
// hands over. The window lays out the stage buttons from the same rows.

#include <QRect>
#include <QString>
#include <array>
#include <atomic>
#include <optional>

#include "rubrikon/stages.h"

namespace rubrikon::app {

struct WorkerEnv;
class StageWorker;

// The stages are the core's (rubrikon/stages.h): their order, captions,
// status texts and hand-over order come from its table.
using Stage = rubrikon::StageId;
using rubrikon::kStageCount;
using rubrikon::StageKind;

// One flag per stage: set, the stage belongs to the current run and has not
// finished. All clear: no run is in progress. Written by the GUI thread and
// read by the panel's handlers and the tests; atomics keep every read whole.
struct PendingFlags {
  std::atomic<bool> pend_breathing{false};
  std::atomic<bool> pend_hard_sign{false};
  std::atomic<bool> pend_titles{false};
  std::atomic<bool> pend_c_to_s{false};
  std::atomic<bool> pend_n_to_i{false};
  std::atomic<bool> pend_special{false};
  std::atomic<bool> pend_accents_auto{false};
  std::atomic<bool> pend_accents_manual{false};
  std::atomic<bool> pend_iat_auto{false};
  std::atomic<bool> pend_context{false};
  std::atomic<bool> pend_iat_manual{false};

  std::atomic<bool>& operator[](Stage s);
  const std::atomic<bool>& operator[](Stage s) const;
  bool any() const;
  void set_all(bool value);
};

// How an automatic stage's worker prepares the "Current" bar.
enum class CurrentBar {
  FromOne,        // minimum 1, maximum the text length
  FromZeroAtOne,  // minimum 0, maximum the text length, position 1
  Untouched,      // C--->S leaves the bar alone
};

// Whether the launcher shows the bar and the text before it creates the
// worker (most stages) or after (the two iat stages).
enum class LaunchOrder { ShowThenStart, StartThenShow };

// What the worker does when its work is done.
enum class HandOver {
  FirstPending,      // starts the first pending stage of the core row's `next`, if any
  ManualAccentsEnd,  // the manual accent stage's own end
  RunEnd,            // the manual iat stage ends the run
};

struct StageRow {
  Stage stage;
  const char* button;  // the launcher's control, "stage_breathing"
  int left, width;     // its place in the row of stage buttons (top 384, height 17)
  const char* worker;  // the worker class
  int total;           // "Total" bar position
  std::atomic<bool> PendingFlags::*pending;
  CurrentBar current_bar;
  LaunchOrder order;
  HandOver hand_over;
  StageWorker* (*make)(WorkerEnv&& env);  // creates the stage's worker, not yet started

  // The core's row: caption, status text (empty: the launcher keeps the
  // previous text), kind, and what follows.
  const StageInfo& info() const { return stage_info(stage); }
  QRect button_geometry() const { return {left, 384, width, 17}; }
};

// The rows in chain order: breathing first, manual iat last.
const std::array<StageRow, kStageCount>& stage_table();
const StageRow& stage_row(Stage s);

}  // namespace rubrikon::app
