#include "grabber_window.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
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
#include "ui_text.h"
#include "window_font.h"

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

QStringList list_lines(const QPlainTextEdit* memo) { return memo->toPlainText().split(QLatin1Char('\n')); }

// The list's lines behind one empty line of our own. addtobase never writes
// the first line it is given, which is meant to be the empty line a list
// starts with; a record the user has put on the list's first line would
// otherwise be lost. The empty line itself is skipped as shorter than four.
std::vector<std::string> base_lines(const QPlainTextEdit* memo) {
  std::vector<std::string> out{std::string()};
  for (const QString& l : list_lines(memo)) out.push_back(cp1251::from_utf8(l.toStdString()));
  return out;
}

// How many of the lines that addtobase writes from `lines` the base at
// `path` holds already (it writes them all the same, duplicates included).
int already_in_base(const std::vector<std::string>& lines, const std::string& path) {
  QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray data = f.readAll();
  QSet<QByteArray> held;
  for (QByteArray line : data.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    held.insert(line);
  }
  int n = 0;
  for (const std::string& l : grabber::records_to_add(lines))
    if (held.contains(QByteArray::fromStdString(l))) ++n;
  return n;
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

GrabberWindow::GrabberWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), grabbed_text_(new QTextEdit(this)), bridge_(grabbed_text_) {
  setObjectName(QStringLiteral("grabber_window"));
  setWindowTitle(Ui::tr("TARVELN BASE GRABBER"));
  setFont(window_font());
  // 463 x 468 is the outer size; the controls are placed in the client area.
  move(202, 53);
  setFixedSize(455, 441);
  build_controls();
  reset_controls();
}

GrabberWindow::~GrabberWindow() {
  // A scan is stopped; a waiter that sorts is let finish (Waiter's destructor).
  worker_.reset();
  waiter_.reset();
}

void GrabberWindow::build_controls() {
  label(this, "grabbed_text_label", QT_TRANSLATE_NOOP("rubrikon", "Grabbed text:"), {24, 8});
  grabbed_text_->setObjectName(QStringLiteral("grabbed_text"));
  grabbed_text_->setGeometry(16, 24, 361, 129);
  grabbed_text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grabbed_text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grabbed_text_->setLineWrapMode(QTextEdit::NoWrap);
  grabbed_text_->setAcceptRichText(false);
  {
    // The selection stays visible when the editor loses the focus.
    QPalette p = grabbed_text_->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    grabbed_text_->setPalette(p);
  }
  grab_from_ = button(this, "grab_from", QT_TRANSLATE_NOOP("rubrikon", "Grab from.."), {376, 24, 73, 281});
  connect(grab_from_, &QPushButton::clicked, this, &GrabberWindow::on_grab_from_clicked);

  label(this, "grabbed_records_label", QT_TRANSLATE_NOOP("rubrikon", "Grabbed records:"), {144, 160});
  label(this, "accent_list_label", QT_TRANSLATE_NOOP("rubrikon", "To accent base"), {32, 176});
  label(this, "iat_list_label", QT_TRANSLATE_NOOP("rubrikon", "To iat base"), {232, 176});
  accent_list_ = memo(this, "accent_list", {16, 192, 177, 113});
  iat_list_ = memo(this, "iat_list", {208, 192, 169, 113});
  add_accents_ = button(this, "add_accents", QT_TRANSLATE_NOOP("rubrikon", "Add to base"), {16, 304, 177, 25});
  add_iats_ = button(this, "add_iats", QT_TRANSLATE_NOOP("rubrikon", "Add to base"), {208, 304, 169, 25});
  connect(add_accents_, &QPushButton::clicked, this, &GrabberWindow::on_add_accents_clicked);
  connect(add_iats_, &QPushButton::clicked, this, &GrabberWindow::on_add_iats_clicked);

  label(this, "grab_progress_label", QT_TRANSLATE_NOOP("rubrikon", "Grab progress"), {16, 352});
  grab_progress_ = new QProgressBar(this);
  grab_progress_->setObjectName(QStringLiteral("grab_progress"));
  grab_progress_->setGeometry(88, 352, 241, 16);
  grab_progress_->setTextVisible(false);
  grab_progress_->setRange(0, 100);
  grab_progress_->setValue(0);
  grab_counter_ = label(this, "grab_counter", "", {336, 352});
  // Wide enough for the counter of a long document ("1234567/1234567").
  grab_counter_->resize(113, grab_counter_->height());

  none_accents_ = new QCheckBox(Ui::tr("'none' type of accents grabbing"), this);
  none_accents_->setObjectName(QStringLiteral("none_accents"));
  none_accents_->setGeometry(88, 384, 241, 17);
  // Right of the 'none' box, below the counter: the one free place of its height.
  learn_box_ = new QCheckBox(Ui::tr("Learn by majority"), this);
  learn_box_->setObjectName(QStringLiteral("learn_by_majority"));
  learn_box_->setGeometry(336, 384, 113, 17);

  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("status_bar"));
  bar->setGeometry(0, 420, 453, 19);
  bar->setSizeGripEnabled(false);
  for (std::size_t i = 0; i < status_panels_.size(); ++i) {
    auto* l = new QLabel(bar);
    l->setObjectName(QStringLiteral("status_panel%1").arg(i));
    status_panels_[i] = l;
  }
  // Panel 0 is 100 pixels wide; panel 1 takes the rest rather than 50, so
  // that "Adding data to the Accent base" can be read.
  status_panels_[0]->setFixedWidth(100);
  bar->addWidget(status_panels_[0]);
  bar->addWidget(status_panels_[1], 1);
}

void GrabberWindow::reset_controls() {
  grabber_busy_ = false;
  none_accents_->setChecked(false);
  learn_box_->setChecked(false);
}

void GrabberWindow::showEvent(QShowEvent* event) {
  grabber_busy_ = true;
  QWidget::showEvent(event);
  Q_EMIT busyChanged();
}

void GrabberWindow::closeEvent(QCloseEvent* event) {
  grabber_busy_ = false;
  QWidget::closeEvent(event);
  Q_EMIT busyChanged();
}

void GrabberWindow::hideEvent(QHideEvent* event) {
  // A minimised window sends a spontaneous hide and is still open; every
  // other hide closes it, and the flag must never outlive the window.
  if (!event->spontaneous()) {
    grabber_busy_ = false;
    // The waiter sorts only bases that this opening has added to: a base
    // nothing was added to is left exactly as it is.
    if (waiter_) {
      if (added_)
        waiter_->release(host_.base_dir ? host_.base_dir() : grab_dir_);
      else
        waiter_->cancel();
    }
  }
  QWidget::hideEvent(event);
  Q_EMIT busyChanged();
}

// Until the window has taken in the worker's results, not merely until its thread ends.
bool GrabberWindow::scanning() const { return worker_ != nullptr; }

QString GrabberWindow::status_text(int panel) const { return status_panels_[static_cast<std::size_t>(panel)]->text(); }

QStringList GrabberWindow::accent_list() const { return list_lines(accent_list_); }
QStringList GrabberWindow::iat_list() const { return list_lines(iat_list_); }

void GrabberWindow::set_status(const QString& run_state, const QString& activity) {
  status_panels_[0]->setText(run_state);
  status_panels_[1]->setText(activity);
}

// --- opening and the waiter -----------------------------------------------------

void GrabberWindow::open(std::string grab_dir, GrabberHost host) {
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
  connect(waiter_.get(), &QThread::finished, this, &GrabberWindow::waiter_finished);
  waiter_busy_ = true;
  waiter_->start(QThread::IdlePriority);
  Q_EMIT busyChanged();
}

void GrabberWindow::waiter_finished() {
  // Queued behind everything the waiter emitted, so its status texts and its
  // error box come first.
  waiter_->wait();
  waiter_.reset();
  waiter_busy_ = false;
  Q_EMIT busyChanged();
}

// --- "Grab from.." --------------------------------------------------------------

void GrabberWindow::on_grab_from_clicked() {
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
  const auto none = none_accents_->isChecked() ? grabber::NoneAccents::Record : grabber::NoneAccents::Skip;

  set_status(Ui::tr(kWorking), Ui::tr("Grabbing bases"));
  grab_progress_->setMinimum(1);
  if (text->length() > 0) grab_progress_->setMaximum(text->length());
  grab_progress_->setValue(1);

  worker_ = std::make_unique<GrabbingWorker>(text, none, std::move(learn));
  connect(worker_.get(), &GrabbingWorker::progress, this, &GrabberWindow::show_progress);
  connect(worker_.get(), &GrabbingWorker::learning, this,
          [this] { status_panels_[1]->setText(Ui::tr("Learning by majority")); });
  connect(worker_.get(), &QThread::finished, this, &GrabberWindow::grab_finished);
  worker_->start(QThread::NormalPriority);
}

void GrabberWindow::show_progress(int position, int length) {
  grab_progress_->setValue(std::clamp(position, grab_progress_->minimum(), grab_progress_->maximum()));
  grab_counter_->setText(QStringLiteral("%1/%2").arg(position).arg(length));
}

void GrabberWindow::grab_finished() {
  worker_->wait();
  const GrabbingWorker& w = *worker_;
  if (w.learnt() && !w.learnt()->stopped) {
    show_learnt(*w.learnt());
  } else {
    // Without learning, or when it failed: the records are not lost.
    append_lines(accent_list_, page_lines(w.grabbed().accent));
    append_lines(iat_list_, page_lines(w.grabbed().iat));
  }
  grab_counter_->clear();
  grab_progress_->setValue(1);
  set_status(Ui::tr(kReady), Ui::tr(kWaiting));
  const std::optional<QString> failure = w.failure();
  worker_.reset();
  if (failure) host_.dialogs->error(this, *failure);
  Q_EMIT grabDone();
}

void GrabberWindow::show_learnt(const learning::Learnt& learnt) {
  // What the buttons will write is what the lists show: the learnt lines
  // replace the records, and the next learning (over every document grabbed
  // by then) replaces them again.
  accent_list_->setPlainText(QLatin1Char('\n') + page_lines(learnt.bases[0]).join(QLatin1Char('\n')));
  iat_list_->setPlainText(QLatin1Char('\n') + page_lines(learnt.bases[1]).join(QLatin1Char('\n')));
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

QString GrabberWindow::added_text(int written, int known) {
  return Ui::tr("Lines added: %1 (of them already in the base: %2)").arg(written).arg(known);
}

void GrabberWindow::on_add_accents_clicked() {
  // While a grab is at work the lists are about to change, and learning
  // reads the bases.
  if (scanning()) return;
  set_status(Ui::tr(kWorking), Ui::tr("Adding data to the Accent base"));
  int written = 0, known = 0;
  try {
    const std::vector<std::string> lines = base_lines(accent_list_);
    const std::string path = bases::base_path(grab_dir_, bases::kAccentBase);
    known = already_in_base(lines, path);
    written = grabber::addtobase(lines, path);
    if (written > 0) added_ = true;
  } catch (const std::exception& e) {
    // The status bar keeps telling what failed.
    if (host_.dialogs) host_.dialogs->error(this, error_text(e));
    return;
  }
  set_status(Ui::tr(kReady), added_text(written, known));
}

void GrabberWindow::on_add_iats_clicked() {
  if (scanning()) return;
  set_status(Ui::tr(kWorking), Ui::tr("Adding data to the Iat base"));
  int written = 0, known = 0;
  try {
    if (pending_.line_count() > 0) {
      // Checks that all seven bases exist before it writes any, so a missing
      // iat base also fails before a letter line is written.
      learning::write_learnt(pending_, Database(grab_dir_));
      pending_ = learning::Learnt{};
      added_ = true;
    }
    const std::vector<std::string> lines = base_lines(iat_list_);
    const std::string path = bases::base_path(grab_dir_, bases::kIatBase);
    known = already_in_base(lines, path);
    written = grabber::addtobase(lines, path);
    if (written > 0) added_ = true;
  } catch (const std::exception& e) {
    if (host_.dialogs) host_.dialogs->error(this, error_text(e));
    return;
  }
  set_status(Ui::tr(kReady), added_text(written, known));
}

}  // namespace rubrikon::app
