#include "manual_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <iterator>

#include "answer_channel.h"
#include "rubrikon/char_classes.h"
#include "rubrikon/cp1251.h"
#include "ui_text.h"

namespace rubrikon::app {

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect r) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromUtf8(name));
  if (r.width() > 0)
    l->setGeometry(r);
  else {
    l->move(r.topLeft());
    l->adjustSize();
  }
  return l;
}

// " а " in an accent face: the samples beside the type radio buttons.
QLabel* sample(QWidget* parent, const char* name, const char* face, QRect r) {
  QLabel* l = label(parent, name, QString::fromUtf8(" \u0430 "), r);
  QFont f(QString::fromUtf8(face));
  f.setPixelSize(7);
  l->setFont(f);
  return l;
}

QRadioButton* radio(QWidget* parent, const char* name, const char* caption, QRect r) {
  auto* b = new QRadioButton(Ui::tr(caption), parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setGeometry(r);
  return b;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect r) {
  auto* b = new QPushButton(Ui::tr(caption), parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setGeometry(r);
  return b;
}

void set_window_colour(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

}  // namespace

ManualPanel::ManualPanel(AnswerChannel& channel, std::function<bool()> manual_stage_current, QWidget* parent)
    : QFrame(parent), channel_(channel), manual_stage_current_(std::move(manual_stage_current)) {
  setObjectName(QStringLiteral("manual_panel"));
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setGeometry(424, 248, 249, 153);
  window_colour_ = (parent ? parent : this)->palette().color(QPalette::Window);
  set_window_colour(this, window_colour_);

  prompt_ = label(this, "prompt", Ui::tr("Set accent position"), {8, 8, 105, 16});
  prompt_->setWordWrap(true);
  prompt_->hide();
  word_count_ = label(this, "word_count", QString(), {104, 136, 143, 15});
  label(this, "accent_type_label", Ui::tr("Accent type:"), {8, 40, 0, 0});
  sample(this, "acute_sample", "Irmologion Acute", {80, 48, 23, 27});
  sample(this, "grave_sample", "Irmologion Grave", {80, 72, 23, 27});
  sample(this, "circumflex_sample", "Irmologion Circumflex", {80, 96, 23, 27});
  sample(this, "none_sample", "Irmologion", {80, 120, 23, 28});

  acute_ = radio(this, "acute", QT_TRANSLATE_NOOP("rubrikon", "Acute"), {8, 56, 57, 17});
  grave_ = radio(this, "grave", QT_TRANSLATE_NOOP("rubrikon", "Grave"), {8, 80, 57, 17});
  circumflex_ = radio(this, "circumflex", QT_TRANSLATE_NOOP("rubrikon", "Circumflex"), {8, 104, 73, 17});
  none_ = radio(this, "none", QT_TRANSLATE_NOOP("rubrikon", "None"), {8, 128, 57, 17});
  none_->installEventFilter(this);
  connect(none_, &QRadioButton::toggled, this, [this](bool on) {
    // A click selects "None" on the mouse's release, after the answer its
    // press gave; during the iat stage it must not stay selected.
    if (on && iat_stage_)
      QTimer::singleShot(0, this, [this] {
        if (iat_stage_) unselect_none();
      });
  });

  for (int k = 1; k <= 15; ++k) {
    QPushButton* b =
        button(this, QStringLiteral("position%1").arg(k).toUtf8().constData(), "", {16 * (k - 1), 24, 17, 17});
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, k] { position_click(k); });
    positions_[static_cast<std::size_t>(k - 1)] = b;
  }

  add_to_base_ = new QCheckBox(Ui::tr("Add to database "), this);
  add_to_base_->setObjectName(QStringLiteral("add_to_base"));
  add_to_base_->setGeometry(128, 40, 113, 17);
  connect(add_to_base_, &QCheckBox::toggled, this, &ManualPanel::on_add_to_base_toggled);

  next_ = button(this, "next", QT_TRANSLATE_NOOP("rubrikon", "Next>>"), {104, 64, 129, 25});
  connect(next_, &QPushButton::clicked, this, &ManualPanel::on_next_clicked);
  miss_step_ = button(this, "miss_step", QT_TRANSLATE_NOOP("rubrikon", "Miss this step"), {104, 88, 129, 25});
  connect(miss_step_, &QPushButton::clicked, this, &ManualPanel::on_miss_step_clicked);
  new_base_ =
      button(this, "place_with_new_base", QT_TRANSLATE_NOOP("rubrikon", "Place with new base"), {104, 112, 129, 25});
  connect(new_base_, &QPushButton::clicked, this, &ManualPanel::placeWithNewBase);
  accents_and_iat_ =
      button(this, "place_accents_and_iat", QT_TRANSLATE_NOOP("rubrikon", "Place accents and iat"), {120, 0, 121, 17});
  connect(accents_and_iat_, &QPushButton::clicked, this, &ManualPanel::placeAccentsAndIat);
}

void ManualPanel::position_click(int k) {
  // A disabled button (a consonant of the word asked) gives no answer, by
  // click or by call.
  if (!positions_[static_cast<std::size_t>(k - 1)]->isEnabled()) return;
  const int letter = letter_of_button(k);
  if (letter == kEarlier || letter == kLater) {
    const int step = kPositionButtons - 2;
    offset_ =
        letter == kEarlier ? std::max(0, offset_ - step) : std::min(word_length_ - kPositionButtons, offset_ + step);
    show_letters();
    return;
  }
  channel_.position(letter, accent_type());
}

std::optional<std::string> ManualPanel::accent_type() const {
  struct Row {
    QRadioButton* button;
    const char* type;
  };
  const Row rows[] = {{acute_, "Acute"}, {grave_, "Grave"}, {circumflex_, "Circumflex"}, {none_, "none"}};
  std::optional<std::string> type;
  for (const Row& r : rows)
    if (r.button->isChecked()) type = r.type;
  return type;
}

void ManualPanel::on_none_pressed() { channel_.none(); }

bool ManualPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == none_ && event->type() == QEvent::MouseButtonPress && none_->isEnabled()) on_none_pressed();
  return QFrame::eventFilter(watched, event);
}

void ManualPanel::on_next_clicked() {
  if (!manual_stage_current_()) return;
  const bool ticked = add_to_base_->isChecked();
  // The box is clear before the flags go up, so the stage takes this answer
  // without recording it.
  add_to_base_->setChecked(false);
  channel_.next(ticked);
}

void ManualPanel::on_miss_step_clicked() { channel_.miss_step(); }

void ManualPanel::on_add_to_base_toggled(bool ticked) {
  set_window_colour(this, ticked ? window_colour_ : QColor(255, 0, 0));
  channel_.set_add_to_base(ticked);
}

void ManualPanel::select_type(QRadioButton* b) { b->setChecked(true); }
void ManualPanel::select_acute() { select_type(acute_); }
void ManualPanel::select_grave() { select_type(grave_); }
void ManualPanel::select_circumflex() { select_type(circumflex_); }

void ManualPanel::none_by_key() {
  select_type(none_);
  channel_.none();
}

// The keys are physical keys, whatever the keyboard layout: on the standard
// Russian layout the same keys give Ф, Я, П, Ч, С, Т and М, which Qt
// reports by their letters rather than by the key.
struct ManualPanel::KeyRow {
  int keys[4];
  void (ManualPanel::*action)();
  bool consume;
};

const ManualPanel::KeyRow* ManualPanel::key_row(int key) {
  static const KeyRow rows[] = {
      {{Qt::Key_A, Qt::Key_Z, 0x0424, 0x042F}, &ManualPanel::select_acute, false},
      {{Qt::Key_G, Qt::Key_X, 0x041F, 0x0427}, &ManualPanel::select_grave, false},
      {{Qt::Key_C, 0x0421, 0, 0}, &ManualPanel::select_circumflex, false},
      {{Qt::Key_N, Qt::Key_V, 0x0422, 0x041C}, &ManualPanel::none_by_key, false},
      {{Qt::Key_Space, Qt::Key_Plus, 0, 0}, &ManualPanel::on_next_clicked, true},
      {{Qt::Key_Return, Qt::Key_Enter, 0, 0}, &ManualPanel::accept_offer, true},
  };
  if (key == 0) return nullptr;
  for (const KeyRow& r : rows)
    if (std::find(std::begin(r.keys), std::end(r.keys), key) != std::end(r.keys)) return &r;
  return nullptr;
}

bool ManualPanel::is_answer_key(int key) { return key_row(key) != nullptr; }

bool ManualPanel::key_down(int key) {
  const KeyRow* r = key_row(key);
  if (!r) return false;
  (this->*r->action)();
  return r->consume;
}

void ManualPanel::first_init() {
  acute_->setChecked(true);
  add_to_base_->setChecked(true);
  on_add_to_base_toggled(true);
  miss_step_->setEnabled(false);
  prompt_->hide();
}

void ManualPanel::show_word(const QString& padded) {
  word_ = padded;
  // The word's letters without the blanks after it.
  qsizetype n = word_.size();
  while (n > 0 && word_[n - 1] == u' ') --n;
  word_length_ = static_cast<int>(n);
  offset_ = 0;
  offered_ = 0;
  show_letters();
}

void ManualPanel::offer(int letter, const QString& type) {
  offered_ = letter >= 1 && letter <= word_length_ ? letter : 0;
  if (offered_ == 0) {
    show_letters();
    return;
  }
  if (type == QLatin1String("Grave"))
    select_grave();
  else if (type == QLatin1String("Circumflex"))
    select_circumflex();
  else
    select_acute();
  // The part of a long word that holds the letter.
  if (offered_ <= offset_ || offered_ > offset_ + kPositionButtons - 1)
    offset_ = std::clamp(offered_ - kPositionButtons / 2, 0, std::max(0, word_length_ - kPositionButtons));
  show_letters();
}

void ManualPanel::accept_offer() {
  if (offered_ == 0 || !manual_stage_current_()) return;
  channel_.position(offered_, accent_type());
}

void ManualPanel::show_letters() {
  // Only a vowel takes an accent, and only е an iat: while a stage asks about
  // a word, the buttons of its other letters (and the blanks after it) are
  // disabled. The blank row between words leaves every button enabled.
  //
  // A word longer than the row shows part of its letters: the first button
  // becomes « while letters lie before the part shown, the last one » while
  // letters follow it, and a click on either moves the part along.
  const bool asking = word_length_ > 0;
  for (int k = 1; k <= kPositionButtons; ++k) {
    QPushButton* b = positions_[static_cast<std::size_t>(k - 1)];
    if (k == 1 && offset_ > 0) {
      b->setText(QStringLiteral("\u00ab"));
      b->setEnabled(true);
      continue;
    }
    if (k == kPositionButtons && offset_ + kPositionButtons < word_length_) {
      b->setText(QStringLiteral("\u00bb"));
      b->setEnabled(true);
      continue;
    }
    const int letter = offset_ + k;
    const QChar ch = letter <= word_.size() ? word_[letter - 1] : QChar(u' ');
    QString c(ch);
    if (c == QLatin1String("&")) c = QStringLiteral("&&");  // not a mnemonic
    b->setText(c);
    const auto byte = cp1251::from_unicode(ch.unicode());
    const bool answers = iat_stage_ ? ch == u'е' || ch == u'Е' || ch == u'e' || ch == u'E' : byte && is_vowel(*byte);
    b->setEnabled(!asking || answers);
    // The letter the guess offers, marked in bold.
    QFont f = b->font();
    f.setBold(offered_ != 0 && letter == offered_);
    b->setFont(f);
  }
}

int ManualPanel::letter_of_button(int k) const {
  if (k == 1 && offset_ > 0) return kEarlier;
  if (k == kPositionButtons && offset_ + kPositionButtons < word_length_) return kLater;
  return offset_ + k;
}

void ManualPanel::show_word_count(int number, int count, int places) {
  if (count <= 0) {
    word_count_->clear();
    return;
  }
  word_count_->setText(Ui::tr("word %1 of %2 (%3)")
                           .arg(number)
                           .arg(count)
                           .arg(Ui::count(QT_TRANSLATE_N_NOOP("rubrikon", "%n place(s)"), places)));
}

void ManualPanel::set_commands_enabled(bool idle, bool manual) {
  accents_and_iat_->setEnabled(idle);
  next_->setEnabled(manual);
  new_base_->setEnabled(manual);
}

void ManualPanel::show_prompt(const QString& text) {
  prompt_->setText(text);
  prompt_->show();
}

void ManualPanel::hide_prompt() { prompt_->hide(); }

void ManualPanel::highlight_prompt(bool yellow) {
  set_window_colour(prompt_, yellow ? QColor(Qt::yellow) : window_colour_);
}

void ManualPanel::set_miss_step_enabled(bool enabled) { miss_step_->setEnabled(enabled); }

void ManualPanel::unselect_none() {
  // An exclusive group never lets its checked button go by itself.
  none_->setAutoExclusive(false);
  none_->setChecked(false);
  none_->setAutoExclusive(true);
}

void ManualPanel::set_accent_types_enabled(bool enabled) {
  acute_->setEnabled(enabled);
  grave_->setEnabled(enabled);
  circumflex_->setEnabled(enabled);
  iat_stage_ = !enabled;
  if (iat_stage_ && none_->isChecked()) unselect_none();
}

void ManualPanel::restore_add_to_base(bool ticked) { add_to_base_->setChecked(ticked); }

}  // namespace rubrikon::app
