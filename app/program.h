#pragma once
// The program's three windows, created at start in their order: the main
// window (whose creation runs FormCreate), the settings panel, the grabber.

#include <chrono>
#include <memory>

#include "rubrikon/pass_context.h"

namespace rubrikon::app {

class Dialogs;
class TForm1;
class TForm2;
class TForm3;

// How every writer of the bases in this process waits while another writer
// (this program or a script with rubrikon-cli) holds the database's lock:
// it says what it waits for on stderr and in `window`'s status bar, and gives
// up after `give_up_after` with the lock's error, which the windows show.
// Process-wide; the window must outlive every writer, or call this again.
void show_lock_waits_in(TForm1& window, std::chrono::milliseconds give_up_after);

class Program {
 public:
  explicit Program(Dialogs& dialogs);
  ~Program();

  TForm1& main_window() { return *form1_; }
  TForm2& settings_panel() { return *form2_; }
  TForm3& grabber() { return *form3_; }
  Settings& settings() { return settings_; }

 private:
  Settings settings_;
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<TForm2> form2_;
  std::unique_ptr<TForm3> form3_;
};

}  // namespace rubrikon::app
