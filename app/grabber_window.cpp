#include "grabber_window.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>

#include "dialogs.h"
#include "error_text.h"
#include "grabber_waiter.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/grabber/add_to_base.h"
#include "window_font.h"
#include "ui_text.h"

namespace rubrikon::app {

namespace {

const char* const kReady = QT_TRANSLATE_NOOP("rubrikon", "ready");
const char* const kWorking = QT_TRANSLATE_NOOP("rubrikon", "working");
const char* const kWaiting = QT_TRANSLATE_NOOP("rubrikon", "Waiting instructions");
const char* const kLearntTitle = QT_TRANSLATE_NOOP("rubrikon", "LEARNT BY MAJORITY:");

std::string local_path(const QString& name) { return QFile::encodeName(name).toStdString(); }

QString page_text(const std::string& bytes) { return QString::fromStdString(cp1251::to_utf8(bytes)); }

QStringList page_lines(const std::vector<std::string>& lines) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& l : lines) out << page_text(l);
  return out;
}

QStringList list_lines(const QPlainTextEdit* memo) {
  return memo->toPlainText().split(QLatin1Char('\n'));
}

// The list's lines behind one empty line of our own. addtobase never writes
// the first line it is given, which is meant to be the empty line a list
// starts with; a record the user has put on the list's first line would
// otherwise be lost. The empty line itself is skipped as shorter than four.
std::vector<std::string> base_lines(const QPlainTextEdit* memo) {
  std::vector<std::string> out{std::string()};
  for (const QString& l : list_lines(memo)) out.push_back(cp1251::from_utf8(l.toStdString()));
  return out;
}

// Appends lines to a list, which keeps its first line (the empty one).
void append_lines(QPlainTextEdit* memo, const QStringList& lines) {
  if (lines.isEmpty()) return;
  QTextCursor c(memo->document());
  c.movePosition(QTextCursor::End);
  c.insertText(QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
}

QLabel* label(QWidget* parent, const char* name, const char* caption, QPoint at) {
  auto* l = new QLabel(Ui::tr(caption), parent);
  l->setObjectName(QString::fromUtf8(name));
  l->move(at);
  l->adjustSize();
  return l;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect place) {
  auto* b = new QPushButton(Ui::tr(caption), parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setGeometry(place);
  return b;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, QRect place) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(QString::fromUtf8(name));
  m->setGeometry(place);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m->setLineWrapMode(QPlainTextEdit::NoWrap);
  return m;
}

}  // namespace

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Window), rich_edit1_(new QTextEdit(this)), bridge_(rich_edit1_) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(Ui::tr("TARVELN BASE GRABBER"));
  setFont(window_font());
  // 463 x 468 is the outer size; the controls are placed in the client area.
  move(202, 53);
  setFixedSize(455, 441);
  build_controls();
  FormCreate();
}

TForm3::~TForm3() {
  // A scan is stopped; a waiter that sorts is let finish (Waiter's destructor).
  worker_.reset();
  waiter_.reset();
}

void TForm3::build_controls() {
  label(this, "Label3", QT_TRANSLATE_NOOP("rubrikon", "Grabbed text:"), {24, 8});
  rich_edit1_->setObjectName(QStringLiteral("RichEdit1"));
  rich_edit1_->setGeometry(16, 24, 361, 129);
  rich_edit1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  rich_edit1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  rich_edit1_->setLineWrapMode(QTextEdit::NoWrap);
  rich_edit1_->setAcceptRichText(false);
  {
    // The selection stays visible when the editor loses the focus.
    QPalette p = rich_edit1_->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    rich_edit1_->setPalette(p);
  }
  button1_ = button(this, "button1", QT_TRANSLATE_NOOP("rubrikon", "Grab from.."), {376, 24, 73, 281});
  connect(button1_, &QPushButton::clicked, this, &TForm3::button1Click);

  label(this, "Label1", QT_TRANSLATE_NOOP("rubrikon", "Grabbed records:"), {144, 160});
  label(this, "Label4", QT_TRANSLATE_NOOP("rubrikon", "To accent base"), {32, 176});
  label(this, "Label5", QT_TRANSLATE_NOOP("rubrikon", "To iat base"), {232, 176});
  memo1_ = memo(this, "Memo1", {16, 192, 177, 113});
  memo2_ = memo(this, "Memo2", {208, 192, 169, 113});
  button2_ = button(this, "Button2", QT_TRANSLATE_NOOP("rubrikon", "Add to base"), {16, 304, 177, 25});
  button3_ = button(this, "Button3", QT_TRANSLATE_NOOP("rubrikon", "Add to base"), {208, 304, 169, 25});
  connect(button2_, &QPushButton::clicked, this, &TForm3::Button2Click);
  connect(button3_, &QPushButton::clicked, this, &TForm3::Button3Click);

  label(this, "Label2", QT_TRANSLATE_NOOP("rubrikon", "Grab progress"), {16, 352});
  progress_bar1_ = new QProgressBar(this);
  progress_bar1_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_bar1_->setGeometry(88, 352, 241, 16);
  progress_bar1_->setTextVisible(false);
  progress_bar1_->setRange(0, 100);
  progress_bar1_->setValue(0);
  label6_ = label(this, "Label6", "", {336, 352});
  // Wide enough for the counter of a long document ("1234567/1234567").
  label6_->resize(113, label6_->height());

  check_box1_ = new QCheckBox(Ui::tr("'none' type of accents grabbing"), this);
  check_box1_->setObjectName(QStringLiteral("CheckBox1"));
  check_box1_->setGeometry(88, 384, 241, 17);
  // Right of CheckBox1, below the counter: the one free place of its height.
  learn_box_ = new QCheckBox(Ui::tr("Learn by majority"), this);
  learn_box_->setObjectName(QStringLiteral("CheckBox2"));
  learn_box_->setGeometry(336, 384, 113, 17);

  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setGeometry(0, 420, 453, 19);
  bar->setSizeGripEnabled(false);
  for (std::size_t i = 0; i < status_panels_.size(); ++i) {
    auto* l = new QLabel(bar);
    l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    status_panels_[i] = l;
  }
  // Panel 0 is 100 pixels wide; panel 1 takes the rest rather than 50, so
  // that "Adding data to the Accent base" can be read.
  status_panels_[0]->setFixedWidth(100);
  bar->addWidget(status_panels_[0]);
  bar->addWidget(status_panels_[1], 1);
}

void TForm3::FormCreate() {
  grabber_busy_ = false;
  check_box1_->setChecked(false);
  learn_box_->setChecked(false);
}

void TForm3::showEvent(QShowEvent* event) {
  grabber_busy_ = true;
  QWidget::showEvent(event);
  Q_EMIT busyChanged();
}

void TForm3::closeEvent(QCloseEvent* event) {
  grabber_busy_ = false;
  QWidget::closeEvent(event);
  Q_EMIT busyChanged();
}

void TForm3::hideEvent(QHideEvent* event) {
  // A minimised window sends a spontaneous hide and is still open; every
  // other hide closes it, and the flag must never outlive the window.
  if (!event->spontaneous()) {
    grabber_busy_ = false;
    // The waiter sorts only bases that this opening has added to: a base
    // nothing was added to is left exactly as it is.
    if (waiter_) {
      if (added_) waiter_->release(host_.base_dir ? host_.base_dir() : grab_dir_);
      else waiter_->cancel();
    }
  }
  QWidget::hideEvent(event);
  Q_EMIT busyChanged();
}

// Until the window has taken in the worker's results, not merely until its thread ends.
bool TForm3::scanning() const { return worker_ != nullptr; }

QString TForm3::status_text(int panel) const {
  return status_panels_[static_cast<std::size_t>(panel)]->text();
}

QStringList TForm3::accent_list() const { return list_lines(memo1_); }
QStringList TForm3::iat_list() const { return list_lines(memo2_); }

void TForm3::set_status(const QString& run_state, const QString& activity) {
  status_panels_[0]->setText(run_state);
  status_panels_[1]->setText(activity);
}

// --- opening and the waiter -----------------------------------------------------

void TForm3::open(std::string grab_dir, GrabberHost host) {
  if (grabber_busy_ || waiter_busy_) return;
  host_ = std::move(host);
  grab_dir_ = std::move(grab_dir);
  added_ = false;
  show();
  raise();
  activateWindow();

  waiter_ = std::make_unique<Waiter>(*host_.settings);
  if (host_.status)
    connect(waiter_.get(), &Waiter::statusText, this,
            [this](int panel, const QString& text) { host_.status(panel, text); });
  connect(waiter_.get(), &Waiter::failed, this, [this](const QString& text) {
    if (host_.dialogs) host_.dialogs->error(host_.main_window, text);
  });
  connect(waiter_.get(), &QThread::finished, this, &TForm3::waiter_finished);
  waiter_busy_ = true;
  waiter_->start(QThread::IdlePriority);
  Q_EMIT busyChanged();
}

void TForm3::waiter_finished() {
  // Queued behind everything the waiter emitted, so its status texts and its
  // error box come first.
  waiter_->wait();
  waiter_.reset();
  waiter_busy_ = false;
  Q_EMIT busyChanged();
}

// --- "Grab from.." --------------------------------------------------------------

void TForm3::button1Click() {
  // Two scans never interleave their records: a second grab waits its turn.
  if (scanning() || !host_.dialogs) return;
  // The character classes are constants of the core; nothing to fill.
  const auto name = host_.dialogs->open_file(this, QString());
  if (!name) return;
  grab_file_ = *name;
  if (!QFileInfo::exists(*name)) return;
  SharedText text;
  try {
    text = std::make_shared<const WorkingText>(load_document(local_path(*name)));
  } catch (const std::exception& e) {
    host_.dialogs->error(this, error_text(e));
    return;
  }
  bridge_.fill(*text);
  documents_.push_back(text);

  std::optional<LearnRequest> learn;
  if (learn_box_->isChecked()) learn = LearnRequest{documents_, grab_dir_, host_.settings};
  const auto none =
      check_box1_->isChecked() ? grabber::NoneAccents::Record : grabber::NoneAccents::Skip;

  set_status(Ui::tr(kWorking), Ui::tr("Grabbing bases"));
  progress_bar1_->setMinimum(1);
  if (text->length() > 0) progress_bar1_->setMaximum(text->length());
  progress_bar1_->setValue(1);

  worker_ = std::make_unique<GrabbingWorker>(text, none, std::move(learn));
  connect(worker_.get(), &GrabbingWorker::progress, this, &TForm3::show_progress);
  connect(worker_.get(), &GrabbingWorker::learning, this,
          [this] { status_panels_[1]->setText(Ui::tr("Learning by majority")); });
  connect(worker_.get(), &QThread::finished, this, &TForm3::grab_finished);
  worker_->start(QThread::NormalPriority);
}

void TForm3::show_progress(int position, int length) {
  progress_bar1_->setValue(std::clamp(position, progress_bar1_->minimum(), progress_bar1_->maximum()));
  label6_->setText(QStringLiteral("%1/%2").arg(position).arg(length));
}

void TForm3::grab_finished() {
  worker_->wait();
  const GrabbingWorker& w = *worker_;
  if (w.learnt() && !w.learnt()->stopped) {
    show_learnt(*w.learnt());
  } else {
    // Without learning, or when it failed: the records are not lost.
    append_lines(memo1_, page_lines(w.grabbed().accent));
    append_lines(memo2_, page_lines(w.grabbed().iat));
  }
  label6_->clear();
  progress_bar1_->setValue(1);
  set_status(Ui::tr(kReady), Ui::tr(kWaiting));
  const std::optional<QString> failure = w.failure();
  worker_.reset();
  if (failure) host_.dialogs->error(this, *failure);
  Q_EMIT grabDone();
}

void TForm3::show_learnt(const learning::Learnt& learnt) {
  // What the buttons will write is what the lists show: the learnt lines
  // replace the records, and the next learning (over every document grabbed
  // by then) replaces them again.
  memo1_->setPlainText(QLatin1Char('\n') + page_lines(learnt.bases[0]).join(QLatin1Char('\n')));
  memo2_->setPlainText(QLatin1Char('\n') + page_lines(learnt.bases[1]).join(QLatin1Char('\n')));
  pending_ = learnt;
  pending_.bases[0].clear();
  pending_.bases[1].clear();

  QString text = Ui::tr(kLearntTitle) + QLatin1Char('\r');
  for (std::size_t b = 0; b < learning::kLearntBases.size(); ++b) {
    const std::string path = grab_dir_ + std::string(learning::kLearntBases[b]);
    text += QString::fromStdString(path) + Ui::tr(" %1 lines to add\r").arg(learnt.bases[b].size());
  }
  host_.dialogs->message(this, text);
}

// --- "Add to base" ------------------------------------------------------------

void TForm3::Button2Click() {
  // While a grab is at work the lists are about to change, and learning
  // reads the bases.
  if (scanning()) return;
  set_status(Ui::tr(kWorking), Ui::tr("Adding data to the Accent base"));
  try {
    if (grabber::addtobase(base_lines(memo1_), bases::base_path(grab_dir_, bases::kAccentBase)) > 0)
      added_ = true;
  } catch (const std::exception& e) {
    // The status bar keeps telling what failed.
    if (host_.dialogs) host_.dialogs->error(this, error_text(e));
    return;
  }
  set_status(Ui::tr(kReady), Ui::tr(kWaiting));
}

void TForm3::Button3Click() {
  if (scanning()) return;
  set_status(Ui::tr(kWorking), Ui::tr("Adding data to the Iat base"));
  try {
    if (pending_.line_count() > 0) {
      // Checks that all seven bases exist before it writes any, so a missing
      // iat base also fails before a letter line is written.
      learning::write_learnt(pending_, Database(grab_dir_));
      pending_ = learning::Learnt{};
      added_ = true;
    }
    if (grabber::addtobase(base_lines(memo2_), bases::base_path(grab_dir_, bases::kIatBase)) > 0)
      added_ = true;
  } catch (const std::exception& e) {
    if (host_.dialogs) host_.dialogs->error(this, error_text(e));
    return;
  }
  set_status(Ui::tr(kReady), Ui::tr(kWaiting));
}

}  // namespace rubrikon::app
