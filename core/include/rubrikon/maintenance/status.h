#pragma once
// What the maintenance commands show in the two status-bar panels while they
// work and when they are done. The commands report through a callback so that
// the GUI can forward the texts to its status bar from whatever thread runs
// the command, and the command line can ignore them.

#include <functional>
#include <string_view>

namespace rubrikon::maintenance {

struct StatusText {
  std::string_view run_state;  // first panel
  std::string_view activity;   // second panel
  friend bool operator==(const StatusText&, const StatusText&) = default;
};

inline constexpr StatusText kSortingStatus{"working", "sorting bases"};
inline constexpr StatusText kLinkingStatus{"working", "Linking bases"};
inline constexpr StatusText kReadyStatus{"ready", "Waiting Instruction"};

// May be empty. Called on the thread that runs the command.
using StatusFn = std::function<void(const StatusText&)>;

// How a base is sorted or linked: through files, or through the in-memory
// copy of the base (BaseCache). Chosen per base from Settings::internal_cache.
enum class Variant { Plain, Cached };

}  // namespace rubrikon::maintenance
