#pragma once
// The stages of the conversion chain, described once: their order, their
// captions and status texts, and what follows each. The command line, the
// benchmarks and the program all walk this table; the program adds its own
// columns (buttons, bars, workers) in app/stage_table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rubrikon {

// In chain order; the automatic stages come first. A byte: every note of a
// text names one.
enum class StageId : std::uint8_t {
  breathing,
  hard_sign,
  titles,
  c_to_s,
  n_to_i,
  special,
  accents_auto,
  iat_auto,
  context,
  accents_manual,
  iat_manual,
};
inline constexpr std::size_t kStageCount = 11;

enum class StageKind { Automatic, ManualAccents, ManualIat };

struct StageInfo {
  StageId id;
  int number;                // 1.., the order of the chain
  std::string_view caption;  // the stage button's caption ("Titles", "N--->i", ...), UTF-8
  std::string_view status;   // the status text while it runs, UTF-8; empty: none of its own
  StageKind kind;
  // What follows the stage when it ends: the first of these that belongs to
  // the run and has not yet run. Empty: the stage ends its run itself.
  std::array<std::optional<StageId>, 3> next;
};

// Every stage, in chain order (indexed by StageId).
const std::array<StageInfo, kStageCount>& stage_table();
const StageInfo& stage_info(StageId id);
// The automatic stages, in chain order: the leading rows of the table.
std::span<const StageInfo> automatic_stages();

}  // namespace rubrikon
