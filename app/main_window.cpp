#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "base_check.h"
#include "caption_fit.h"
#include "church_slavonic_view.h"
#include "dialogs.h"
#include "error_text.h"
#include "grabber_window.h"
#include "help_message.h"
#include "maintenance_commands.h"
#include "manual_panel.h"
#include "review_marks.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/office_document.h"
#include "rubrikon/review/error_base.h"
#include "rubrikon/typed_text.h"
#include "rubrikon/unicode/page_export.h"
#include "settings_panel.h"
#include "start_database.h"
#include "ui_text.h"
#include "unicode_preview.h"
#include "window_font.h"

namespace rubrikon::app {

namespace {

const char* const kRubricCaption = QT_TRANSLATE_NOOP("rubrikon", "Rubric");
const char* const kExitQuestion = QT_TRANSLATE_NOOP("rubrikon", "Do you want to exit without saving?");
const char* const kLoadQuestion =
    QT_TRANSLATE_NOOP("rubrikon", "The text is not saved. Do you want to load another without saving it?");
const char* const kRerollQuestion =
    QT_TRANSLATE_NOOP("rubrikon", "The text is not saved. Do you want to clear it without saving?");
const char* const kEmptyText = QT_TRANSLATE_NOOP("rubrikon", "The text is empty: type or load a text to convert");
const char* const kStopQuestion =
    QT_TRANSLATE_NOOP("rubrikon", "A conversion is running. Do you want to stop it and exit?");

std::string local_path(const QString& name) { return QFile::encodeName(name).toStdString(); }

// A progress bar shows a position outside its range at the nearer end, as the
// stages expect (the manual iat stage's 10 on a bar of 0..9 shows it full).
void set_bar(QProgressBar* bar, int value) {
  bar->setValue(std::clamp(value, bar->minimum(), std::max(bar->minimum(), bar->maximum())));
}

}  // namespace

MainWindow::MainWindow(Settings& settings, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      dialogs_(dialogs),
      chain_({&model_, &settings_, &title_list_, &channel_}),
      editor_(new WorkingTextEdit(this)),
      bridge_(editor_) {
  setObjectName(QStringLiteral("main_window"));
  update_title();
  // The system's font size; the layout as given, grown by as much as the
  // font is larger, is the smallest size, and the window may grow from it.
  setFont(system_sized_window_font());
  scale_ = layout_scale();
  move(99, 5);
  build_controls();
  build_review_controls();
  build_cancel();
  remember_layout();
  connect_chain();
  connect_maintenance();
  preview_ = std::make_unique<UnicodePreview>(*this, dialogs_);
  preview_->setAttribute(Qt::WA_QuitOnClose, false);
  {
    // "Rubric" (Ctrl+R) on the editor and in its menu, after the preview's entries.
    auto* rubric = new QAction(Ui::tr(kRubricCaption), editor_);
    rubric->setObjectName(QStringLiteral("rubric"));
    rubric->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    rubric->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(rubric, &QAction::triggered, this, &MainWindow::on_rubric_triggered);
    editor_->addAction(rubric);
  }
  preview_->install_editor_menu(*editor_);
  cs_view_ = new ChurchSlavonicView(*this, *editor_, *commands_.value(QStringLiteral("cs_view")),
                                    !ChurchSlavonicView::irmologion_fonts_installed());
  review_->set_view(cs_view_);
  qApp->installEventFilter(this);
  open_start_database();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  // The chain's last signals must not reach this window while it goes: the
  // program has already destroyed the grabber and the settings panel, which
  // refresh_commands() would ask.
  chain_.disconnect(this);
  chain_.stop();
}

// --- the layout -------------------------------------------------------------

void MainWindow::remember_layout() {
  // The places every control was given, the panel's controls included, in
  // the 678 x 438 client area that the layout was drawn for.
  for (QObject* o : children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) given_.push_back({w, w->geometry()});
  for (QObject* o : panel_->children())
    if (auto* w = qobject_cast<QWidget*>(o)) given_.push_back({w, w->geometry()});
  // Grown across by steps until no caption is cut or covered, the prompt
  // (hidden until a manual stage asks) included; the status bar's texts are
  // as long as they come and are left out.
  constexpr double kStep = 0.05, kMostAcross = 2.0;
  for (width_scale_ = scale_;; width_scale_ += kStep) {
    const QSize smallest = scaled_rect(QRect(0, 0, kGivenWidth, kGivenHeight), width_scale_, scale_).size();
    setMinimumSize(smallest);
    resize(smallest);
    apply_layout();
    if (width_scale_ >= kMostAcross * scale_ || caption_faults(*this, true, status_bar_).isEmpty()) break;
  }
}

void MainWindow::apply_layout() {
  // The editor takes all the room the window grows by; everything below it
  // keeps its place relative to the bottom edge, the status bar its width
  // relative to the window's.
  const QSize smallest = minimumSize();
  const int dx = std::max(0, width() - smallest.width());
  const int dy = std::max(0, height() - smallest.height());
  for (const auto& [w, given] : given_) {
    QRect r = scaled_rect(given, width_scale_, scale_);
    if (w->parentWidget() == this) {
      if (w == editor_)
        r.setSize(r.size() + QSize(dx, dy));
      else {
        r.translate(0, dy);
        if (w == status_bar_) r.setWidth(r.width() + dx);
      }
    }
    w->setGeometry(r);
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  apply_layout();
}

void MainWindow::set_windows(SettingsPanel* settings_panel, GrabberWindow* grabber) {
  settings_panel_ = settings_panel;
  grabber_ = grabber;
  if (grabber_) connect(grabber_, &GrabberWindow::busyChanged, this, &MainWindow::refresh_commands);
  refresh_commands();
}

void MainWindow::review_step(ReviewStep step) {
  switch (step) {
    case ReviewStep::Next:
      review_->next();
      break;
    case ReviewStep::Previous:
      review_->previous();
      break;
    case ReviewStep::Confirm:
      review_->confirm();
      break;
  }
}

void MainWindow::build_cancel() {
  // At the end of the status bar, shown only while a run goes on: a long
  // document can keep the stages at work for a while.
  auto* b = new QPushButton(Ui::tr("Cancel"), status_bar_);
  b->setObjectName(QStringLiteral("cancel_run"));
  b->setToolTip(Ui::tr("Stop the run and put the text back as it was before it"));
  b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 12);
  status_bar_->addPermanentWidget(b);
  b->hide();
  connect(b, &QPushButton::clicked, this, &MainWindow::on_cancel_run_clicked);
  connect(&chain_, &StageChain::runningChanged, b, &QWidget::setVisible);
}

void MainWindow::on_cancel_run_clicked() {
  if (!chain_.running()) return;
  cancelling_ = true;
  chain_.stop();
  cancelling_ = false;
  model_ = before_run_;
  // Stopped in the automatic stages, the editor still shows the text as it was.
  if (run_shown_) bridge_.fill(model_);
  status_panels_[1]->setText(Ui::tr("Cancelled: the text is as it was before the run"));
}

void MainWindow::build_review_controls() {
  review_ = new ReviewMarks(*editor_, this);
  // Between the context stage's count and the run's summary.
  review_count_ = new QLabel(status_bar_);
  review_count_->setObjectName(QStringLiteral("status_review"));
  status_bar_->insertWidget(3, review_count_);
  // In the status bar, after the count they step through: anywhere in the
  // window above it they would cover the panel's prompt.
  struct Row {
    const char* name;
    const char* caption;
    const char* tip;
    ReviewStep step;
  } rows[] = {
      {"previous_to_check", QT_TRANSLATE_NOOP("rubrikon", "<< Check"),
       QT_TRANSLATE_NOOP("rubrikon", "The previous word to check (Shift+F8)"), ReviewStep::Previous},
      {"next_to_check", QT_TRANSLATE_NOOP("rubrikon", "Check >>"),
       QT_TRANSLATE_NOOP("rubrikon", "The next word to check (F8); Ctrl+F8: the word is right, its mark goes"),
       ReviewStep::Next},
  };
  int place = 4;
  for (const Row& r : rows) {
    auto* b = new QPushButton(Ui::tr(r.caption), status_bar_);
    b->setObjectName(QString::fromUtf8(r.name));
    b->setToolTip(Ui::tr(r.tip));
    // As tall as the bar lets it be, as wide as its caption needs.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 12);
    b->setEnabled(false);
    status_bar_->insertWidget(place++, b);
    b->hide();  // until a run leaves words to check
    const ReviewStep step = r.step;
    connect(b, &QPushButton::clicked, this, [this, step] { review_step(step); });
    connect(review_, &ReviewMarks::countChanged, b, [b](int n) {
      b->setEnabled(n > 0);
      b->setVisible(n > 0);
    });
  }
  struct Key {
    const char* name;
    QKeySequence key;
    ReviewStep step;
  } keys[] = {{"next_to_check_key", QKeySequence(Qt::Key_F8), ReviewStep::Next},
              {"previous_to_check_key", QKeySequence(Qt::SHIFT | Qt::Key_F8), ReviewStep::Previous},
              {"confirm_checked_key", QKeySequence(Qt::CTRL | Qt::Key_F8), ReviewStep::Confirm}};
  for (const Key& k : keys) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromUtf8(k.name));
    a->setShortcut(k.key);
    a->setShortcutContext(Qt::WindowShortcut);
    const ReviewStep step = k.step;
    connect(a, &QAction::triggered, this, [this, step] { review_step(step); });
    addAction(a);
  }
}

void MainWindow::build_controls() {
  build_editor();
  build_commands();
  build_stage_buttons();
  build_progress_bars();
  panel_ = new ManualPanel(
      channel_, [this] { return chain_.manual_stage_current(); }, this);
  connect(panel_, &ManualPanel::placeWithNewBase, this, &MainWindow::on_place_with_new_base_clicked);
  connect(panel_, &ManualPanel::placeAccentsAndIat, this, &MainWindow::on_place_accents_and_iat_clicked);
  build_status_bar();
}

void MainWindow::build_editor() {
  editor_->setObjectName(QStringLiteral("editor"));
  editor_->setGeometry(0, 0, 673, 249);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Pasted text comes in as text: tables and frames have no place in the model.
  editor_->setAcceptRichText(false);
  {
    // The selection stays visible when the editor loses the focus: the manual
    // stages mark the word they ask about while the user clicks the panel.
    QPalette p = editor_->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    editor_->setPalette(p);
  }
  connect(editor_, &QTextEdit::textChanged, this, &MainWindow::on_editor_changed);
  connect(editor_, &QTextEdit::selectionChanged, this, [this] {
    // The word a manual stage asks about is marked again whenever the user
    // clicks elsewhere in the text.
    if (marked_ > 0 && !editor_->textCursor().hasSelection())
      QTimer::singleShot(0, this, [this] {
        if (marked_ > 0 && !editor_->textCursor().hasSelection()) bridge_.select(marked_, 1);
      });
  });
}

// The database box and the window's commands.
void MainWindow::build_commands() {
  auto* dir_label = new QLabel(Ui::tr("Database dir"), this);
  dir_label->setObjectName(QStringLiteral("database_dir_label"));
  dir_label->move(8, 256);
  dir_label->adjustSize();
  database_dir_box_ = new QLineEdit(this);
  database_dir_box_->setObjectName(QStringLiteral("database_dir"));
  database_dir_box_->setGeometry(8, 272, 121, 21);

  // The window's commands: control, caption, place, handler.
  struct ButtonRow {
    const char* name;
    const char* caption;
    QRect place;
    void (MainWindow::*handler)();
  };
  // Exit, Korni and GRABBER end at 376; the placement panel starts at 424,
  // right of the row of stage buttons, so that it covers none of them.
  const ButtonRow buttons[] = {
      {"start", QT_TRANSLATE_NOOP("rubrikon", "Start"), {168, 248, 81, 89}, &MainWindow::on_start_clicked},
      {"save", QT_TRANSLATE_NOOP("rubrikon", "Save"), {248, 248, 49, 49}, nullptr},
      {"load", QT_TRANSLATE_NOOP("rubrikon", "Load"), {248, 296, 49, 41}, &MainWindow::on_load_clicked},
      {"exit", QT_TRANSLATE_NOOP("rubrikon", "Exit"), {296, 248, 80, 89}, &MainWindow::on_exit_clicked},
      {"link_bases", QT_TRANSLATE_NOOP("rubrikon", "Link bases"), {0, 304, 57, 17}, &MainWindow::on_link_bases_clicked},
      {"sort_bases",
       QT_TRANSLATE_NOOP("rubrikon", "Sort bases"),
       {56, 304, 57, 17},
       &MainWindow::on_sort_bases_clicked},
      {"settings", QT_TRANSLATE_NOOP("rubrikon", "Settings"), {112, 304, 57, 17}, &MainWindow::on_settings_clicked},
      {"reroll", QT_TRANSLATE_NOOP("rubrikon", "reroll"), {0, 320, 33, 17}, &MainWindow::on_reroll_clicked},
      {"show_font", QT_TRANSLATE_NOOP("rubrikon", "Show font"), {32, 320, 81, 17}, nullptr},
      {"help", QT_TRANSLATE_NOOP("rubrikon", "Help"), {104, 320, 65, 17}, &MainWindow::on_help_clicked},
      {"korni", QT_TRANSLATE_NOOP("rubrikon", "Korni"), {312, 344, 64, 17}, &MainWindow::on_korni_clicked},
      {"grabber", QT_TRANSLATE_NOOP("rubrikon", "GRABBER"), {312, 360, 64, 17}, &MainWindow::on_grabber_clicked},
      // Not one of the original controls: placed in the free space between
      // "Database dir" and "Start".
      {"unicode_preview",
       QT_TRANSLATE_NOOP("rubrikon", "Unicode preview"),
       {80, 250, 87, 19},
       &MainWindow::on_unicode_preview_clicked},
      // The Church Slavonic view's switch, in the free space right of the
      // database box (church_slavonic_view.h).
      {"cs_view", QT_TRANSLATE_NOOP("rubrikon", "CS view"), {130, 272, 38, 31}, nullptr},
  };
  for (const ButtonRow& row : buttons) {
    auto* b = new QPushButton(Ui::tr(row.caption), this);
    b->setObjectName(QString::fromUtf8(row.name));
    b->setGeometry(row.place);
    if (row.handler) connect(b, &QPushButton::clicked, this, row.handler);
    if (b->objectName() == QLatin1String("start")) start_ = b;
    if (b->objectName() == QLatin1String("show_font")) show_font_ = b;
    if (b->objectName() == QLatin1String("save"))
      connect(b, &QPushButton::clicked, this, [this] { on_save_clicked(); });
    commands_.insert(b->objectName(), b);
  }
  commands_.value(QStringLiteral("cs_view"))
      ->setToolTip(Ui::tr("Church Slavonic view: the text as Unicode Church Slavonic over the editor; "
                          "click the text to edit it"));
}

void MainWindow::build_stage_buttons() {
  // The stage buttons stay disabled; their handlers are the launchers, which
  // only the code calls.
  for (const StageRow& row : stage_table()) {
    const std::string_view caption = row.info().caption;
    auto* b = new QPushButton(Ui::core(caption), this);
    b->setObjectName(QString::fromUtf8(row.button));
    b->setGeometry(row.button_geometry());
    b->setEnabled(false);
    const Stage s = row.stage;
    connect(b, &QPushButton::clicked, this, [this, s] { chain_.launch(s); });
    stage_buttons_[static_cast<std::size_t>(s)] = b;
  }
}

// "Current": the running stage's place in the text; "Total": the run's
// place in the chain.
void MainWindow::build_progress_bars() {
  auto* current_label = new QLabel(Ui::tr("Current"), this);
  current_label->setObjectName(QStringLiteral("current_label"));
  current_label->move(8, 344);
  current_label->adjustSize();
  current_ = new QProgressBar(this);
  current_->setObjectName(QStringLiteral("current"));
  current_->setGeometry(64, 344, 233, 16);
  auto* total_label = new QLabel(Ui::tr("Total"), this);
  total_label->setObjectName(QStringLiteral("total_label"));
  total_label->move(8, 360);
  total_label->adjustSize();
  total_ = new QProgressBar(this);
  total_->setObjectName(QStringLiteral("total"));
  total_->setGeometry(64, 360, 233, 16);
  for (QProgressBar* bar : {current_, total_}) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
  }
}

void MainWindow::build_status_bar() {
  status_bar_ = new QStatusBar(this);
  status_bar_->setObjectName(QStringLiteral("status_bar"));
  status_bar_->setGeometry(0, 402, 676, 36);
  status_bar_->setSizeGripEnabled(false);
  for (std::size_t i = 0; i < status_panels_.size(); ++i) {
    auto* l = new QLabel(status_bar_);
    l->setObjectName(QStringLiteral("status_panel%1").arg(i));
    status_panels_[i] = l;
  }
  // Panel 0 is 50 pixels wide, panel 1 as wide as its text ("Placing
  // accents automatic"). Panel 3 takes the rest and, when its text is longer
  // (a run's summary and the base lines it passed over, in Russian), breaks
  // it into the bar's second line.
  status_panels_[0]->setFixedWidth(50);
  status_bar_->addWidget(status_panels_[0]);
  status_bar_->addWidget(status_panels_[1]);
  // Panel 2: the words the context stage changed in the last run.
  status_bar_->addWidget(status_panels_[2]);
  // Panel 3: what the last run did, as the command line's summary says it.
  status_panels_[3]->setWordWrap(true);
  status_bar_->addWidget(status_panels_[3], 1);
  show_start_notice();
}

void MainWindow::show_start_notice() {
  // Without the Irmologion fonts the editor shows their raw letters: said at
  // start and with each new text, where the run's summary goes later.
  status_panels_[3]->setText(
      QFontDatabase::hasFamily(QStringLiteral("Irmologion"))
          ? QString()
          : Ui::tr("The Irmologion fonts are not installed: \"CS view\" shows the converted text as "
                   "Church Slavonic; the document keeps its Irmologion faces"));
}

void MainWindow::connect_chain() {
  StageChain* c = &chain_;
  connect(c, &StageChain::currentMinimum, current_, &QProgressBar::setMinimum);
  connect(c, &StageChain::currentMaximum, current_, &QProgressBar::setMaximum);
  connect(c, &StageChain::currentPosition, this, [this](int v) { set_bar(current_, v); });
  connect(c, &StageChain::totalRange, total_, &QProgressBar::setRange);
  connect(c, &StageChain::totalPosition, this, [this](int v) { set_bar(total_, v); });
  connect(c, &StageChain::runSummary, status_panels_[3], &QLabel::setText);
  // Once the run is over, the words it leaves to check: marked, and counted
  // beside the run's summary.
  connect(c, &StageChain::runningChanged, this, [this](bool running) {
    if (running) {
      review_->clear();
      review_count_->clear();
      return;
    }
    if (cancelling_) return;  // the text goes back to what no run has touched
    const auto& db = chain_.database();
    const int n = review_->mark(model_, bridge_, std::nullopt, db ? review::error_base(*db).get() : nullptr);
    review_count_->setText(n > 0 ? Ui::count(QT_TRANSLATE_N_NOOP("rubrikon", "%n word(s) to check (F8)"), n)
                                 : QString());
  });
  connect(c, &StageChain::statusText, this,
          [this](int panel, const QString& text) { status_panels_[static_cast<std::size_t>(panel)]->setText(text); });
  connect(c, &StageChain::startEnabled, this, &MainWindow::refresh_commands);
  connect(c, &StageChain::stagesChanged, this, &MainWindow::refresh_commands);
  connect(c, &StageChain::runningChanged, editor_, &QTextEdit::setReadOnly);
  connect(c, &StageChain::textChanged, this, [this] {
    if (cancelling_) return;
    bridge_.fill(model_);
    run_shown_ = true;
  });
  // Queued, so that the box appears once the run has been stopped.
  connect(
      c, &StageChain::failed, this, [this](const QString& text) { dialogs_.error(this, text); }, Qt::QueuedConnection);

  connect(c, &StageChain::promptShown, panel_, &ManualPanel::show_prompt);
  connect(c, &StageChain::promptHidden, panel_, &ManualPanel::hide_prompt);
  connect(c, &StageChain::promptHighlighted, panel_, &ManualPanel::highlight_prompt);
  connect(c, &StageChain::missStepEnabled, panel_, &ManualPanel::set_miss_step_enabled);
  connect(c, &StageChain::accentTypesEnabled, panel_, &ManualPanel::set_accent_types_enabled);
  connect(c, &StageChain::wordShown, panel_, &ManualPanel::show_word);
  connect(c, &StageChain::guessOffered, panel_, &ManualPanel::offer);
  connect(c, &StageChain::wordShown, this, [this](const QString& padded) {
    if (!padded.trimmed().isEmpty()) answer_keys_held_ = true;
  });
  connect(c, &StageChain::wordCounted, panel_, &ManualPanel::show_word_count);
  connect(c, &StageChain::addToBaseRestored, panel_, &ManualPanel::restore_add_to_base);
  connect(c, &StageChain::letterMarked, this, [this](int pos) {
    marked_ = pos;
    bridge_.select(pos, 1);
  });
  connect(c, &StageChain::markCleared, this, [this] { marked_ = 0; });
  connect(c, &StageChain::charsChanged, this, [this](const CharChanges& changes) {
    bridge_.replace_chars_lazily(changes);
    run_shown_ = true;
  });
}

void MainWindow::connect_maintenance() {
  MaintenanceCommands::Env env;
  env.window = this;
  env.dialogs = &dialogs_;
  env.settings = &settings_;
  env.busy = [this] { return busy(); };
  env.base_dir = [this] { return base_dir_; };
  env.priority = [this] { return chain_.thread_priority; };
  env.set_status = [this](int panel, const QString& text) {
    status_panels_[static_cast<std::size_t>(panel)]->setText(text);
  };
  env.set_open_dialog_title = [this](const QString& title) { set_open_dialog_title(title); };
  env.working_text = [this]() -> const WorkingText& { return working_text(); };
  env.current = current_;
  env.link_dir = &link_dir_;
  maintenance_ = std::make_unique<MaintenanceCommands>(std::move(env));
  connect(maintenance_.get(), &MaintenanceCommands::runningChanged, this, &MainWindow::refresh_commands);
}

// --- start-up and reset -------------------------------------------------------

void MainWindow::open_start_database() {
  const QString dir = start_database_dir([this](const std::exception& e) { show_error(e); });
  database_dir_box_->setText(QDir::toNativeSeparators(dir));
  base_dir_ = local_path(dir) + '/';
  first_init();
}

void MainWindow::first_init() {
  channel_.first_init();
  text_saved_ = true;
  update_title();
  key_preview_ = true;
  chain_.thread_priority = QThread::NormalPriority;
  chain_.set_text_len(working_text().length());
  // The character classes are constants of the core; nothing to fill.
  panel_->first_init();
  chain_.flags().set_all(false);
  for (QPushButton* b : stage_buttons_) b->setEnabled(false);
  show_font_->setEnabled(false);
  status_panels_[1]->setText(Ui::tr("Waiting Instructions"));
  status_panels_[0]->setText(Ui::tr("Ready"));
  link_dir_.clear();
  chain_.set_base_dir(base_dir_);
  try {
    bases::slova_init(*chain_.database(), title_list_, settings_.title_usage);
  } catch (const std::exception& e) {
    show_error(e);
  }
}

void MainWindow::refresh_commands() {
  // A command shows disabled exactly while its handler would refuse it.
  const bool grabber_open = grabber_ && grabber_->grabber_busy();
  const bool idle = !busy();
  const bool manual = chain_.manual_stage_current();
  for (auto it = commands_.cbegin(); it != commands_.cend(); ++it) {
    const QString& name = it.key();
    bool enabled = idle;
    if (name == QLatin1String("settings"))
      enabled = !grabber_open && !maintenance_->running();
    else if (name == QLatin1String("unicode_preview") || name == QLatin1String("cs_view"))
      enabled = true;
    else if (name == QLatin1String("show_font"))
      continue;  // first_init leaves it disabled
    it.value()->setEnabled(enabled);
  }
  panel_->set_commands_enabled(idle, manual);
}

bool MainWindow::busy() const {
  return (grabber_ && (grabber_->grabber_busy() || grabber_->waiter_busy())) || chain_.running() ||
         maintenance_->running();
}

void MainWindow::show_error(const std::exception& e) { dialogs_.error(this, error_text(e)); }

void MainWindow::sync_model() {
  if (!bridge_.in_sync()) model_ = bridge_.read();
}

const WorkingText& MainWindow::working_text() {
  // During a run the workers own the model and the editor is read-only, so
  // the model is what the editor shows.
  if (!chain_.running()) sync_model();
  return model_;
}

QString MainWindow::status_text(int panel) const { return status_panels_[static_cast<std::size_t>(panel)]->text(); }

void MainWindow::show_lock_notice(const QString& notice) {
  status_panels_[3]->setText(notice);
  status_panels_[3]->repaint();  // the event loop may be the one waiting
}

// --- the commands -------------------------------------------------------------

void MainWindow::on_rubric_triggered() {
  if (busy()) return;
  QTextCursor sel = editor_->textCursor();
  if (!sel.hasSelection()) return;
  const int start = sel.selectionStart(), end = sel.selectionEnd();
  const QColor cinnabar(unicode::kCinnabar.r, unicode::kCinnabar.g, unicode::kCinnabar.b);
  QTextCursor first(editor_->document());
  first.setPosition(start + 1);  // the format of the character before the cursor
  const QTextCharFormat at = first.charFormat();
  const bool red = at.hasProperty(QTextFormat::ForegroundBrush) && at.foreground().style() != Qt::NoBrush &&
                   at.foreground().color() == cinnabar;
  QTextCursor edit(editor_->document());
  edit.beginEditBlock();
  if (!red) {
    edit.setPosition(start);
    edit.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat paint;
    paint.setForeground(cinnabar);
    edit.mergeCharFormat(paint);
  } else {
    // Each stretch of one format loses its colour and keeps the rest (its
    // face); the stretches are listed first, since an edit ends the walk.
    struct Stretch {
      int from, to;
      QTextCharFormat format;
    };
    std::vector<Stretch> stretches;
    for (QTextBlock b = editor_->document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const int from = std::max(start, frag.position());
        const int to = std::min(end, frag.position() + frag.length());
        if (from >= to) continue;
        QTextCharFormat f = frag.charFormat();
        f.clearProperty(QTextFormat::ForegroundBrush);
        stretches.push_back({from, to, f});
      }
    }
    for (const Stretch& st : stretches) {
      edit.setPosition(st.from);
      edit.setPosition(st.to, QTextCursor::KeepAnchor);
      edit.setCharFormat(st.format);
    }
  }
  edit.endEditBlock();
}

bool MainWindow::may_discard(const QString& question) {
  // As Exit asks: Yes goes on without saving, No saves first, and a Save
  // that is cancelled or fails keeps the text.
  return text_saved_ || dialogs_.confirm(this, question) == Answer::Yes || save_document();
}

void MainWindow::on_load_clicked() {
  if (busy()) return;
  if (!may_discard(Ui::tr(kLoadQuestion))) return;
  const bool was_saved = text_saved_;
  text_saved_ = false;
  const auto name = dialogs_.open_document(this, open_dialog_title_, document_folder());
  LoadReport report;
  // A cancelled dialog changes nothing: the text keeps its unsaved mark.
  if (!name) {
    text_saved_ = was_saved;
    return;
  }
  if (QFileInfo::exists(*name)) {
    try {
      model_ = load_document(local_path(*name), PlainReading::Detect, &report);
    } catch (const std::exception& e) {
      // The editor keeps its text and the reset does not take place.
      show_error(e);
      return;
    }
    bridge_.fill(model_);
    cs_view_->document_replaced();
    document_name_ = QFileInfo(*name).fileName();
    document_folder_ = QFileInfo(*name).absolutePath();
  }
  first_init();
  show_start_notice();  // the last run's summary belongs to the text it ran on
  // What the 8-bit encoding could not say is never dropped silently.
  if (report.church_slavonic)
    status_panels_[1]->setText(Ui::tr("Read as Unicode Church Slavonic: ") +
                               QString::fromStdString(unicode::describe(report.counts)));
  // Stress marks taken as accents and characters dropped inside words.
  const std::string typed = describe(model_.read_counts());
  if (!typed.empty())
    status_panels_[1]->setText(
        (report.church_slavonic ? status_panels_[1]->text() + QStringLiteral("; ") : Ui::tr("Typed text: ")) +
        QString::fromStdString(typed));
  // The parts of a Word or OpenDocument file that are not its body's text.
  if (const std::string left_out = describe(report.left_out); !left_out.empty())
    status_panels_[1]->setText(
        (report.church_slavonic || !typed.empty() ? status_panels_[1]->text() + QStringLiteral("; ") : QString()) +
        QString::fromStdString(left_out));
}

QString MainWindow::document_folder() const {
  // The folder of the document last loaded or saved; before any, the
  // user's home rather than the database directory the program runs in.
  return document_folder_.isEmpty() ? QDir::homePath() : document_folder_;
}

void MainWindow::update_title() {
  const QString name = document_name_.isEmpty() ? Ui::tr("Untitled") : document_name_;
  setWindowTitle(QStringLiteral("%1[*] - %2").arg(name, Ui::tr("TARVELN Rubrikon V3.98prerelease")));
  setWindowModified(!text_saved_);
}

bool MainWindow::save_document() {
  const QString suggested =
      document_name_.isEmpty() ? QString() : QFileInfo(document_name_).completeBaseName() + QStringLiteral(".rtf");
  auto name = dialogs_.save_document(this, document_folder(), suggested);
  if (!name || name->isEmpty()) return false;
  // The document is rich text, as RTF or as a Word document (.docx), or a
  // Unicode page (.odt, .tex, .html, as "Export Unicode…" writes it): a name
  // without an extension gets .rtf, and a file named as plain text is never
  // filled with rich text.
  const QFileInfo chosen(*name);
  if (chosen.suffix().isEmpty())
    *name += QStringLiteral(".rtf");
  else if (chosen.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
    dialogs_.error(this, Ui::tr("%1 names a text file; the document is saved as rich text. "
                                "Choose a name ending in .rtf.")
                             .arg(QDir::toNativeSeparators(*name)));
    return false;
  }
  sync_model();
  try {
    if (QFileInfo(*name).suffix().compare(QLatin1String("docx"), Qt::CaseInsensitive) == 0)
      save_docx(local_path(*name), model_);
    else if (const auto page = unicode::page_format_of(local_path(*name)))
      preview_->write_page(*name, *page, model_);
    else
      save_rtf(local_path(*name), model_);
  } catch (const std::exception& e) {
    show_error(e);
    return false;
  }
  text_saved_ = true;
  document_name_ = QFileInfo(*name).fileName();
  document_folder_ = QFileInfo(*name).absolutePath();
  update_title();
  return true;
}

bool MainWindow::on_save_clicked() {
  if (busy()) return false;
  return save_document();
}

void MainWindow::on_reroll_clicked() {
  if (busy()) return;
  if (!may_discard(Ui::tr(kRerollQuestion))) return;
  editor_->clear();
  QTextCharFormat typing = editor_->currentCharFormat();
  typing.setFontFamilies({QStringLiteral("System")});
  editor_->setCurrentCharFormat(typing);
  model_ = bridge_.read();
  document_name_.clear();
  first_init();
  show_start_notice();  // the last run's summary belongs to the text it ran on
}

void MainWindow::on_exit_clicked() {
  if (busy()) return;
  // A Save that is cancelled or fails keeps the program open: the question
  // was asked because the text would be lost.
  if (!text_saved_ && dialogs_.confirm(this, Ui::tr(kExitQuestion)) == Answer::No && !save_document()) return;
  exit_confirmed_ = true;
  close();
  exit_confirmed_ = false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A sort or link is rewriting a base: the window stays until it is done.
  if (maintenance_->running()) {
    event->ignore();
    return;
  }
  if (!exit_confirmed_) {
    // Closed by the window frame: the same care as Exit, and a running chain
    // is stopped only when the user agrees.
    if (chain_.running()) {
      if (dialogs_.confirm(this, Ui::tr(kStopQuestion)) == Answer::No) {
        event->ignore();
        return;
      }
      chain_.stop();
    }
    if (!text_saved_ && dialogs_.confirm(this, Ui::tr(kExitQuestion)) == Answer::No && !save_document()) {
      event->ignore();
      return;
    }
  }
  if (settings_panel_) settings_panel_->hide();
  if (grabber_) grabber_->hide();
  preview_->hide();
  event->accept();
}

void MainWindow::on_start_clicked() {
  // The waiter may still be sorting the accent and iat bases that a run reads and appends to.
  if ((grabber_ && (grabber_->grabber_busy() || grabber_->waiter_busy())) || chain_.running() ||
      maintenance_->running())
    return;
  sync_model();
  if (model_.length() == 0) {
    status_panels_[1]->setText(Ui::tr(kEmptyText));
    return;
  }
  // Every base is looked for before the first stage changes the text.
  if (const auto missing = missing_bases(base_dir_, RunScope::WholeChain)) {
    dialogs_.error(this, *missing);
    return;
  }
  chain_.set_base_dir(base_dir_);
  // The title bases of the usage the settings name (the Bible's pair may be
  // missing from a database made before it was shipped).
  try {
    bases::slova_init(*chain_.database(), title_list_, settings_.title_usage);
  } catch (const std::exception& e) {
    show_error(e);
    return;
  }
  before_run_ = model_;
  run_shown_ = false;
  chain_.start_run();
}

void MainWindow::on_place_with_new_base_clicked() { chain_.place_with_new_base(); }

void MainWindow::on_place_accents_and_iat_clicked() {
  if (busy()) return;
  sync_model();
  if (model_.length() == 0) {
    status_panels_[1]->setText(Ui::tr(kEmptyText));
    return;
  }
  if (const auto missing = missing_bases(base_dir_, RunScope::AccentsAndIat)) {
    dialogs_.error(this, *missing);
    return;
  }
  chain_.set_base_dir(base_dir_);
  before_run_ = model_;
  run_shown_ = false;
  chain_.place_accents_and_iat();
}

void MainWindow::on_help_clicked() {
  if (busy()) return;
  dialogs_.message(this, help_message());
}

void MainWindow::on_grabber_clicked() {
  if (busy() || !grabber_) return;
  grabber_->open(base_dir_, {this, &dialogs_, &settings_, [this] { return base_dir_; },
                             [this](int panel, const QString& text) {
                               status_panels_[static_cast<std::size_t>(panel)]->setText(text);
                             }});
}

void MainWindow::on_settings_clicked() {
  if ((grabber_ && grabber_->grabber_busy()) || maintenance_->running() || !settings_panel_) return;
  settings_panel_->show();
  settings_panel_->raise();
  settings_panel_->activateWindow();
}

void MainWindow::on_link_bases_clicked() { maintenance_->link_bases(); }
void MainWindow::on_sort_bases_clicked() { maintenance_->sort_bases(); }
void MainWindow::on_korni_clicked() { maintenance_->korni(); }
void MainWindow::on_unicode_preview_clicked() { preview_->open(); }

void MainWindow::on_database_dir_left() {
  const QString text = database_dir_box_->text();
  base_dir_ = local_path(text);
  if (!QFileInfo(text).isDir()) QTimer::singleShot(0, database_dir_box_, [this] { database_dir_box_->setFocus(); });
  // An empty box leaves base_dir empty: the files are then looked for in the
  // process's current directory.
  if (!base_dir_.empty() && base_dir_.back() != '/') base_dir_ += '/';
  chain_.set_base_dir(base_dir_);
}

void MainWindow::on_editor_changed() {
  text_saved_ = false;
  setWindowModified(true);
}

// --- keys ---------------------------------------------------------------------

bool MainWindow::preview_key(int key) {
  // The panel's keys are answers: only a manual stage that waits for one takes
  // them. Otherwise every key belongs to the control that has the focus, so
  // that a space, a '+' or the letters of the accent types can be typed;
  // but an answer key that comes while a run is going and nothing is asked,
  // or after a run that asked, before the user has clicked or typed anything
  // else, was meant for a question that is over: it is dropped, rather than
  // typed into the text or pressing the button that has the focus.
  if (chain_.manual_stage_current()) {
    answer_keys_held_ = true;
    return panel_->key_down(key);
  }
  if (ManualPanel::is_answer_key(key) && (chain_.running() || answer_keys_held_)) return true;
  answer_keys_held_ = false;
  return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == database_dir_box_ && event->type() == QEvent::FocusOut) on_database_dir_left();
  if (event->type() == QEvent::MouseButtonPress && !chain_.running()) answer_keys_held_ = false;
  // Key preview: the window sees every key typed into any of its controls
  // before the control does. The application-wide filter sees a key again on
  // every parent it propagates to; only the first delivery counts.
  if (key_preview_ && event->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    const QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (w && w == target && w->window() == this) {
      if (preview_key(static_cast<QKeyEvent*>(event)->key())) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace rubrikon::app
