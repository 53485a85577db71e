#pragma once
// The status texts around one maintenance command.

#include "rubrikon/maintenance/status.h"

namespace rubrikon::maintenance {

inline void show_status(const StatusFn& status, const StatusText& text) {
  if (status) status(text);
}

// Shows `working` while `body` runs and kReadyStatus once it has ended, also
// when it ends by an error: the command is over either way, and a status bar
// left at "working" would claim otherwise.
template <class Body>
auto run_with_status(const StatusFn& status, const StatusText& working, Body&& body) {
  show_status(status, working);
  try {
    auto result = body();
    show_status(status, kReadyStatus);
    return result;
  } catch (...) {
    show_status(status, kReadyStatus);
    throw;
  }
}

}  // namespace rubrikon::maintenance
