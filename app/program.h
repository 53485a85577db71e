#pragma once
// The program's three windows, created at start in their order: the main
// window (whose creation runs open_start_database), the settings panel, the grabber.

#include <chrono>
#include <memory>

#include "rubrikon/pass_context.h"

namespace rubrikon::app {

class Dialogs;
class MainWindow;
class SettingsPanel;
class GrabberWindow;

// How every writer of the bases in this process waits while another writer
// (this program or a script with rubrikon-cli) holds the database's lock:
// it says what it waits for on stderr and in `window`'s status bar, and gives
// up after `give_up_after` with the lock's error, which the windows show.
// Process-wide; the window must outlive every writer, or call this again.
void show_lock_waits_in(MainWindow& window, std::chrono::milliseconds give_up_after);

class Program {
 public:
  explicit Program(Dialogs& dialogs);
  ~Program();

  MainWindow& main_window() { return *main_window_; }
  SettingsPanel& settings_panel() { return *settings_panel_; }
  GrabberWindow& grabber() { return *grabber_; }
  Settings& settings() { return settings_; }

 private:
  Settings settings_;
  std::unique_ptr<MainWindow> main_window_;
  std::unique_ptr<SettingsPanel> settings_panel_;
  std::unique_ptr<GrabberWindow> grabber_;
};

}  // namespace rubrikon::app
