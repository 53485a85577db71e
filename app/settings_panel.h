#pragma once
// The settings panel: the program-wide switches. It applies its
// radio buttons whenever it closes, however it closes: by "Ok", by hiding, or
// by losing the activation to another window.

#include <QWidget>

#include "rubrikon/pass_context.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace rubrikon::app {

class SettingsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsPanel(Settings& settings, QWidget* parent = nullptr);

  // "Ok": applies the radio buttons and hides the panel.
  void on_ok_clicked();

 protected:
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;  // losing the activation

 private:
  void set_defaults();
  void apply();

  Settings& settings_;
  QGroupBox* omikron_group_;
  QGroupBox* iat_group_;
  QGroupBox* cache_group_;
  QGroupBox* context_group_;
  QGroupBox* guess_group_;
  QGroupBox* marks_group_;
  QGroupBox* once_group_;
  QGroupBox* usage_group_;
  QRadioButton* omikron_;
  QRadioButton* omega_;
  QRadioButton* check_;
  QRadioButton* dont_check_;
  QRadioButton* cache_on_;
  QRadioButton* cache_off_;
  QRadioButton* context_on_;
  QRadioButton* context_off_;
  QRadioButton* guess_on_;
  QRadioButton* guess_off_;
  QRadioButton* marks_on_;
  QRadioButton* marks_off_;
  QRadioButton* once_on_;
  QRadioButton* once_off_;
  QRadioButton* usage_service_;
  QRadioButton* usage_bible_;
  QPushButton* ok_;
};

}  // namespace rubrikon::app
