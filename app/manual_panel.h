#pragma once
// The manual placement panel: fifteen position buttons, the accent
// type, "Add to database ", and the buttons that skip a word, end a stage or
// restart the chain. Its handlers only write the answer channel; the manual
// stage in its worker takes the answers from there.

#include <QColor>
#include <QFrame>
#include <array>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace rubrikon::app {

class AnswerChannel;

class ManualPanel : public QFrame {
  Q_OBJECT
 public:
  // `manual_stage_current` tells "Next>>" whether a manual stage is at work.
  ManualPanel(AnswerChannel& channel, std::function<bool()> manual_stage_current, QWidget* parent = nullptr);

  // --- the handlers -----------------------------------------------------------
  // Position button k, 1 to 15: the letter it shows, or a move along a word
  // longer than the row.
  void position_click(int k);
  std::optional<std::string> accent_type() const;
  void on_none_pressed();
  void on_next_clicked();       // "Next>>"
  void on_miss_step_clicked();  // "Miss this step"
  void on_add_to_base_toggled(bool ticked);
  // The panel's part of the main window's preview_key. Returns true when the
  // key is consumed (Space and +), so that the focused control never sees it.
  bool key_down(int key);
  // Whether `key` is one of the panel's answer keys.
  static bool is_answer_key(int key);

  // --- what first_init and the stages do to the panel ------------------------
  void first_init();
  void show_word(const QString& padded);
  // The guess's accent offered for the word shown: its type is selected, its
  // letter's button is marked, and Enter answers with them. Letter 0: none.
  void offer(int letter, const QString& type);
  void accept_offer();
  int offered_letter() const { return offered_; }
  // "word k of n (m places)" under the buttons; count 0 clears it.
  void show_word_count(int number, int count, int places);
  void show_prompt(const QString& text);
  void hide_prompt();
  void highlight_prompt(bool yellow);
  void set_miss_step_enabled(bool enabled);
  // The manual iat stage disables the three accent types while it runs, and
  // "None" does not stay selected meanwhile (each of its polls unselects it).
  void set_accent_types_enabled(bool enabled);
  void restore_add_to_base(bool ticked);
  // `idle`: no run, sort or grab is in progress; `manual`: a manual stage
  // waits for an answer. "Place accents and iat" needs the one, "Next>>" and
  // "Place with new base" the other.
  void set_commands_enabled(bool idle, bool manual);

  QPushButton* position_button(int k) const { return positions_[static_cast<std::size_t>(k - 1)]; }
  static constexpr int kPositionButtons = 15;
  // The letter of the word that button k stands for (from 1), or kEarlier /
  // kLater for the buttons that move along a long word.
  static constexpr int kEarlier = -1, kLater = -2;
  int letter_of_button(int k) const;

 signals:
  void placeWithNewBase();
  void placeAccentsAndIat();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct KeyRow;
  static const KeyRow* key_row(int key);
  void select_type(QRadioButton* b);
  void show_letters();
  void select_acute();
  void select_grave();
  void select_circumflex();
  void none_by_key();
  void unselect_none();

  AnswerChannel& channel_;
  std::function<bool()> manual_stage_current_;
  bool iat_stage_ = false;
  QString word_;          // the word asked, padded with blanks
  int word_length_ = 0;   // its letters, the blanks not counted
  int offset_ = 0;        // letters before the first button's
  int offered_ = 0;       // the letter the guess offers, from 1; 0: none
  QColor window_colour_;  // the main window's colour, which the panel shows when ticked

  QLabel* prompt_;
  QLabel* word_count_;  // WordCount
  std::array<QPushButton*, 15> positions_{};
  QRadioButton* acute_;
  QRadioButton* grave_;
  QRadioButton* circumflex_;
  QRadioButton* none_;
  QCheckBox* add_to_base_;
  QPushButton* next_;
  QPushButton* miss_step_;
  QPushButton* new_base_;
  QPushButton* accents_and_iat_;
};

}  // namespace rubrikon::app
