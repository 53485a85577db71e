#pragma once
// The main window: the working text in its editor, the commands
// Load, Save, reroll, Exit, Start, Settings and Help, the progress bars and
// the status bar, and the manual placement panel. It owns the working text
// and composes the rest: the stage chain runs the conversion, the panel talks
// to the manual stages through the answer channel, and every dialog goes
// through the Dialogs interface.

#include <QMap>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "answer_channel.h"
#include "editor_bridge.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"
#include "stage_chain.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTextEdit;

namespace rubrikon::app {

class ChurchSlavonicView;
class Dialogs;
class MaintenanceCommands;
class ManualPanel;
class ReviewMarks;
class SettingsPanel;
class GrabberWindow;
class UnicodePreview;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // Runs open_start_database: the database directory becomes the current directory,
  // and first_init loads the title bases from it.
  MainWindow(Settings& settings, Dialogs& dialogs, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The other two windows, created after this one.
  void set_windows(SettingsPanel* settings_panel, GrabberWindow* grabber);

  // --- the commands ---------------------------------------------------------
  void on_load_clicked();                   // Load
  bool on_save_clicked();                   // Save; true when the document was written
  void on_reroll_clicked();                 // reroll
  void on_exit_clicked();                   // Exit
  void on_start_clicked();                  // Start
  void on_grabber_clicked();                // "GRABBER"
  void on_help_clicked();                   // Help
  void on_settings_clicked();               // Settings
  void on_place_with_new_base_clicked();    // "Place with new base"
  void on_place_accents_and_iat_clicked();  // "Place accents and iat"
  void on_link_bases_clicked();             // "Link bases"
  void on_sort_bases_clicked();             // "Sort bases"
  void on_korni_clicked();                  // "Korni"
  // "Cancel", in the status bar while a run goes on: the run stops and the
  // text is put back as it was before the run. Answers given meanwhile stay
  // in the bases, as after "Miss this step".
  void on_cancel_run_clicked();
  void on_unicode_preview_clicked();  // "Unicode preview"
  // "Rubric": the selection in cinnabar, or back to the automatic colour
  // when its first character is cinnabar already (a toggle).
  void on_rubric_triggered();
  void on_database_dir_left();
  void first_init();
  // The busy test: a run in progress or the grabber window open.
  bool busy() const;
  // Enables each command exactly while its handler would take it.
  void refresh_commands();

  // --- state, for the other windows and the tests ---------------------------
  const std::string& base_dir() const { return base_dir_; }
  bool text_saved() const { return text_saved_; }
  QString status_text(int panel) const;
  // What a writer of the bases waits for while another holds their lock:
  // shown in the status bar's last panel, at once even when the waiting
  // writer is on this window's thread.
  void show_lock_notice(const QString& notice);
  StageChain& chain() { return chain_; }
  AnswerChannel& channel() { return channel_; }
  ManualPanel& panel() { return *panel_; }
  QTextEdit& editor() { return *editor_; }
  EditorBridge& bridge() { return bridge_; }
  // The working text as the editor shows it.
  const WorkingText& working_text();
  const bases::TitleList& title_list() const { return title_list_; }
  // "Link bases" gives the open-file dialog a title.
  void set_open_dialog_title(const QString& title) { open_dialog_title_ = title; }
  MaintenanceCommands& maintenance() { return *maintenance_; }
  UnicodePreview& unicode_preview() { return *preview_; }
  ChurchSlavonicView& church_slavonic_view() { return *cs_view_; }
  // The words to check that the last run marked (review_marks.h).
  ReviewMarks& review_marks() { return *review_; }
  // The file name of the document last loaded or saved; empty for a typed text.
  const QString& document_name() const { return document_name_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void open_start_database();
  bool preview_key(int key);
  void on_editor_changed();
  void build_controls();
  void build_editor();
  void build_commands();
  void build_stage_buttons();
  void build_progress_bars();
  void build_status_bar();
  // The status bar's last panel as a new text finds it: empty, or the notice
  // of the missing fonts.
  void show_start_notice();
  void remember_layout();
  void apply_layout();
  void connect_chain();
  void connect_maintenance();
  void sync_model();
  void show_error(const std::exception& e);
  bool save_document();
  QString document_folder() const;
  // The title names the document and marks unsaved text.
  void update_title();
  // True when the text may go: it is saved, the user lets it go, or saves it now.
  bool may_discard(const QString& question);

  Settings& settings_;
  Dialogs& dialogs_;
  SettingsPanel* settings_panel_ = nullptr;
  GrabberWindow* grabber_ = nullptr;

  WorkingText model_;
  WorkingText before_run_;  // the text as the run found it, for "Cancel"
  bool cancelling_ = false;
  bool run_shown_ = false;  // the editor has been given the run's changes
  bases::TitleList title_list_;
  AnswerChannel channel_;
  StageChain chain_;

  std::string base_dir_;
  bool text_saved_ = true;
  bool key_preview_ = false;
  // Set once a manual stage has asked; cleared by a click or by a key that
  // is no answer once no run is going (preview_key).
  bool answer_keys_held_ = false;
  bool exit_confirmed_ = false;
  QString open_dialog_title_;
  std::string link_dir_;
  int marked_ = 0;  // the letter a manual stage keeps selected

  QTextEdit* editor_;
  EditorBridge bridge_;
  QLineEdit* database_dir_box_;
  QPushButton* start_;
  QPushButton* show_font_;
  std::array<QPushButton*, kStageCount> stage_buttons_{};
  QProgressBar* current_;
  QProgressBar* total_;
  QStatusBar* status_bar_;
  std::array<QLabel*, 4> status_panels_{};
  ManualPanel* panel_;
  QString document_name_;
  QString document_folder_;
  std::unique_ptr<MaintenanceCommands> maintenance_;
  std::unique_ptr<UnicodePreview> preview_;
  ChurchSlavonicView* cs_view_ = nullptr;  // a child object of this window
  ReviewMarks* review_ = nullptr;          // a child object of this window
  QLabel* review_count_ = nullptr;         // in the status bar: the words the last run left to check
  void build_review_controls();
  void build_cancel();
  enum class ReviewStep { Next, Previous, Confirm };
  void review_step(ReviewStep step);
  QMap<QString, QPushButton*> commands_;  // the window's commands by control name
  // The client area the controls were placed in, and each control's place there.
  static constexpr int kGivenWidth = 678, kGivenHeight = 438;
  double scale_ = 1.0;
  // Across, the layout grows further until every caption fits (captions in
  // Russian are longer than in English).
  double width_scale_ = 1.0;
  std::vector<std::pair<QWidget*, QRect>> given_;

 public:
  // How much larger than as given the layout is drawn (the system's font).
  double layout_scale() const { return scale_; }
};

}  // namespace rubrikon::app
