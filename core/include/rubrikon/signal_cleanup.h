#pragma once
// Scratch files removed when the program is ended by a signal.
//
// A writer that makes a copy beside a base (the plain sort's NAME.bak and
// NAME.new, the temporary of an atomic write) names it here for as long as
// it exists. When SIGTERM, SIGHUP, SIGINT or SIGQUIT ends the program, the
// handler that install_signal_cleanup() sets removes every file so named,
// then lets the signal end the program as it would have. A kill that no
// handler sees (SIGKILL, a power cut) leaves them to the next writer of the
// database, which removes them when it takes the write lock.

#include <functional>
#include <string>

namespace rubrikon {

// Sets the handlers; once per process, before any writer runs. Signals the
// process ignores stay ignored.
void install_signal_cleanup();

class RemovedOnSignal {
 public:
  explicit RemovedOnSignal(const std::string& path);
  // `make` makes the file (mkstemp, which also fills in `path`) and says
  // whether it did; a signal cannot come between the making and the naming.
  RemovedOnSignal(const std::string& path, const std::function<bool()>& make);
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

 private:
  int slot_ = -1;  // -1: no room was left (the file is then left to the next writer)
};

}  // namespace rubrikon
