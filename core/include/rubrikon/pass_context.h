#pragma once
// What every pass gets besides the working text: where to report progress,
// how to learn that it should stop, and the settings it may read.
//
// The GUI, the command line and the tests all drive the passes through this.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rubrikon/title_usage.h"

namespace rubrikon {

class Database;

// The program-wide switches. Readers take the value they find when they
// look, so a pass sees a change made on the settings panel while it runs.
struct Settings {
  std::atomic<bool> omikron_placing{true};  // word-initial o: omikron (true) or omega
  std::atomic<bool> iat_checking{true};     // manual accents also record iat spellings
  std::atomic<bool> internal_cache{true};   // sort and link through the in-memory cache
  std::atomic<bool> context_stage{true};    // the context stage chooses forms by the neighbours
  std::atomic<bool> guess_unknown{true};    // words no base knows are guessed by analogy
  // Stress marks typed in the text place the accent (false: they are only dropped).
  std::atomic<bool> stress_marks{true};
  // The manual stages ask a word once for all its places (false: each place
  // on its own, for homographs that need different answers).
  std::atomic<bool> ask_each_word_once{true};
  // Whose usage of the titla the conversion follows: the pair of title bases
  // the title list is loaded from (bases/title_list.h).
  std::atomic<TitleUsage> title_usage{TitleUsage::Service};
};

// The working lists of the unplaced words (prom.txt, prom2.txt) of a run
// that writes them only once it has succeeded: a run that fails leaves the
// lists of the run before it as they were.
struct UnplacedLists {
  std::optional<std::string> accents;  // the bytes of prom.txt; none: not made
  std::optional<std::string> iat;      // the bytes of prom2.txt
};

struct PassContext {
  // Called with the text position a pass has reached ("Current" bar); may be empty.
  std::function<void(int position)> progress;
  // Polled between steps; a pass returns early when it answers true.
  std::function<bool()> stop_requested;
  const Settings* settings = nullptr;
  // The open database the stages read and write (rubrikon/database.h).
  std::shared_ptr<Database> database;
  // When set, the stages leave their lists here instead of writing them;
  // convert_automatic sets it for its run and writes the lists at its end.
  UnplacedLists* unplaced = nullptr;

  void report(int position) const {
    if (progress) progress(position);
  }
  bool should_stop() const { return stop_requested && stop_requested(); }
  // The database; a pass that reads bases must be given one.
  Database& db() const;
};

}  // namespace rubrikon
