#pragma once
// The settings panel (TForm2): the program-wide switches. It applies its
// radio buttons whenever it closes, however it closes: by "Ok", by hiding, or
// by losing the activation to another window.

#include <QWidget>

#include "rubrikon/pass_context.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace rubrikon::app {

class TForm2 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm2(Settings& settings, QWidget* parent = nullptr);

  // "Ok": applies the radio buttons and hides the panel.
  void Button1Click();

 protected:
  void hideEvent(QHideEvent* event) override;  // FormHide
  void changeEvent(QEvent* event) override;    // FormDeactivate

 private:
  void formcreate();
  void apply();

  Settings& settings_;
  QGroupBox* group_box1_;
  QGroupBox* group_box2_;
  QGroupBox* group_box3_;
  QGroupBox* group_box4_;
  QGroupBox* group_box5_;
  QGroupBox* group_box6_;
  QRadioButton* omikron_;      // RadioButton1
  QRadioButton* omega_;        // RadioButton2
  QRadioButton* check_;        // RadioButton3
  QRadioButton* dont_check_;   // RadioButton4
  QRadioButton* cache_on_;     // RadioButton5
  QRadioButton* cache_off_;    // RadioButton6
  QRadioButton* context_on_;   // RadioButton7
  QRadioButton* context_off_;  // RadioButton8
  QRadioButton* marks_on_;     // RadioButton9
  QRadioButton* marks_off_;    // RadioButton10
  QRadioButton* once_on_;      // RadioButton11
  QRadioButton* once_off_;     // RadioButton12
  QPushButton* ok_;            // Button1
};

}  // namespace rubrikon::app
