#include "settings_panel.h"

#include <QEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "ui_text.h"
#include "window_font.h"

namespace rubrikon::app {

namespace {

QGroupBox* group(QWidget* parent, const char* name, const char* caption, QRect r) {
  auto* g = new QGroupBox(Ui::tr(caption), parent);
  g->setObjectName(QString::fromUtf8(name));
  g->setGeometry(r);
  return g;
}

QRadioButton* radio(QGroupBox* parent, const char* name, const char* caption, QPoint at) {
  auto* b = new QRadioButton(Ui::tr(caption), parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setGeometry(at.x(), at.y(), 113, 17);
  return b;
}

}  // namespace

SettingsPanel::SettingsPanel(Settings& settings, QWidget* parent) : QWidget(parent, Qt::Window), settings_(settings) {
  setObjectName(QStringLiteral("settings_panel"));
  setWindowTitle(Ui::tr("Settings panel"));
  setFont(window_font());
  // The client area. The groups of two choices side by side are tall enough
  // for their radio buttons to sit clear of the frame's lines.
  move(121, 164);
  setFixedSize(407, 383);

  omikron_group_ =
      group(this, "omikron_omega_group", QT_TRANSLATE_NOOP("rubrikon", "Omikron/Omega placing"), {0, 8, 129, 121});
  omikron_ = radio(omikron_group_, "omikron", QT_TRANSLATE_NOOP("rubrikon", "Omikron"), {24, 32});
  omega_ = radio(omikron_group_, "omega", QT_TRANSLATE_NOOP("rubrikon", "Omega"), {24, 56});
  iat_group_ = group(this, "iat_checking_group", QT_TRANSLATE_NOOP("rubrikon", "iat checking"), {128, 8, 137, 121});
  check_ = radio(iat_group_, "check_iat", QT_TRANSLATE_NOOP("rubrikon", "Check"), {16, 32});
  dont_check_ = radio(iat_group_, "dont_check_iat", QT_TRANSLATE_NOOP("rubrikon", "Don't check"), {16, 56});
  cache_group_ = group(this, "cache_group", QT_TRANSLATE_NOOP("rubrikon", "Internal cache"), {264, 8, 137, 121});
  cache_on_ = radio(cache_group_, "cache_on", QT_TRANSLATE_NOOP("rubrikon", "On"), {16, 32});
  cache_off_ = radio(cache_group_, "cache_off", QT_TRANSLATE_NOOP("rubrikon", "Off"), {16, 56});
  // The context stage: words known in several forms take the form their
  // neighbours call for.
  context_group_ = group(this, "context_group", QT_TRANSLATE_NOOP("rubrikon", "Forms by context"), {0, 128, 401, 45});
  context_on_ = radio(context_group_, "context_on", QT_TRANSLATE_NOOP("rubrikon", "On"), {24, 21});
  context_off_ = radio(context_group_, "context_off", QT_TRANSLATE_NOOP("rubrikon", "Off"), {152, 21});
  // Stress marks typed in the text: the accent goes on the marked letter
  // (On), or the marks are only dropped (Off).
  marks_group_ =
      group(this, "stress_marks_group", QT_TRANSLATE_NOOP("rubrikon", "Stress marks in the text"), {0, 172, 401, 45});
  marks_on_ = radio(marks_group_, "marks_on", QT_TRANSLATE_NOOP("rubrikon", "On"), {24, 21});
  marks_off_ = radio(marks_group_, "marks_off", QT_TRANSLATE_NOOP("rubrikon", "Off"), {152, 21});

  // The manual stages: a word listed at several places is asked once (On),
  // or at each place (Off), for words spelt alike that take different answers.
  once_group_ = group(this, "ask_once_group", QT_TRANSLATE_NOOP("rubrikon", "Ask each word once"), {0, 216, 401, 45});
  once_on_ = radio(once_group_, "once_on", QT_TRANSLATE_NOOP("rubrikon", "On"), {24, 21});
  once_off_ = radio(once_group_, "once_off", QT_TRANSLATE_NOOP("rubrikon", "Off"), {152, 21});

  // Whose usage of the titla the titles pass follows: the service books'
  // title bases, or the Bible's (which spell out more).
  usage_group_ = group(this, "usage_group", QT_TRANSLATE_NOOP("rubrikon", "Usage of titla"), {0, 260, 401, 45});
  usage_service_ = radio(usage_group_, "usage_service", QT_TRANSLATE_NOOP("rubrikon", "Service books"), {24, 21});
  usage_bible_ = radio(usage_group_, "usage_bible", QT_TRANSLATE_NOOP("rubrikon", "Bible"), {152, 21});

  // The words no base knows: guessed by analogy with the corpus (On), or
  // left for the manual stages unaccented (Off).
  guess_group_ = group(this, "guess_group", QT_TRANSLATE_NOOP("rubrikon", "Guess unknown words"), {0, 304, 401, 45});
  guess_on_ = radio(guess_group_, "guess_on", QT_TRANSLATE_NOOP("rubrikon", "On"), {24, 21});
  guess_off_ = radio(guess_group_, "guess_off", QT_TRANSLATE_NOOP("rubrikon", "Off"), {152, 21});

  ok_ = new QPushButton(Ui::tr("Ok"), this);
  ok_->setObjectName(QStringLiteral("ok"));
  ok_->setGeometry(0, 354, 401, 25);
  connect(ok_, &QPushButton::clicked, this, &SettingsPanel::on_ok_clicked);

  set_defaults();
}

void SettingsPanel::set_defaults() {
  settings_.omikron_placing = true;
  settings_.iat_checking = true;
  settings_.internal_cache = true;
  settings_.context_stage = true;
  settings_.guess_unknown = true;
  settings_.stress_marks = true;
  settings_.ask_each_word_once = true;
  settings_.title_usage = TitleUsage::Service;
  usage_service_->setChecked(true);
  once_on_->setChecked(true);
  marks_on_->setChecked(true);
  omikron_->setChecked(true);
  check_->setChecked(true);
  cache_on_->setChecked(true);
  context_on_->setChecked(true);
  guess_on_->setChecked(true);
}

void SettingsPanel::apply() {
  settings_.omikron_placing = omikron_->isChecked();
  settings_.iat_checking = !dont_check_->isChecked();
  settings_.internal_cache = cache_on_->isChecked();
  settings_.context_stage = context_on_->isChecked();
  settings_.guess_unknown = guess_on_->isChecked();
  settings_.stress_marks = marks_on_->isChecked();
  settings_.ask_each_word_once = once_on_->isChecked();
  settings_.title_usage = usage_bible_->isChecked() ? TitleUsage::Bible : TitleUsage::Service;
}

void SettingsPanel::on_ok_clicked() {
  apply();
  hide();
}

void SettingsPanel::hideEvent(QHideEvent* event) {
  apply();
  QWidget::hideEvent(event);
}

void SettingsPanel::changeEvent(QEvent* event) {
  // Losing the activation closes the panel, as clicking the main window should.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) hide();
  QWidget::changeEvent(event);
}

}  // namespace rubrikon::app
