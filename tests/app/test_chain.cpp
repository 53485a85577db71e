// The chain of stages as the user drives it: "Start", the manual stages
// answered with the panel's buttons and the keys, "Next>>", "Miss this step",
// "Place with new base", "Place accents and iat", the busy test during a run,
// and a worker's failure, which stops the run but not the program.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "app_test_util.h"
#include "main_window.h"
#include "manual_panel.h"
#include "program.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "settings_panel.h"

using namespace rubrikon;
using namespace rubrikon::app;
using rubrikon::app::test::ProgramFixture;
using rubrikon::app::test::QueuedCounter;
using rubrikon::app::test::WindowWait;

class ChainTest : public QObject, protected ProgramFixture {
  Q_OBJECT

 private:
  std::unique_ptr<QueuedCounter> marks_;
  qsizetype marks_seen_ = 0;

  ManualPanel& panel() { return form().panel(); }
  void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
  void click_position(int k) { QTest::mouseClick(panel().position_button(k), Qt::LeftButton); }
  // A key as the user types it: to whichever control has the focus (the
  // window's key preview sees it first).
  void key(Qt::Key k) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, k);
  }
  // The program starts in the database directory; the text is typed in.
  void open(const char* text) {
    QVERIFY(launch(WindowWait::Active));
    form().editor().setPlainText(QString::fromUtf8(text));
    form().editor().setFocus();
    QTRY_VERIFY(form().editor().hasFocus());
    marks_ = std::make_unique<QueuedCounter>(&form().chain(), &StageChain::letterMarked);
    marks_seen_ = 0;
  }
  // Waits until a manual stage asks `word` and is ready for the answer (it
  // marks the word's first letter last).
  void wait_word(const char* word) {
    QTRY_VERIFY(marks_->size() > marks_seen_);
    marks_seen_ = marks_->size();
    QTRY_COMPARE(buttons_word(), QString::fromUtf8(word));
  }
  QString buttons_word() {
    QString w;
    for (int k = 1; k <= 15; ++k) w += panel().position_button(k)->text();
    return w.trimmed();
  }
  // The editor's character and face at a model position (from 1, CR LF two).
  QChar editor_char(int pos) { return form().editor().document()->characterAt(form().bridge().document_position(pos)); }
  QString editor_face(int pos) {
    QTextCursor c(form().editor().document());
    c.setPosition(form().bridge().document_position(pos) + 1);
    return c.charFormat().fontFamilies().toStringList().value(0);
  }
  bool idle() { return !form().chain().running(); }
  static void type_into(QWidget* target, const QString& text) { test::type_into(target, text); }
  static QStringList panel1_texts(const QSignalSpy& spy) {
    QStringList out;
    for (const auto& args : spy)
      if (args.at(0).toInt() == 1) out << args.at(1).toString();
    return out;
  }

 private slots:
  void init() { prepare(); }
  void cleanup() {
    marks_.reset();
    stop();
  }

  void full_run_answered_by_clicks_and_keys_then_saved() {
    dir().write("udbasen.txt", {"мама 2 Acute"});
    open("мама белее\nрука.");
    click("start");
    QVERIFY(!child<QPushButton>("start")->isEnabled());

    // Manual accents: белее, then рука.
    wait_word("белее");
    QCOMPARE(form().status_text(1), QStringLiteral("Placing accents manual"));
    QVERIFY(child<QLabel>("prompt")->isVisible());
    QCOMPARE(child<QLabel>("prompt")->text(), QStringLiteral("Set accent position"));
    QVERIFY(child<QPushButton>("miss_step")->isEnabled());
    QVERIFY(form().editor().isReadOnly());
    // The editor marks the word the stage asks about: its first letter.
    QTRY_COMPARE(form().editor().textCursor().selectedText(), QString::fromUtf8("б"));
    QCOMPARE(form().editor().textCursor().selectionStart(), 5);
    key(Qt::Key_G);
    QVERIFY(child<QRadioButton>("grave")->isChecked());
    click_position(2);
    wait_word("рука");
    QCOMPARE(editor_face(7), QStringLiteral("Irmologion Grave"));
    // After the line end the editor counts one position less than the model.
    QTRY_COMPARE(form().editor().textCursor().selectionStart(), 11);
    key(Qt::Key_N);

    // Manual iat: белее has two iats.
    QTRY_COMPARE(form().status_text(1), QStringLiteral("Placing iat manual"));
    wait_word("белее");
    QCOMPARE(child<QLabel>("prompt")->text(), QStringLiteral("Set iat position"));
    QVERIFY(!child<QRadioButton>("acute")->isEnabled());
    click_position(2);
    QTRY_COMPARE(editor_char(7), QChar(u'э'));
    QCOMPARE(editor_face(7), QStringLiteral("Irmologion Grave"));
    click_position(4);
    QTRY_COMPARE(editor_char(9), QChar(u'э'));
    QTest::mouseClick(child<QRadioButton>("none"), Qt::LeftButton, {}, QPoint(4, 8));

    QTRY_VERIFY(idle());
    QCOMPARE(form().status_text(0), QStringLiteral("Ready"));
    QCOMPARE(form().status_text(1), QStringLiteral("Waiting Instructions"));
    QVERIFY(child<QPushButton>("start")->isEnabled());
    QVERIFY(!child<QLabel>("prompt")->isVisible());
    QTRY_VERIFY(child<QRadioButton>("acute")->isEnabled());
    QVERIFY(!form().editor().isReadOnly());
    QCOMPARE(form().editor().toPlainText(), QString::fromUtf8("мама бэлэе\nрука."));

    QCOMPARE(dir().lines("udbasen.txt"), QStringList({"мама 2 Acute", "белее 2 Grave", "рука 2 none"}));
    // The status bar says what the run did: мама accented from the base,
    // белее and рука asked and answered, then белее's two iats and its end.
    QCOMPARE(form().status_text(3),
             QStringLiteral("Done: 0 letters, 0 titles, 1 accent, 0 iat placed; 5 words asked, 5 answers added"));
    QCOMPARE(dir().lines("iatbasen.txt"), QStringList({"белее 2", "бэлее 4", "бэлэе 0"}));

    QVERIFY(!form().text_saved());
    dialogs().save_answers.push_back(dir().file("out.rtf"));
    click("save");
    QVERIFY(form().text_saved());
    const WorkingText saved = load_document(dir().file("out.rtf").toStdString());
    QCOMPARE(QString::fromStdString(cp1251::to_utf8(saved.text())), QString::fromUtf8("мама бэлэе\r\nрука."));
    for (int p = 1; p <= saved.length(); ++p) {
      const char* face = p == 2 ? "Irmologion Acute" : p == 7 ? "Irmologion Grave" : "Irmologion";
      QCOMPARE(QString::fromStdString(saved.face_at(p)), QString::fromUtf8(face));
    }
    QVERIFY(dialogs().errors.isEmpty());
  }

  void run_shows_every_stage_on_the_bars_and_the_status() {
    // Every word known: the manual stages have nothing to ask.
    dir().write("udbasen.txt", {"мама 2 Acute", "рука 2 Acute"});
    open("мама рука.");
    QSignalSpy total(child<QProgressBar>("total"), &QProgressBar::valueChanged);
    QSignalSpy status(&form().chain(), &StageChain::statusText);
    click("start");
    QTRY_VERIFY(idle());

    QList<int> totals;
    for (const auto& args : total) totals << args.at(0).toInt();
    // 1 is overwritten by "Start" at once; the manual iat stage's 11 shows the 0..10 bar full.
    QCOMPARE(totals, QList<int>({1, 0, 2, 3, 4, 5, 6, 7, 9, 10, 8, 10, 0}));
    QStringList panel0, panel1, panel2;
    for (const auto& args : status)
      (args.at(0).toInt() == 0 ? panel0 : args.at(0).toInt() == 1 ? panel1 : panel2) << args.at(1).toString();
    QCOMPARE(panel0, QStringList({"Working", "Ready"}));
    QCOMPARE(panel2, QStringList({"", "Context: 0 words changed"}));
    QCOMPARE(panel1, QStringList({"Placing Breathings", QString::fromUtf8("Placing Ъ at the end of words"),
                                  "Processing Titles...", "Replacing i-symbol", "Processing special symbols",
                                  "Placing accents automatic", "Placing iat automatic", "Choosing forms by context",
                                  "Placing accents manual", "Placing iat manual", "Waiting Instructions"}));
    QCOMPARE(child<QProgressBar>("current")->value(), child<QProgressBar>("current")->minimum());
    QCOMPARE(editor_face(2), QStringLiteral("Irmologion Acute"));
    QCOMPARE(editor_face(7), QStringLiteral("Irmologion Acute"));
  }

  // A line the look-ups pass over (an accent type no face has) is counted at
  // the end of the run, with where to look; a clean base adds nothing.
  void run_summary_counts_the_base_lines_passed_over() {
    for (const bool damaged : {false, true}) {
      if (damaged)
        dir().write("udbasen.txt", {"вода 2 Acuet", "мама 2 Acute", "рука 2 Acute"});
      else
        dir().write("udbasen.txt", {"мама 2 Acute", "рука 2 Acute"});
      open("мама рука.");
      click("start");
      QTRY_VERIFY(idle());
      const QString summary = form().status_text(3);
      QVERIFY2(summary.startsWith("Done: "), qPrintable(summary));
      QCOMPARE(summary.endsWith("; 1 wrong base line passed over (rubrikon-cli check lists them)"), damaged);
    }
  }

  // The context stage in a run: the base makes мама before a stop grave
  // where the accent base has it acute; the status bar counts the change,
  // and with the setting off the word keeps its accent.
  void context_stage_changes_a_form_and_counts_it() {
    dir().write("udbasen.txt", {"мама 2 Acute"});
    dir().write("ctxbasen.txt", {"мама ма'ма 50", "мама ма`ма 50", "мама ма`ма 40 before ."});
    for (const bool on : {true, false}) {
      open("мама.");
      program().settings().context_stage = on;
      click("start");
      QTRY_VERIFY(idle());
      QCOMPARE(editor_face(2), on ? QStringLiteral("Irmologion Grave") : QStringLiteral("Irmologion Acute"));
      QCOMPARE(form().status_text(2),
               on ? QStringLiteral("Context: 1 words changed") : QStringLiteral("Context: 0 words changed"));
    }
  }

  // A word no base knows is guessed (ру́ка, by the guess base's one record);
  // the manual accent stage still asks it, with the guess's letter and type
  // offered, and Enter takes them as an answer, recorded in the base. With
  // the setting off (first: the answer then makes the word known) the word is
  // asked unaccented and nothing is offered.
  void a_guessed_word_is_offered_and_enter_takes_it() {
    dir().write("udbasen.txt", {"мама 2 Acute"});
    dir().write("guessbasen.txt", {"a - 3 Acute 3 5"});
    for (const bool on : {false, true}) {
      open("мама рука.");
      program().settings().guess_unknown = on;
      click("start");
      wait_word("рука");
      QCOMPARE(editor_face(7), on ? QStringLiteral("Irmologion Acute") : QStringLiteral("Irmologion"));
      QTRY_COMPARE(panel().offered_letter(), on ? 2 : 0);
      if (!on) {
        click("miss_step");
        QTRY_VERIFY(idle());
        continue;
      }
      QVERIFY(panel().position_button(2)->font().bold());
      key(Qt::Key_Return);
      QTRY_VERIFY(idle());
      QCOMPARE(editor_face(7), QStringLiteral("Irmologion Acute"));
      QVERIFY(dir().lines("udbasen.txt").contains(QStringLiteral("рука 2 Acute")));
    }
  }

  // With the shipped database the words of the invocation keep the
  // breathings the passes give their first vowels, ѻ in Ѻ҆тца̀ among them,
  // with the context stage on and off.
  void shipped_database_keeps_every_breathing() {
    const QDir shipped(QStringLiteral(RUBRIKON_SOURCE_DIR "/data/base"));
    if (!shipped.exists(QStringLiteral("ctxbasen.txt"))) QSKIP("data/base is missing");
    for (const QString& name : shipped.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
      QFile::remove(dir().file(name));
      QVERIFY(QFile::copy(shipped.filePath(name), dir().file(name)));
    }
    for (const bool on : {true, false}) {
      open(
          "\xD0\x92\xD0\xBE \xD0\xB8\xD0\xBC\xD1\x8F \xD0\x9E\xD1\x82\xD1\x86\xD0\xB0 \xD0\xB8 "
          "\xD0\xA1\xD1\x8B\xD0\xBD\xD0\xB0 \xD0\xB8 \xD0\xA1\xD0\xB2\xD1\x8F\xD1\x82\xD0\xB0\xD0\xB3"
          "\xD0\xBE \xD0\x94\xD1\x83\xD1\x85\xD0\xB0");  // Во имя Отца и Сына и Святаго Духа
      program().settings().context_stage = on;
      click("start");
      QTRY_VERIFY_WITH_TIMEOUT(idle(), 60000);
      const WorkingText& t = form().working_text();
      int vowels = 0;
      for (int p = 1; p <= t.length(); ++p) {
        const bool first = p == 1 || t.at(p - 1) == ' ';
        const std::string letter = cp1251::to_utf8(std::string(1, static_cast<char>(cp1251::lower(t.at(p)))));
        if (!first || QString::fromUtf8("аеиоуыэюяoweuzi").indexOf(QString::fromStdString(letter)) < 0) continue;
        ++vowels;
        QVERIFY2(t.face_at(p).find("Br") != std::string::npos,
                 qPrintable(QStringLiteral("%1 at %2 in %3")
                                .arg(QString::fromStdString(t.face_at(p)))
                                .arg(p)
                                .arg(QString::fromStdString(cp1251::to_utf8(t.text())))));
      }
      QCOMPARE(vowels, 4);  // и҆́мѧ, Ѻ҆тца̀ (or Ѻ҆ц҃а̀), и҆ twice
      QVERIFY2(t.text().find('O') != std::string::npos, "Отца begins with an omikron");
    }
  }

  void start_refuses_an_empty_text() {
    open("");
    QSignalSpy status(&form().chain(), &StageChain::statusText);
    click("start");
    QVERIFY(idle());
    QVERIFY(child<QPushButton>("start")->isEnabled());
    QCOMPARE(status.size(), 0);
  }

  void place_with_new_base_during_manual_accents() {
    open("рука мама рука.");
    // Each place on its own: the second рука is settled by the new base, not
    // by the answer given at the first.
    program().settings().ask_each_word_once = false;
    QSignalSpy status(&form().chain(), &StageChain::statusText);
    click("start");
    wait_word("рука");
    click_position(2);  // Acute, as first_init selected it
    wait_word("мама");
    click("place_with_new_base");

    // The answer reached the base, the automatic stage accented every рука,
    // and the manual accent stage asks only мама; no manual iat stage ran.
    const QStringList before_restart{"Placing Breathings",         QString::fromUtf8("Placing Ъ at the end of words"),
                                     "Processing Titles...",       "Replacing i-symbol",
                                     "Processing special symbols", "Placing accents automatic",
                                     "Placing iat automatic",      "Choosing forms by context",
                                     "Placing accents manual"};
    // The context stage runs again after the accents placed anew.
    QTRY_COMPARE(panel1_texts(status),
                 before_restart +
                     QStringList({"Placing accents automatic", "Choosing forms by context", "Placing accents manual"}));
    wait_word("мама");
    QCOMPARE(dir().lines("udbasen.txt"), QStringList({"рука 2 Acute"}));
    QCOMPARE(editor_face(2), QStringLiteral("Irmologion Acute"));
    QCOMPARE(editor_face(12), QStringLiteral("Irmologion Acute"));
    QCOMPARE(editor_face(7), QStringLiteral("Irmologion"));

    click("miss_step");  // "Miss this step": on to the manual iat stage, then the end
    QTRY_VERIFY(idle());
    QCOMPARE(panel1_texts(status),
             before_restart + QStringList({"Placing accents automatic", "Choosing forms by context",
                                           "Placing accents manual", "Placing iat manual", "Waiting Instructions"}));
    QCOMPARE(dir().lines("udbasen.txt"), QStringList({"рука 2 Acute"}));
  }

  void place_with_new_base_during_manual_iat() {
    dir().write("udbasen.txt", {"белее 1 none", "вера 1 none"});
    open("белее вера белее.");
    program().settings().ask_each_word_once = false;
    QSignalSpy status(&form().chain(), &StageChain::statusText);
    click("start");
    QTRY_COMPARE(form().status_text(1), QStringLiteral("Placing iat manual"));
    wait_word("белее");
    click_position(2);
    QTRY_COMPARE(editor_char(2), QChar(u'э'));
    key(Qt::Key_V);  // no further iat: the next word
    wait_word("вера");
    click("place_with_new_base");

    // The run ended once, the automatic iat stage converted the second белее,
    // and the manual iat stage asks only вера.
    QTRY_COMPARE(editor_char(13), QChar(u'э'));
    wait_word("вера");
    QCOMPARE(form().status_text(1), QStringLiteral("Placing iat manual"));
    QCOMPARE(dir().lines("iatbasen.txt"), QStringList({"белее 2", "бэлее 0"}));
    key(Qt::Key_N);
    QTRY_VERIFY(idle());
    QStringList panel0;
    for (const auto& args : status)
      if (args.at(0).toInt() == 0) panel0 << args.at(1).toString();
    QCOMPARE(panel0, QStringList({"Working", "Ready", "Ready"}));
    QCOMPARE(dir().lines("iatbasen.txt"), QStringList({"белее 2", "бэлее 0", "вера 0"}));
    QCOMPARE(form().editor().toPlainText(), QString::fromUtf8("бэлее вера бэлее."));
  }

  void panel_buttons_need_a_manual_stage_at_work() {
    open("мама.");
    QSignalSpy status(&form().chain(), &StageChain::statusText);
    click("place_with_new_base");  // idle
    // The flags show the manual accent stage as current (as they do while the
    // automatic iat stage runs), but no manual worker is at work.
    form().chain().flags().pend_accents_manual = true;
    form().chain().flags().pend_iat_manual = true;
    click("place_with_new_base");
    click("next");  // "Next>>" would clear the box with nobody to put it back
    QTest::qWait(50);
    QCOMPARE(status.size(), 0);
    QVERIFY(!form().channel().state().manual_abort);
    QVERIFY(!form().channel().state().next_pressed);
    QVERIFY(child<QCheckBox>("add_to_base")->isChecked());
    QVERIFY(form().chain().flags().pend_accents_manual);
  }

  void progress_reports_are_thinned_out() {
    dir().write("udbasen.txt", {"мама 2 Acute"});
    QString text;
    for (int i = 0; i < 5000; ++i) text += QString::fromUtf8("мама ");
    open("");
    form().editor().setPlainText(text);
    QSignalSpy progress(&form().chain(), &StageChain::currentPosition);
    QSignalSpy status(&form().chain(), &StageChain::statusText);
    click("start");
    QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
    // Every pass reports at every word or position (tens of thousands in all);
    // the bar hears of it a couple of hundred times per stage at most.
    QVERIFY2(progress.size() > 8, qPrintable(QString::number(progress.size())));
    QVERIFY2(progress.size() <= 9 * 205, qPrintable(QString::number(progress.size())));
    QCOMPARE(panel1_texts(status).size(), 11);
  }

  void place_accents_and_iat_runs_the_last_five_stages_only() {
    dir().write("udbasen.txt", {"мама 2 Acute"});
    open("мама вода.");
    QSignalSpy status(&form().chain(), &StageChain::statusText);
    click("place_accents_and_iat");
    wait_word("вода");
    // Refused while the chain runs, and shown so.
    QVERIFY(!child<QPushButton>("start")->isEnabled());
    QCOMPARE(form().status_text(0), QStringLiteral("Ready"));
    QCOMPARE(child<QProgressBar>("total")->maximum(), 100);
    click("start");                  // refused while the chain runs
    click("place_accents_and_iat");  // likewise
    QCOMPARE(status.size(), 5);
    click_position(2);
    QTRY_VERIFY(idle());
    QStringList texts;
    for (const auto& args : status) texts << args.at(1).toString();
    QCOMPARE(texts, QStringList({"Placing accents automatic", "Placing iat automatic", "Choosing forms by context",
                                 "Context: 0 words changed", "Placing accents manual", "Placing iat manual",
                                 "Waiting Instructions", "Ready"}));
    QCOMPARE(dir().lines("udbasen.txt"), QStringList({"мама 2 Acute", "вода 2 Acute"}));
  }

  // Only a vowel takes an accent: the accent stage disables the other letters'
  // buttons of the word it asks about, and a disabled one gives no answer;
  // the iat stage enables the е alone.
  void accent_positions_only_on_vowels_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("enabled");  // 1: the letter's button is enabled
    QTest::newRow("consonants between vowels") << QString::fromUtf8("вода") << "0101";
    QTest::newRow("consonant cluster") << QString::fromUtf8("стриж") << "00010";
    QTest::newRow("capital and soft sign") << QString::fromUtf8("Юность") << "101000";
  }
  void accent_positions_only_on_vowels() {
    QFETCH(QString, word);
    QFETCH(QString, enabled);
    open((word + QStringLiteral(" \u043c\u0435\u043b.")).toUtf8().constData());
    click("start");
    wait_word(word.toUtf8().constData());
    QString got;
    for (int k = 1; k <= 15; ++k)
      got += k > enabled.size() ? QString() : panel().position_button(k)->isEnabled() ? "1" : "0";
    QCOMPARE(got, enabled);
    // The blank buttons after the word are no letters either.
    QVERIFY(!panel().position_button(15)->isEnabled());
    panel().position_click(static_cast<int>(enabled.indexOf('0')) + 1);  // refused
    QVERIFY(!form().channel().state().answer_ready);
    click("miss_step");  // miss the accents: the iat stage asks about мел
    wait_word("мел");
    QCOMPARE(form().status_text(1), QStringLiteral("Placing iat manual"));
    for (int k = 1; k <= 15; ++k) QCOMPARE(panel().position_button(k)->isEnabled(), k == 2);
    click("miss_step");
    QTRY_VERIFY(idle());
    QCOMPARE(dir().lines("udbasen.txt"), QStringList());
  }

  // A word listed at several places, in different case: asked once with the
  // setting on (the answer accents every place, each keeping its capitals,
  // and the base gets one line), at each place with it off.
  void ask_each_word_once_data() {
    QTest::addColumn<bool>("once");
    QTest::addColumn<QStringList>("counters");      // the word counter at each question
    QTest::addColumn<QString>("face_7_after_one");  // Рука's accent after the first answer
    QTest::addColumn<QStringList>("base");
    QTest::newRow("nominal: on by default") << true << QStringList({"word 1 of 2 (3 places)", "word 2 of 2 (1 place)"})
                                            << "Irmologion Acute" << QStringList({"рука 2 Acute", "мама 2 Acute"});
    QTest::newRow("nominal: off asks each place")
        << false
        << QStringList(
               {"word 1 of 4 (1 place)", "word 2 of 4 (1 place)", "word 3 of 4 (1 place)", "word 4 of 4 (1 place)"})
        << "Irmologion" << QStringList({"рука 2 Acute", "Рука 2 Acute", "мама 2 Acute", "РУКА 2 Acute"});
  }
  void ask_each_word_once() {
    QFETCH(bool, once);
    QFETCH(QStringList, counters);
    QFETCH(QString, face_7_after_one);
    QFETCH(QStringList, base);
    // р1 у2 к3 а4, Р6 У7 К8 А9, м11 а12 м13 а14, Р16 У17 К18 А19.
    const char* text = "рука Рука мама РУКА.";
    open(text);
    QCOMPARE(program().settings().ask_each_word_once.load(), true);
    program().settings().ask_each_word_once = once;
    auto* counter = child<QLabel>("word_count");
    click("start");
    for (qsizetype i = 0; i < counters.size(); ++i) {
      // The stage marks the word last, once it is ready for the answer.
      QTRY_VERIFY(marks_->size() > i);
      QCOMPARE(counter->text(), counters[i]);
      // The first answer's changes all arrived before the next word was marked.
      if (i == 1) QCOMPARE(editor_face(7), face_7_after_one);
      click_position(2);
    }
    QTRY_VERIFY(idle());
    QCOMPARE(marks_->size(), counters.size());
    QVERIFY(counter->text().isEmpty());
    QCOMPARE(dir().lines("udbasen.txt"), base);
    for (const int at : {2, 7, 12, 17}) QCOMPARE(editor_face(at), QStringLiteral("Irmologion Acute"));
    QCOMPARE(form().editor().toPlainText(), QString::fromUtf8(text));
  }

  // One answer reaches every place of its word in one edit of the editor, not
  // one edit per place: a word at thousands of places in a big document
  // would otherwise hold the window for as long as the layouts take.
  void one_answer_edits_the_editor_once_for_all_its_places() {
    QString text;
    for (int i = 0; i < 60; ++i) text += QString::fromUtf8("вода мир ");
    open(text.toUtf8().constData());
    click("start");
    wait_word("вода");
    QSignalSpy edits(form().editor().document(), &QTextDocument::contentsChange);
    click_position(2);
    wait_word("мир");
    // Each "вода миръ " is ten letters once the hard sign is placed.
    for (int i = 0; i < 60; ++i) QCOMPARE(editor_face(10 * i + 2), QStringLiteral("Irmologion Acute"));
    QCOMPARE(edits.count(), 1);
    click("miss_step");
    QTRY_VERIFY(idle());
  }

  // A long answer reaches every place at once, in one edit of the text
  // (besides the fresh layout's notice of the whole text), none of it taken
  // for an edit of the user's; the editor lays the text out again afterwards
  // and ends as high as the same text laid out again whole.
  void changes_far_apart_reach_the_editor_at_once() {
    QVERIFY(launch());
    const int span = EditorBridge::kLazyLayoutSpan;
    QString line(999, QChar(u'о'));
    QString text;
    const int lines = 2 * span / 1000 + 10;
    for (int i = 0; i < lines; ++i) text += line + QLatin1Char('\n');
    form().editor().setPlainText(text);
    const WorkingText model = form().bridge().read();
    CharChanges changes;
    CharFormat acute = model.format_at(1);
    acute.face = "Irmologion Acute";
    for (int pos = 1; pos < model.length(); pos += 10007)
      if (model.unicode_at(pos) == U'о') changes.push_back({pos, U'о', acute});
    QSignalSpy edits(form().editor().document(), &QTextDocument::contentsChange);
    const int first = form().bridge().document_position(changes.constFirst().pos);
    const int last = form().bridge().document_position(changes.constLast().pos);
    form().bridge().replace_chars_lazily(changes);
    for (const CharChange& c : changes) QCOMPARE(editor_face(c.pos), QStringLiteral("Irmologion Acute"));
    QVERIFY(!edits.isEmpty());
    QCOMPARE(edits.constLast().at(0).toInt(), first);
    QCOMPARE(edits.constLast().at(0).toInt() + edits.constLast().at(2).toInt(), last + 1);
    QVERIFY(form().bridge().in_sync());
    QTextDocument* doc = form().editor().document();
    const qreal height = doc->size().height();
    doc->markContentsDirty(0, doc->characterCount());
    QCOMPARE(doc->size().height(), height);
    // A short answer is the one edit alone.
    edits.clear();
    form().bridge().replace_chars_lazily({changes.constFirst()});
    QCOMPARE(edits.size(), 1);
  }

  // The iat stage takes an iat on е only: the other letters' buttons are
  // disabled, and the word's base line names the е.
  void the_iat_stage_offers_only_e() {
    open("келии.");
    click("start");
    wait_word("келiи");  // и before a vowel is i by now
    click("miss_step");  // no accents: on to the iat stage
    QTRY_COMPARE(form().status_text(1), QStringLiteral("Placing iat manual"));
    wait_word("келiи");
    QList<bool> enabled;
    for (int k = 1; k <= 6; ++k) enabled << panel().position_button(k)->isEnabled();
    QCOMPARE(enabled, QList<bool>({false, true, false, false, false, false}));
    click_position(3);  // л: disabled, no answer
    click_position(2);
    QTRY_COMPARE(editor_char(2), QChar(u'э'));
    QCOMPARE(editor_char(3), QChar(u'л'));
    QTest::mouseClick(child<QRadioButton>("none"), Qt::LeftButton, {}, QPoint(4, 8));
    QTRY_VERIFY(idle());
    QCOMPARE(dir().lines("iatbasen.txt"), QStringList({"келiи 2", "кэлiи 0"}));
  }

  // The editor is filled with the automatic stages' work once, when they are
  // over, not after each of the eight (a fill of a long text holds the
  // window): before the manual stage asks, or at the end of a run that asks
  // nothing.
  void the_editor_is_filled_once_per_run() {
    dir().write("udbasen.txt", {"мама 2 Acute"});
    for (const char* typed : {"мама раз.", "мама."}) {
      open(typed);
      QSignalSpy fills(&form().chain(), &StageChain::textChanged);
      click("start");
      if (QString::fromUtf8(typed).contains(QString::fromUtf8("раз"))) {
        wait_word("раз");
        QCOMPARE(fills.size(), 1);
        QCOMPARE(editor_face(2), QStringLiteral("Irmologion Acute"));  // мама's accent shown before the question
        click("miss_step");
      }
      QTRY_VERIFY(idle());
      QCOMPARE(fills.size(), 1);
      QCOMPARE(editor_face(2), QStringLiteral("Irmologion Acute"));
    }
  }

  // "Cancel" is shown while a run goes on; pressed while a stage waits for an
  // answer, it stops the run and puts the text back as it was before Start
  // (no hard sign, no accent), the answer given meanwhile staying in the base.
  void cancel_stops_the_run_and_puts_the_text_back() {
    open("раз два.");
    const QString face = QString::fromStdString(form().working_text().face_at(2));  // as the run reads it
    auto* cancel = child<QPushButton>("cancel_run");
    QVERIFY(!cancel->isVisible());
    click("start");
    wait_word("раз");
    QTRY_VERIFY(cancel->isVisible());
    click_position(2);
    wait_word("два");
    QCOMPARE(editor_face(2), QStringLiteral("Irmologion Acute"));
    click("cancel_run");
    QVERIFY(idle());
    QCOMPARE(form().editor().toPlainText(), QString::fromUtf8("раз два."));
    QCOMPARE(editor_face(2), face);
    QCOMPARE(cp1251::to_utf8(form().working_text().text()), std::string("раз два."));
    QVERIFY(!cancel->isVisible());
    QVERIFY(!form().editor().isReadOnly());
    QCOMPARE(form().status_text(1), QStringLiteral("Cancelled: the text is as it was before the run"));
    QCOMPARE(dir().lines("udbasen.txt"), QStringList({"раз 2 Acute"}));
    // A new run starts from the text put back.
    click("start");
    wait_word("два");
    click("miss_step");
    QTRY_VERIFY(idle());
    QCOMPARE(form().editor().toPlainText(), QString::fromUtf8("разъ два."));
  }

  // Typed numbers become letter numerals, which neither manual stage asks:
  // 5508 (#ефи), 48 (ми) and 105 (ре, with an е) pass by, and the only
  // word asked, in both stages, is белее.
  void numerals_are_never_asked() {
    open("5508 48 105 белее.");
    QSignalSpy shown(&form().chain(), &StageChain::wordShown);
    click("start");
    wait_word("белее");
    click_position(2);
    QTRY_COMPARE(form().status_text(1), QStringLiteral("Placing iat manual"));
    wait_word("белее");
    QTest::mouseClick(child<QRadioButton>("none"), Qt::LeftButton, {}, QPoint(4, 8));
    QTRY_VERIFY(idle());
    QStringList asked;
    for (const auto& args : shown)
      if (!args.at(0).toString().trimmed().isEmpty()) asked << args.at(0).toString().trimmed();
    asked.removeDuplicates();
    QCOMPARE(asked, QStringList({"белее"}));
    QCOMPARE(dir().lines("udbasen.txt"), QStringList({"белее 2 Acute"}));
    for (int p = 1; p <= 12; ++p) QVERIFY(!editor_face(p).contains(QLatin1String("Acute")));
  }

  // A second click on the letter takes its iat back, in the editor and in
  // the base lines, which then carry the chain of the iat left.
  void a_second_click_takes_the_iat_back() {
    open("белее.");
    click("start");
    wait_word("белее");
    click("miss_step");
    QTRY_COMPARE(form().status_text(1), QStringLiteral("Placing iat manual"));
    wait_word("белее");
    click_position(2);
    QTRY_COMPARE(editor_char(2), QChar(u'э'));
    wait_word("белее");
    click_position(4);
    QTRY_COMPARE(editor_char(4), QChar(u'э'));
    wait_word("белее");
    click_position(2);
    QTRY_COMPARE(editor_char(2), QChar(u'е'));
    QCOMPARE(editor_char(4), QChar(u'э'));
    wait_word("белее");
    QVERIFY(panel().position_button(2)->isEnabled());
    QTest::mouseClick(child<QRadioButton>("none"), Qt::LeftButton, {}, QPoint(4, 8));
    QTRY_VERIFY(idle());
    QCOMPARE(form().editor().toPlainText(), QString::fromUtf8("белэе."));
    QCOMPARE(dir().lines("iatbasen.txt"), QStringList({"белее 4", "белэе 0"}));
  }

  // An answer key that comes once the last question is over is dropped: it
  // neither presses the button that has the focus nor is typed into the
  // text. A click gives the keys back to the controls.
  void answer_keys_after_the_last_question_are_dropped() {
    open("вода.");
    click("start");
    wait_word("вода");
    click_position(2);  // the last question: вода has no е for the iat stage
    QTRY_VERIFY(idle());
    const QString text = form().editor().toPlainText();
    auto* settings = child<QPushButton>("settings");
    settings->setFocus();
    QTRY_VERIFY(settings->hasFocus());
    for (const Qt::Key k : {Qt::Key_Space, Qt::Key_N, Qt::Key_Plus}) QTest::keyClick(settings, k);
    QVERIFY(!program().settings_panel().isVisible());
    form().editor().setFocus();
    QTRY_VERIFY(form().editor().hasFocus());
    QTest::keyClick(&form().editor(), Qt::Key_N);
    QCOMPARE(form().editor().toPlainText(), text);
    QTest::mouseClick(form().editor().viewport(), Qt::LeftButton);
    QTest::keyClick(&form().editor(), Qt::Key_N);
    QCOMPARE(form().editor().toPlainText().size(), text.size() + 1);
  }

  // A word longer than the row of fifteen buttons: the last button moves the
  // row along the word (»), the first one back (« once the row has moved),
  // and every letter can be chosen.
  void every_letter_of_a_long_word_can_be_chosen() {
    // ч1 е2 л3 о4 в5 е6 к7 о8 н9 е10 н11 а12 в13 и14 с15 т16 н17 и18 ч19 е20 с21 т22 в23 о24
    open("человеконенавистничество.");
    click("start");
    QTRY_VERIFY(marks_->size() > 0);
    marks_seen_ = marks_->size();
    auto row = [&] {
      QString w;
      for (int k = 1; k <= 15; ++k) w += panel().position_button(k)->text();
      return w;
    };
    QCOMPARE(row(), QString::fromUtf8("человеконенави\u00bb"));
    click_position(15);
    QCOMPARE(row(), QString::fromUtf8("\u00abнавистничество"));
    QVERIFY(panel().position_button(1)->isEnabled());
    QVERIFY(panel().position_button(15)->isEnabled());   // о, the 24th letter
    QVERIFY(!panel().position_button(14)->isEnabled());  // в, the 23rd
    click_position(1);
    QCOMPARE(row(), QString::fromUtf8("человеконенави\u00bb"));
    click_position(15);
    click_position(11);  // the 20th letter, е
    // The iat stage asks the word too (it has four е); "Miss this step" is
    // for it once it shows the word, not while the stages hand over.
    QTRY_COMPARE(form().status_text(1), QStringLiteral("Placing iat manual"));
    wait_word("человеконенави\u00bb");
    click("miss_step");
    QTRY_VERIFY(idle());
    QCOMPARE(dir().lines("udbasen.txt"), QStringList({"человеконенавистничество 20 Acute"}));
  }

  // Start on an empty text says why nothing happens; the last run's summary
  // goes with its text when a new one comes (reroll, Load).
  void the_status_bar_follows_the_text() {
    open("");
    click("start");
    QVERIFY(idle());
    QCOMPARE(form().status_text(1), QStringLiteral("The text is empty: type or load a text to convert"));
    const QString notice = form().status_text(3);  // at start: empty, or the missing fonts
    QVERIFY(!notice.startsWith(QLatin1String("Done")));
    form().editor().setPlainText(QStringLiteral("мир."));
    click("start");
    wait_word("мир");
    click_position(2);
    QTRY_VERIFY(idle());
    QVERIFY(form().status_text(3).startsWith(QLatin1String("Done: ")));
    dialogs().confirm_answers.push_back(Answer::Yes);  // clear without saving
    click("reroll");
    QCOMPARE(form().status_text(3), notice);
    QCOMPARE(form().status_text(1), QStringLiteral("Waiting Instructions"));
  }

  void miss_this_step_keeps_the_answers_so_far() {
    open("раз два три.");
    QSignalSpy status(&form().chain(), &StageChain::statusText);
    click("start");
    wait_word("раз");
    click_position(2);
    wait_word("два");
    key(Qt::Key_C);
    click_position(3);
    wait_word("три");
    click("miss_step");
    QTRY_VERIFY(idle());
    QCOMPARE(dir().lines("udbasen.txt"), QStringList({"раз 2 Acute", "два 3 Circumflex"}));
    QStringList texts;
    for (const auto& args : status) texts << args.at(1).toString();
    QVERIFY(texts.contains("Placing iat manual"));
    QVERIFY(!child<QPushButton>("miss_step")->isEnabled());
    QCOMPARE(buttons_word(), QString());
  }

  void next_skips_a_word_and_puts_the_box_back() {
    open("раз два.");
    auto* box = child<QCheckBox>("add_to_base");
    QSignalSpy toggles(box, &QCheckBox::toggled);
    click("start");
    wait_word("раз");
    click("next");
    wait_word("два");
    QTRY_VERIFY(box->isChecked());
    QList<bool> states;
    for (const auto& args : toggles) states << args.at(0).toBool();
    QCOMPARE(states, QList<bool>({false, true}));  // red while the answer was taken
    QCOMPARE(child<QWidget>("manual_panel")->palette().color(QPalette::Window),
             form().palette().color(QPalette::Window));
    key(Qt::Key_Space);  // Space does what "Next>>" does
    QTRY_VERIFY(idle());
    QCOMPARE(dir().lines("udbasen.txt"), QStringList());
    QCOMPARE(dir().lines("base_add.txt"), QStringList());
    QVERIFY(box->isChecked());
    QCOMPARE(form().editor().toPlainText(), QString::fromUtf8("разъ два."));
  }

  // Outside a manual stage every key belongs to the focused control: the
  // panel's letters, the space and '+' are typed, and the panel is untouched.
  void keys_outside_a_manual_stage_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::newRow("editor: a sentence with spaces") << "editor" << QString::fromUtf8("Слава Тебе");
    QTest::newRow("editor: the accent-type letters") << "editor"
                                                     << "gan xzcv";
    QTest::newRow("editor: a sum") << "editor"
                                   << "1+2";
    QTest::newRow("editor: Russian layout letters") << "editor" << QString::fromUtf8("ПМЧФ");
    QTest::newRow("database box: letters") << "database_dir"
                                           << "gan";
  }
  void keys_outside_a_manual_stage() {
    QFETCH(QString, control);
    QFETCH(QString, typed);
    open("");
    auto* target = form().findChild<QWidget*>(control);
    QVERIFY(target);
    if (auto* box = qobject_cast<QLineEdit*>(target)) box->clear();
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    type_into(target, typed);
    const QString got =
        qobject_cast<QLineEdit*>(target) ? qobject_cast<QLineEdit*>(target)->text() : form().editor().toPlainText();
    QCOMPARE(got, typed);
    QVERIFY(child<QRadioButton>("acute")->isChecked());
    QVERIFY(!form().channel().state().answer_ready);
    QVERIFY(!form().channel().state().next_pressed);
    QVERIFY(child<QCheckBox>("add_to_base")->isChecked());
  }

  // After a run the editor takes the focus and the typing again.
  void editor_takes_typing_after_a_run() {
    dir().write("udbasen.txt", {"мама 2 Acute"});
    open("мама.");
    click("start");
    QTRY_VERIFY(idle());
    QTest::mouseClick(form().editor().viewport(), Qt::LeftButton, {}, QPoint(200, 100));
    QTRY_VERIFY(form().editor().hasFocus());
    QTest::keyClick(&form().editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&form().editor(), QStringLiteral(" a b"));
    QVERIFY2(form().editor().toPlainText().endsWith(QStringLiteral(" a b")), qPrintable(form().editor().toPlainText()));
  }

  void commands_refuse_during_a_run_data() {
    QTest::addColumn<QString>("button");
    for (const char* b : {"load", "save", "reroll", "exit", "help", "place_accents_and_iat", "start"})
      QTest::newRow(b) << QString::fromUtf8(b);
  }
  void commands_refuse_during_a_run() {
    QFETCH(QString, button);
    open("раз.");
    click("start");
    wait_word("раз");
    const QString text = form().editor().toPlainText();
    QSignalSpy status(&form().chain(), &StageChain::statusText);
    dialogs().open_answers.push_back(dir().file("udbasen.txt"));
    dialogs().save_answers.push_back(dir().file("out.rtf"));
    QVERIFY(!form().findChild<QPushButton*>(button)->isEnabled());
    QTest::mouseClick(form().findChild<QPushButton*>(button), Qt::LeftButton);
    // Called directly, the handler refuses as well.
    QMetaObject::invokeMethod(form().findChild<QPushButton*>(button), "click");
    QTest::qWait(30);
    QCOMPARE(
        dialogs().open_titles.size() + dialogs().save_calls + dialogs().confirms.size() + dialogs().messages.size(), 0);
    QVERIFY(form().isVisible());
    QCOMPARE(form().editor().toPlainText(), text);
    QCOMPARE(status.size(), 0);
    QCOMPARE(form().status_text(1), QStringLiteral("Placing accents manual"));
    // Settings stays available during a run.
    click("settings");
    QVERIFY(program().settings_panel().isVisible());
    click("miss_step");
    QTRY_VERIFY(idle());
  }

  void failing_stage_stops_the_run_and_keeps_the_text() {
    dir().write("udbasen.txt", {"мама x Acute"});
    const QStringList list_before = dir().lines("prom.txt");
    open("мама рука.");
    click("start");
    QTRY_VERIFY(idle());
    QTRY_COMPARE(dialogs().errors.size(), 1);
    QVERIFY2(dialogs().errors[0].contains("'x' is not a valid integer value"), qPrintable(dialogs().errors[0]));
    QVERIFY2(dialogs().errors[0].contains(dir().file("udbasen.txt")), qPrintable(dialogs().errors[0]));
    QVERIFY(form().isVisible());
    QCOMPARE(form().status_text(0), QStringLiteral("Ready"));
    QCOMPARE(form().status_text(1), QStringLiteral("Waiting Instructions"));
    QVERIFY(child<QPushButton>("start")->isEnabled());
    QVERIFY(!form().editor().isReadOnly());
    QCOMPARE(dir().lines("prom.txt"), list_before);  // the failed stage wrote no half list
    // The stages before the failure have done their work, and it can be saved.
    QCOMPARE(editor_face(1), QStringLiteral("Irmologion"));
    dialogs().save_answers.push_back(dir().file("rescued.rtf"));
    click("save");
    const WorkingText saved = load_document(dir().file("rescued.rtf").toStdString());
    QCOMPARE(QString::fromStdString(saved.face_at(1)), QStringLiteral("Irmologion"));
  }

  // A missing base is reported before any stage runs, naming the directory
  // and every base that is not there; the text is untouched.
  void missing_bases_stop_the_start_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Start: the accent base")
        << "start" << QStringList{"udbasen.txt"} << "lacks a base the conversion needs: udbasen.txt";
    QTest::newRow("Start: two letter bases") << "start" << QStringList{"fbasen.txt", "sbasen.txt"}
                                             << "lacks bases the conversion needs: fbasen.txt, sbasen.txt";
    QTest::newRow("Place accents and iat: the iat base")
        << "place_accents_and_iat" << QStringList{"iatbasen.txt"} << "lacks a base the conversion needs: iatbasen.txt";
    QTest::newRow("Start: no directory") << "start" << QStringList{} << "does not exist";
  }
  void missing_bases_stop_the_start() {
    QFETCH(QString, command);
    QFETCH(QStringList, removed);
    QFETCH(QString, expected);
    open("мама рука.");
    for (const QString& f : removed) QVERIFY(QFile::remove(dir().file(f)));
    QString shown_dir = dir().path();
    if (removed.isEmpty()) {
      shown_dir = dir().file("nowhere");
      auto* box = child<QLineEdit>("database_dir");
      box->setText(shown_dir);
      box->setFocus();
      form().editor().setFocus();  // leaving the box takes its text
      QTRY_COMPARE(form().base_dir(), shown_dir.toStdString() + "/");
    }
    QSignalSpy status(&form().chain(), &StageChain::statusText);
    click(command.toUtf8().constData());
    QCOMPARE(dialogs().errors.size(), 1);
    QVERIFY2(dialogs().errors[0].contains(expected), qPrintable(dialogs().errors[0]));
    QVERIFY2(dialogs().errors[0].contains(shown_dir), qPrintable(dialogs().errors[0]));
    QVERIFY(idle());
    QCOMPARE(status.size(), 0);
    QCOMPARE(form().editor().toPlainText(), QString::fromUtf8("мама рука."));
    QVERIFY(!QFile::exists(dir().file("prom.txt")));
  }

  void closing_during_a_run_asks_before_stopping() {
    open("раз два.");
    click("start");
    wait_word("раз");
    click_position(2);
    wait_word("два");

    dialogs().confirm_answers.push_back(Answer::No);
    form().close();
    QVERIFY(form().isVisible());
    QVERIFY(form().chain().running());

    dialogs().confirm_answers.push_back(Answer::Yes);  // stop the run
    dialogs().confirm_answers.push_back(Answer::Yes);  // exit without saving
    form().close();
    QVERIFY(!form().isVisible());
    QCOMPARE(dialogs().confirms.size(), 3);
    QCOMPARE(dialogs().confirms[2], QStringLiteral("Do you want to exit without saving?"));
    QVERIFY(idle());
    // The stopped manual stage still gave its answer to the base.
    QCOMPARE(dir().lines("udbasen.txt"), QStringList({"раз 2 Acute"}));
  }
};

QTEST_MAIN(ChainTest)
#include "test_chain.moc"
