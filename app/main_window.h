#pragma once
// The main window (TForm1): the working text in its editor, the commands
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
class TForm2;
class TForm3;
class UnicodePreview;

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // Runs FormCreate: the database directory becomes the current directory,
  // and first_init loads the title bases from it.
  TForm1(Settings& settings, Dialogs& dialogs, QWidget* parent = nullptr);
  ~TForm1() override;

  // The other two windows, created after this one.
  void set_windows(TForm2* settings_panel, TForm3* grabber);

  // --- the commands ---------------------------------------------------------
  void Button1Click();   // Load
  bool Button2Click();   // Save; true when the document was written
  void Button8Click();   // reroll
  void Button9Click();   // Exit
  void Button12Click();  // Start
  void Button41Click();  // "GRABBER"
  void Button37Click();  // Help
  void Button39Click();  // Settings
  void Button31Click();  // "Place with new base"
  void Button35Click();  // "Place accents and iat"
  void Button36Click();  // "Link bases"
  void Button38Click();  // "Sort bases"
  void Button40Click();  // "Korni"
  void Button42Click();  // "Unicode preview"
  void Edit1Exit();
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
  // The file name of the document last loaded or saved; empty for a typed text.
  const QString& document_name() const { return document_name_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  bool FormKeyDown(int key);
  void RichEdit1Change();
  void build_controls();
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
  TForm2* settings_panel_ = nullptr;
  TForm3* grabber_ = nullptr;

  WorkingText model_;
  bases::TitleList title_list_;
  AnswerChannel channel_;
  StageChain chain_;

  std::string base_dir_;
  bool text_saved_ = true;
  bool key_preview_ = false;
  bool exit_confirmed_ = false;
  QString open_dialog_title_;
  std::string link_dir_;
  int marked_ = 0;  // the letter a manual stage keeps selected

  QTextEdit* editor_;  // RichEdit1
  EditorBridge bridge_;
  QLineEdit* edit1_;
  QPushButton* start_;  // Button12
  QPushButton* show_font_;  // Button6
  std::array<QPushButton*, kStageCount> stage_buttons_{};
  QProgressBar* current_;  // ProgressBar1
  QProgressBar* total_;    // ProgressBar2
  QStatusBar* status_bar_;
  std::array<QLabel*, 4> status_panels_{};
  ManualPanel* panel_;
  QString document_name_;
  QString document_folder_;
  std::unique_ptr<MaintenanceCommands> maintenance_;
  std::unique_ptr<UnicodePreview> preview_;
  ChurchSlavonicView* cs_view_ = nullptr;  // a child object of this window
  QMap<QString, QPushButton*> commands_;  // the window's commands by control name
  // The client area the controls were placed in, and each control's place there.
  static constexpr int kGivenWidth = 630, kGivenHeight = 423;
  double scale_ = 1.0;
  std::vector<std::pair<QWidget*, QRect>> given_;

 public:
  // How much larger than as given the layout is drawn (the system's font).
  double layout_scale() const { return scale_; }
};

}  // namespace rubrikon::app
