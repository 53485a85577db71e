// The main window, the settings panel and the help message: controls, start-up,
// Load, Save, reroll, Exit, the database directory box and the settings.

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "app_test_util.h"
#include "grabber_window.h"
#include "help_message.h"
#include "main_window.h"
#include "manual_panel.h"
#include "program.h"
#include "rubrikon/document.h"
#include "rubrikon/office_document.h"
#include "rubrikon/unicode/page_export.h"
#include "settings_panel.h"
#include "ui_text.h"
#include "unicode_preview.h"
#include "window_font.h"
#include "window_place.h"

using namespace rubrikon;
using namespace rubrikon::app;
using rubrikon::app::test::ProgramFixture;

// Works the main window through its real buttons, with the answers to file dialogs and questions
// queued beforehand, and reads back the text, the files, the status panels and the settings. The
// fixture gives each test a program of its own in a directory of its own. Tables in the _data
// slots feed the slots of the same name.
class MainWindowTest : public QObject, protected ProgramFixture {
  Q_OBJECT

 private:
  // Sends key events, so the text arrives as a user's typing does and marks the document unsaved.
  // It goes in at the cursor: after a Load the cursor is at the start, and an "x" typed then
  // stands before the loaded text.
  void type_text(const QString& text) {
    form().editor().setFocus();
    QTest::keyClicks(&form().editor(), text);
  }

 private slots:
  // A first opening uses most of the screen, centred; a screen smaller than
  // the layout's smallest size gets the smallest size at its top left.
  void the_window_opens_at_a_size_that_uses_the_screen_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("smallest");
    QTest::addColumn<QRect>("opened");
    // The window takes 85 percent of each side, rounded down: 1280 gives 1088 and 868 gives 737.
    // The rest is halved for the margins: (1280 - 1088) / 2 = 96 and (868 - 737) / 2 = 65.
    QTest::newRow("nominal: 1280 x 900 less a panel")
        << QRect(0, 0, 1280, 868) << QSize(630, 423) << QRect(96, 65, 1088, 737);
    // The origin of the screen is added to the margin: 1920 + (1920 - 1632) / 2 = 2064. Leaving it
    // out would open the window on the first screen.
    QTest::newRow("nominal: a second screen to the right")
        << QRect(1920, 0, 1920, 1050) << QSize(756, 508) << QRect(2064, 79, 1632, 892);
    // 85 percent of 700 x 480 would be 595 x 408, below the smallest size, so 630 x 423 is taken
    // and centred: (700 - 630) / 2 = 35 and (480 - 423) / 2 = 28.
    QTest::newRow("edge: a screen just above the smallest size")
        << QRect(0, 0, 700, 480) << QSize(630, 423) << QRect(35, 28, 630, 423);
    // Centring a window larger than its screen would put its top left corner outside. It is placed
    // at the screen's own origin instead, here 20 down, and runs over at the right and bottom.
    QTest::newRow("edge: a screen below the smallest size")
        << QRect(0, 20, 600, 400) << QSize(630, 423) << QRect(0, 20, 630, 423);
  }
  void the_window_opens_at_a_size_that_uses_the_screen() {
    QFETCH(QRect, available);
    QFETCH(QSize, smallest);
    QFETCH(QRect, opened);
    // The function gets the screen as an argument, so the rows hold whatever screen the tests run
    // on.
    QCOMPARE(opening_geometry(available, smallest), opened);
  }

  // Called before each row of a table too, so typed text, queued answers and changed settings do
  // not pass from one row to the next.
  void init() { QVERIFY(start()); }
  void cleanup() { stop(); }

  void controls_have_their_captions_and_places_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("enabled");
    struct Row {
      const char* name;
      const char* caption;
      QRect place;
      bool enabled;
    };
    // The last column is the state of a button just after start-up with nothing loaded. The ten
    // stage buttons are disabled then, and so are the three that need a manual stage at work.
    const Row rows[] = {
        {"start", "Start", {168, 248, 81, 89}, true},
        {"save", "Save", {248, 248, 49, 49}, true},
        {"load", "Load", {248, 296, 49, 41}, true},
        {"exit", "Exit", {296, 248, 80, 89}, true},
        {"link_bases", "Link bases", {0, 304, 57, 17}, true},
        {"sort_bases", "Sort bases", {56, 304, 57, 17}, true},
        {"settings", "Settings", {112, 304, 57, 17}, true},
        {"reroll", "reroll", {0, 320, 33, 17}, true},
        {"show_font", "Show font", {32, 320, 81, 17}, false},
        {"help", "Help", {104, 320, 65, 17}, true},
        {"korni", "Korni", {312, 344, 64, 17}, true},
        {"grabber", "GRABBER", {312, 360, 64, 17}, true},
        {"stage_titles", "Titles", {0, 384, 33, 17}, false},
        {"stage_special", "Special symbols", {32, 384, 81, 17}, false},
        {"stage_hard_sign", "\u042A", {112, 384, 17, 17}, false},
        {"stage_breathing", "breathing", {128, 384, 49, 17}, false},
        {"stage_n_to_i", "N--->i", {176, 384, 33, 17}, false},
        {"stage_c_to_s", "C--->S", {208, 384, 33, 17}, false},
        {"stage_iat_auto", "iat", {240, 384, 17, 17}, false},
        {"stage_iat_manual", "iat2", {256, 384, 25, 17}, false},
        {"stage_accents_auto", "Accents", {280, 384, 49, 17}, false},
        {"stage_accents_manual", "Accents2", {328, 384, 49, 17}, false},
        // Next>> and "Place with new base" act only on a manual stage at work.
        {"next", "Next>>", {104, 64, 129, 25}, false},
        {"miss_step", "Miss this step", {104, 88, 129, 25}, false},
        {"place_with_new_base", "Place with new base", {104, 112, 129, 25}, false},
        {"place_accents_and_iat", "Place accents and iat", {120, 0, 121, 17}, true},
        {"position1", "", {0, 24, 17, 17}, true},
        {"position14", "", {208, 24, 17, 17}, true},
        {"position15", "", {224, 24, 17, 17}, true},
    };
    for (const Row& r : rows)
      QTest::newRow(r.name) << QString::fromUtf8(r.name) << QString::fromUtf8(r.caption) << r.place << r.enabled;
  }
  void controls_have_their_captions_and_places() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    QFETCH(bool, enabled);
    // Searches through all levels, so the buttons inside the placement panel are found as well.
    // Their places are relative to that panel, which is why "position1" can be at {0, 24}.
    auto* b = form().findChild<QPushButton*>(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    // The places as given, grown by the system font's factor.
    QCOMPARE(b->geometry(), scaled_rect(place, form().layout_scale()));
    // Read while neither the grabber nor a stage is at work, since a busy window disables further
    // buttons.
    QCOMPARE(b->isEnabled(), enabled);
  }

  // No command of the window lies partly under the placement panel, at the
  // smallest size or grown: the panel would hide its border. (One placed
  // wholly on the panel's free space, above it, is on it, not under it.)
  void no_command_lies_under_the_panel() {
    // The buttons follow the lower edge when the window grows, so the layout is checked at its
    // smallest size and at one 400 wider and 300 higher.
    for (const QSize grown : {QSize(0, 0), QSize(400, 300)}) {
      form().resize(form().minimumSize() + grown);
      const QRect panel = child<QWidget>("manual_panel")->geometry();
      // Only buttons placed on the window itself are compared. Those inside the panel have
      // coordinates of their own and lie in it by design.
      for (QPushButton* b : form().findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (!b->objectName().startsWith(QLatin1String("stage_")))
          QVERIFY2(!b->geometry().intersects(panel) || panel.contains(b->geometry()), qPrintable(b->objectName()));
    }
  }

  // Untranslated, a count reads as English does: one answer, two answers.
  void counts_read_as_english_does_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    // Zero takes the plural in English, so it belongs with the rows for two and more.
    QTest::newRow("none") << 0 << "0 answers added; 0 records deleted";
    QTest::newRow("one") << 1 << "1 answer added; 1 record deleted";
    QTest::newRow("two") << 2 << "2 answers added; 2 records deleted";
    QTest::newRow("eleven") << 11 << "11 answers added; 11 records deleted";
  }
  void counts_read_as_english_does() {
    QFETCH(int, n);
    QFETCH(QString, text);
    // The "(s)" in the source text is settled by the number: 1 gives "1 answer added", 2 gives "2
    // answers added". Two different nouns in one line show that this is not tied to a single
    // phrase.
    QCOMPARE(Ui::count("%n answer(s) added", n) + QStringLiteral("; ") + Ui::count("%n record(s) deleted", n), text);
    // With no translation loaded, the title for display is the constant itself.
    QCOMPARE(application_title(), kApplicationTitle);
  }

  void windows_are_created_with_their_titles() {
    // The document's name and the unsaved mark ([*], shown as * while unsaved).
    QCOMPARE(form().windowTitle(), QStringLiteral("Untitled[*] - TARVELN Rubrikon V3.98prerelease"));
    QVERIFY(!form().isWindowModified());
    QCOMPARE(program().settings_panel().windowTitle(), QStringLiteral("Settings panel"));
    QCOMPARE(program().grabber().windowTitle(), QStringLiteral("TARVELN BASE GRABBER"));
    QVERIFY(!program().settings_panel().isVisible());
    QVERIFY(!program().grabber().isVisible());
    // The constant has two blanks before the version, the window title one, so the title cannot be
    // compared with the constant put behind the document's name.
    QCOMPARE(kApplicationTitle, QStringLiteral("TARVELN Rubrikon  V3.98prerelease"));
    // All the places are given for the unscaled layout. They are multiplied by this factor before
    // comparing, which lets the test pass with a larger system font.
    const double k = form().layout_scale();
    QCOMPARE(form().minimumSize(), scaled_rect(QRect(0, 0, 678, 438), k).size());
    // The fixture's program starts at the smallest size, so the places below can be taken straight
    // from the layout. A larger window would have moved and stretched them.
    QCOMPARE(form().size(), form().minimumSize());
    QCOMPARE(child<QTextEdit>("editor")->geometry(), scaled_rect(QRect(0, 0, 673, 249), k));
    QCOMPARE(child<QWidget>("manual_panel")->geometry(), scaled_rect(QRect(424, 248, 249, 153), k));
    // The bar ends at 402 + 36 = 438, the full height of the smallest window.
    QCOMPARE(child<QWidget>("status_bar")->geometry(), scaled_rect(QRect(0, 402, 676, 36), k));
    QCOMPARE(child<QProgressBar>("current")->geometry(), scaled_rect(QRect(64, 344, 233, 16), k));
    QCOMPARE(child<QProgressBar>("total")->geometry(), scaled_rect(QRect(64, 360, 233, 16), k));
    QCOMPARE(child<QLineEdit>("database_dir")->geometry(), scaled_rect(QRect(8, 272, 121, 21), k));
  }

  // The window grows from its smallest size: the editor takes the room, the
  // controls below it keep their distance from the bottom edge, and the
  // status bar spans the width. It never shrinks below the layout as given.
  void window_grows_and_the_editor_takes_the_room() {
    const QSize smallest = form().minimumSize();
    const QRect editor = child<QTextEdit>("editor")->geometry();
    const QRect panel = child<QWidget>("manual_panel")->geometry();
    const QRect start = child<QPushButton>("start")->geometry();
    const QRect position = child<QPushButton>("position1")->geometry();
    // Different amounts for width and height, so that a control following the wrong side shows up.
    const QSize grown = smallest + QSize(300, 200);
    form().resize(grown);
    // A resize may take effect only after events have been handled, so the size is polled before
    // the children are measured.
    QTRY_COMPARE(form().size(), grown);
    // The editor keeps its top left corner and takes all of the 300 and 200 added.
    QCOMPARE(child<QTextEdit>("editor")->geometry(), editor.adjusted(0, 0, 300, 200));
    // Panel and buttons move down by the added height and keep their x and their size, which holds
    // their distance from the bottom edge.
    QCOMPARE(child<QWidget>("manual_panel")->geometry(), panel.translated(0, 200));
    QCOMPARE(child<QPushButton>("start")->geometry(), start.translated(0, 200));
    QCOMPARE(child<QPushButton>("position1")->geometry(), position);  // inside the panel
    const QRect bar = scaled_rect(QRect(0, 402, 676, 36), form().layout_scale());
    // The bar does both: it moves down by 200 and gets 300 wider.
    QCOMPARE(child<QWidget>("status_bar")->geometry(), bar.translated(0, 200).adjusted(0, 0, 300, 0));
    // Far below the minimum on purpose. The window stops at its smallest size, and the editor has
    // to return to exactly the place it had at first.
    form().resize(100, 100);
    QTRY_COMPARE(form().size(), smallest);
    QCOMPARE(child<QTextEdit>("editor")->geometry(), editor);
  }

  // Whether the Irmologion fonts are installed is said once, at start.
  void missing_fonts_are_said_once() {
    // Compared with what this machine has, so the test is right with the fonts and without them.
    const bool installed = QFontDatabase::hasFamily(QStringLiteral("Irmologion"));
    QCOMPARE(form().status_text(3).contains(QStringLiteral("Irmologion fonts are not installed")), !installed);
  }

  void start_up_resets_everything() {
    // base_dir() ends in a slash, because file names are put straight behind it. The box below
    // shows the same folder without one.
    QCOMPARE(form().base_dir(), QDir::currentPath().toStdString() + "/");
    QCOMPARE(child<QLineEdit>("database_dir")->text(), QDir::currentPath());
    QCOMPARE(form().status_text(0), QStringLiteral("Ready"));
    QCOMPARE(form().status_text(1), QStringLiteral("Waiting Instructions"));
    QVERIFY(form().text_saved());
    QVERIFY(!form().chain().running());
    // The defaults of the placement panel: the acute is chosen, and answers go to the base.
    QVERIFY(child<QRadioButton>("acute")->isChecked());
    QVERIFY(child<QCheckBox>("add_to_base")->isChecked());
    QVERIFY(!child<QLabel>("prompt")->isVisible());
    QVERIFY(dialogs().errors.isEmpty());
  }

  void start_up_without_title_bases_reports_and_goes_on() {
    // The program started by init() has read its title bases already. It has to end, and be built
    // again after the file is gone, for start-up to meet the missing base.
    end_program();
    QFile::remove(dir().file("sbasen.txt"));
    build_program();
    QCOMPARE(dialogs().errors.size(), 1);
    QVERIFY2(dialogs().errors[0].contains(QStringLiteral("File not found")), qPrintable(dialogs().errors[0]));
    QVERIFY2(dialogs().errors[0].contains(dir().file("sbasen.txt")), qPrintable(dialogs().errors[0]));
    QCOMPARE(form().base_dir(), QDir::currentPath().toStdString() + "/");
    // The list is empty after the error, and the window is usable all the same.
    QVERIFY(form().title_list().entries.empty());

    // A later reset finds the bases.
    dir().write("sbasen.txt", {});
    dir().write("titbasen.txt", {"\u0431\u043e\u0433\u044a \u0431\u0433\u044a 2 Irmologion SimplexTitled"});
    // The reset reads the title bases again, so a base put in place later is found without a
    // restart. The one line written above becomes one entry.
    QTest::mouseClick(child<QPushButton>("reroll"), Qt::LeftButton);
    QCOMPARE(form().title_list().entries.size(), std::size_t{1});
  }

  void leaving_the_database_box_sets_base_dir_data() {
    QTest::addColumn<QString>("typed");     // "$" stands for the temporary folder
    QTest::addColumn<QString>("base_dir");  // what base_dir must hold afterwards
    QTest::addColumn<bool>("focus_back");
    // A slash is added to the folder unless it has one already, so the first two rows end in the
    // same base_dir.
    QTest::newRow("nominal: existing folder without slash") << "$"
                                                            << "$/" << false;
    QTest::newRow("nominal: existing folder with slash") << "$/"
                                                         << "$/" << false;
    // The missing folder is taken into base_dir all the same, with its slash, and the focus goes
    // back to the box so that the user can correct it.
    QTest::newRow("robustness: missing folder keeps the value") << "$/nope"
                                                                << "$/nope/" << true;
    // No slash is added to an empty text. It would turn "nothing chosen" into the root folder.
    QTest::newRow("robustness: empty box") << ""
                                           << "" << true;
  }
  void leaving_the_database_box_sets_base_dir() {
    QFETCH(QString, typed);
    QFETCH(QString, base_dir);
    QFETCH(bool, focus_back);
    // The table is filled without fixed paths, as the temporary folder has another name in each
    // run. The sign is replaced only here.
    typed.replace(QLatin1Char('$'), dir().path());
    base_dir.replace(QLatin1Char('$'), dir().path());
    auto* edit = child<QLineEdit>("database_dir");
    edit->setFocus();
    // Leaving the box can be noticed only if it had the focus, so the test waits until it really
    // has it.
    QTRY_VERIFY(edit->hasFocus());
    edit->setText(typed);
    form().editor().setFocus();  // leaving the box
    // base_dir is right as soon as the focus has moved, without waiting for events.
    QCOMPARE(QString::fromStdString(form().base_dir()), base_dir);
    QCOMPARE(edit->text(), typed);
    // The focus comes back a little later, so it is polled for.
    if (focus_back)
      QTRY_VERIFY(edit->hasFocus());
    else {
      // That the focus does not come back cannot be polled for. Events are handled for 20 ms
      // first, which gives a wrongly queued return the time to happen.
      QTest::qWait(20);
      QVERIFY(!edit->hasFocus());
    }
  }

  // Load and reroll ask before unsaved text goes, as Exit does: Yes goes on
  // without saving, No saves first, and a cancelled Save keeps the text.
  void unsaved_text_is_asked_about_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("edit");
    // The number is the value of an Answer, cast back in the test. In the row without a question
    // it is 0 and is not used.
    QTest::addColumn<int>("answer");    // to the question
    QTest::addColumn<bool>("save_ok");  // the Save dialog gives a name
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("replaced");  // the text was loaded or cleared
    QTest::addColumn<bool>("saved_file");
    // Both commands must treat unsaved text alike, so each gets the same four rows. The word is
    // also the object name of the button to click.
    for (const char* c : {"load", "reroll"}) {
      const QByteArray cmd(c);
      QTest::newRow((cmd + " nominal: saved text goes without a question").constData())
          << QString::fromLatin1(cmd) << false << 0 << false << false << true << false;
      QTest::newRow((cmd + " nominal: Yes goes on without saving").constData())
          << QString::fromLatin1(cmd) << true << int(Answer::Yes) << false << true << true << false;
      QTest::newRow((cmd + " nominal: No saves, then goes on").constData())
          << QString::fromLatin1(cmd) << true << int(Answer::No) << true << true << true << true;
      QTest::newRow((cmd + " robustness: No, then Save cancelled, keeps the text").constData())
          << QString::fromLatin1(cmd) << true << int(Answer::No) << false << true << false << false;
    }
  }
  void unsaved_text_is_asked_about() {
    QFETCH(QString, command);
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(bool, save_ok);
    QFETCH(bool, asked);
    QFETCH(bool, replaced);
    QFETCH(bool, saved_file);
    QFile in(dir().file("in.txt"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write("new");
    in.close();
    if (edit) type_text(QStringLiteral("abc"));
    // Answers are queued for all three dialogs whether the row needs them or not. Which of them
    // are used is decided by the window and shows in the checks below.
    dialogs().confirm_answers.push_back(static_cast<Answer>(answer));
    // No value stands for a cancelled Save dialog. After the answer No this has to stop the whole
    // command, not just the saving.
    dialogs().save_answers.push_back(save_ok ? std::optional<QString>(dir().file("kept.rtf")) : std::nullopt);
    dialogs().open_answers.push_back(dir().file("in.txt"));
    QTest::mouseClick(child<QPushButton>(command.toUtf8().constData()), Qt::LeftButton);
    QCOMPARE(dialogs().confirms.size(), asked ? 1 : 0);
    const QString before = edit ? QStringLiteral("abc") : QString();
    // What replaces the text depends on the command: Load brings "new" from the file, and reroll
    // leaves the editor empty.
    const QString after = command == QLatin1String("load") ? QStringLiteral("new") : QString();
    // In the row with No and a cancelled Save the editor must still hold "abc".
    QCOMPARE(form().editor().toPlainText(), replaced ? after : before);
    QCOMPARE(QFile::exists(dir().file("kept.rtf")), saved_file);
    if (saved_file)
      QCOMPARE(QString::fromStdString(load_document(dir().file("kept.rtf").toStdString()).text()),
               QStringLiteral("abc"));
    // In this table the two go together: text just loaded or cleared counts as saved, and "abc"
    // that was kept is still unsaved.
    QCOMPARE(form().text_saved(), replaced);
  }

  // A Load whose dialog is cancelled changes nothing: the text stays unsaved,
  // so Exit still asks.
  void load_cancelled_keeps_the_text_unsaved() {
    type_text(QStringLiteral("abc"));
    // Yes allows the typed text to go, but the file dialog after it is then cancelled. Consent
    // alone must not mark the text as saved.
    dialogs().confirm_answers.push_back(Answer::Yes);
    dialogs().open_answers.push_back(std::nullopt);
    QTest::mouseClick(child<QPushButton>("load"), Qt::LeftButton);
    QVERIFY(!form().text_saved());
    QCOMPARE(form().editor().toPlainText(), QStringLiteral("abc"));
    dialogs().confirm_answers.push_back(Answer::Yes);
    QTest::mouseClick(child<QPushButton>("exit"), Qt::LeftButton);
    // One question from Load and one from Exit. A single one would mean that the cancelled Load
    // had cleared the unsaved mark.
    QCOMPARE(dialogs().confirms.size(), 2);
    QVERIFY(!form().isVisible());
  }

  void load_reads_rich_text_and_plain_text_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("face2");  // the face of the second character
    // The font changes to f1 just for the second letter, so the check of the second character
    // tells whether faces are kept letter by letter.
    QTest::newRow("nominal: rich text keeps faces")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Irmologion;}{\\f1 Irmologion Acute;}}"
               "\\f0 \\'e1\\f1 \\'ee\\f0 \\'e3\\par \\'e8}")
        << QString::fromUtf8("бог\nи") << "Irmologion Acute";
    QTest::newRow("nominal: plain text in page 1251")
        << QByteArray("\xe1\xee\xe3\r\n\xe8") << QString::fromUtf8("бог\nи") << "";
    // Built in memory with the same letters and faces as the rich text row, then written as a Word
    // document. Its last paragraph also ends in a line end, so this row's text has one more "\n"
    // than the others.
    WorkingText word;
    CharFormat plain, acute;
    plain.face = "Irmologion";
    acute.face = "Irmologion Acute";
    word.append_bytes("\xe1", word.formats().intern(plain));
    word.append_bytes("\xee", word.formats().intern(acute));
    word.append_bytes("\xe3\r\n\xe8", word.formats().intern(plain));
    // Read by what it holds, whatever the name: a paragraph's end is a line end.
    QTest::newRow("nominal: a Word document keeps faces")
        << QByteArray::fromStdString(write_docx(word)) << QString::fromUtf8("бог\nи\n") << "Irmologion Acute";
  }
  void load_reads_rich_text_and_plain_text() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, face2);
    // One name for all the rows, with an ending that fits none of them exactly, so the kind of
    // document has to be found from its bytes.
    QFile f(dir().file("in.doc"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // Text in the editor beforehand shows that Load replaces it and does not add to it.
    type_text(QStringLiteral("old"));
    dialogs().confirm_answers.push_back(Answer::Yes);
    dialogs().open_answers.push_back(dir().file("in.doc"));
    QTest::mouseClick(child<QPushButton>("load"), Qt::LeftButton);
    QVERIFY(dialogs().errors.isEmpty());
    QCOMPARE(form().editor().toPlainText(), text);
    QVERIFY(form().text_saved());
    const WorkingText& model = form().working_text();
    // The editor has one character for a line end, the model two (CR and LF). "бог\nи" has 5
    // characters and one line end, so the model's length is 6.
    QCOMPARE(model.length(), text.size() + text.count(QLatin1Char('\n')));  // a line end counts two
    // Positions in the model count from 1, so 2 is the second letter. The plain text row expects
    // no face and skips this check.
    if (!face2.isEmpty()) QCOMPARE(QString::fromStdString(model.face_at(2)), face2);
  }

  void load_reads_unicode_church_slavonic_and_says_what_it_dropped_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("face1");   // the face of the first character
    QTest::addColumn<QString>("status");  // status panel 1 after loading
    // The combining signs of Church Slavonic make the loader convert to the 8-bit encoding. The
    // first letter with its breathing and acute becomes one character in the face that joins the
    // two.
    QTest::newRow("nominal: Church Slavonic into the 8-bit encoding")
        << QByteArray("\xd1\xbb\xd2\x86\xcc\x81 \xd0\xb3\xd0\xb4\xe2\xb7\xad\xd2\x87\xd1\x8c")  // ѻ҆́ гдⷭ҇ь
        << "Irmologion BrthAcute"
        << "Read as Unicode Church Slavonic: nothing dropped; 1 superscript letter kept over its titla";
    // A stress mark over a Russian vowel is not enough to call the text Church Slavonic. No face
    // is set, and the mark is reported as a count.
    QTest::newRow("nominal: Russian with a stress mark stays Russian, the mark counted")
        << QByteArray("\xd0\xb0\xcc\x81 \xd0\xb3\xd0\xb4\xd1\x8c") << ""
        << "Typed text: 1 stress mark";
    // With nothing to report, the panel keeps the text of the reset.
    QTest::newRow("nominal: Russian without marks or invisible characters")
        << QByteArray("\xd0\xb0 \xd0\xb3\xd0\xb4\xd1\x8c") << ""
        << "Waiting Instructions";
    // The bytes hold two soft hyphens, one zero-width space and one ё, each inside the word. The
    // letter is counted as kept and the invisible characters as dropped, by kind, with singular
    // and plural to match.
    QTest::newRow("edge: characters dropped inside words are counted by kind")
        << QByteArray("\xd0\xb0\xc2\xad\xd0\xb3\xe2\x80\x8b\xd0\xb4\xc2\xad\xd1\x91")  // а­г​д­ё
        << ""
        << "Typed text: 1 \u0451; dropped: 2 soft hyphens, 1 zero-width space";
  }
  void load_reads_unicode_church_slavonic_and_says_what_it_dropped() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, face1);
    QFETCH(QString, status);
    QFile f(dir().file("in.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    dialogs().open_answers.push_back(dir().file("in.txt"));
    QTest::mouseClick(child<QPushButton>("load"), Qt::LeftButton);
    QVERIFY(dialogs().errors.isEmpty());
    // The face tells which way the text took: one is set when it was converted from Unicode Church
    // Slavonic, and it is empty for typed text.
    QCOMPARE(QString::fromStdString(form().working_text().face_at(1)), face1);
    QCOMPARE(form().status_text(1), status);
  }

  void load_failure_keeps_the_text_and_skips_the_reset() {
    QFile f(dir().file("broken.rtf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The opening brace is not closed, so reading the rich text fails partway.
    f.write("{\\rtf1 unfinished");
    f.close();
    type_text(QStringLiteral("keep"));
    dialogs().confirm_answers.push_back(Answer::Yes);
    dialogs().open_answers.push_back(dir().file("broken.rtf"));
    QTest::mouseClick(child<QPushButton>("load"), Qt::LeftButton);
    QCOMPARE(dialogs().errors.size(), 1);
    QVERIFY2(dialogs().errors[0].contains(dir().file("broken.rtf")), qPrintable(dialogs().errors[0]));
    // The user had answered Yes, but the text is replaced only after the new document has been
    // read. A failure therefore leaves both the words and the unsaved mark.
    QCOMPARE(form().editor().toPlainText(), QStringLiteral("keep"));
    QVERIFY(!form().text_saved());
  }

  void save_cancelled_writes_nothing() {
    type_text(QStringLiteral("abc"));
    dialogs().save_answers.push_back(std::nullopt);
    QTest::mouseClick(child<QPushButton>("save"), Qt::LeftButton);
    // The dialog did open, once. The absence of a file below is thus due to the cancel and not to
    // a command that was refused.
    QCOMPARE(dialogs().save_calls, 1);
    QVERIFY(!form().text_saved());
    QCOMPARE(QDir(dir().path()).entryList({"*.rtf"}, QDir::Files).size(), 0);
  }

  // Save opens in the folder of the document, suggests its name as .rtf,
  // adds .rtf to a name without an extension, writes a Unicode page to a
  // name ending in .odt, .tex or .html (what "Export Unicode…" writes, the
  // drop cap chosen in the preview with it) and never writes rich text into
  // a file named .txt; the title follows the name and the unsaved mark.
  void save_writes_rich_text_under_the_name_given_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");  // empty: refused
    // The first column is the name typed into the dialog, the second the file expected on disk.
    // They differ only where ".rtf" is added.
    QTest::newRow("nominal: .rtf as given") << "out.rtf"
                                            << "out.rtf";
    QTest::newRow("nominal: no extension gets .rtf") << "out"
                                                     << "out.rtf";
    QTest::newRow("nominal: another extension is kept") << "out.doc"
                                                        << "out.doc";
    QTest::newRow("nominal: .docx is a Word document") << "out.docx"
                                                       << "out.docx";
    QTest::newRow("nominal: .odt is an ODF text document in Unicode") << "out.odt"
                                                                      << "out.odt";
    QTest::newRow("nominal: .tex is a XeLaTeX document") << "out.tex"
                                                         << "out.tex";
    // Capitals in the ending are kept in the file's name, but the ending is recognised without
    // regard to case. The same goes for the refused .TXT.
    QTest::newRow("nominal: .HTML is a web page") << "out.HTML"
                                                  << "out.HTML";
    QTest::newRow("robustness: .txt is refused") << "out.txt"
                                                 << "";
    QTest::newRow("robustness: .TXT is refused") << "out.TXT"
                                                 << "";
  }
  void save_writes_rich_text_under_the_name_given() {
    QFETCH(QString, given);
    QFETCH(QString, written);
    QVERIFY(QDir(dir().path()).mkdir(QStringLiteral("docs")));
    const QString docs = dir().file(QStringLiteral("docs"));
    // In a folder of its own, so that the folder Load opened in can be told from the database
    // folder, and so that the list of files there is known exactly.
    dir().write("docs/in.txt", {"\u0431\u043e\u0433", "\u0438"});
    dialogs().open_answers.push_back(docs + QStringLiteral("/in.txt"));
    QTest::mouseClick(child<QPushButton>("load"), Qt::LeftButton);
    QCOMPARE(dialogs().document_folders, QStringList{QDir::homePath()});  // not the database folder
    QCOMPARE(form().windowTitle(), QStringLiteral("in.txt[*] - TARVELN Rubrikon V3.98prerelease"));
    // The letter makes the document unsaved, which the refused rows must leave so. It goes in
    // before "бог", as the text read back at the end shows.
    type_text(QStringLiteral("x"));
    QVERIFY(form().isWindowModified());
    // Chosen before the save so that a web page, a XeLaTeX document or an ODF text written by Save
    // has to carry it. The export compared below is asked for the same paragraph, 2.
    form().unicode_preview().set_drop_cap_paragraph(2);
    dialogs().save_answers.push_back(docs + QLatin1Char('/') + given);
    QTest::mouseClick(child<QPushButton>("save"), Qt::LeftButton);
    // The second dialog of the test, the Save, opens in the folder of the loaded document. The
    // suggested name is that document's with its ending changed, "in.txt" to "in.rtf".
    QCOMPARE(dialogs().document_folders.value(1), docs);
    QCOMPARE(dialogs().suggested_names, QStringList{QStringLiteral("in.rtf")});
    if (written.isEmpty()) {
      QCOMPARE(dialogs().errors.size(), 1);
      QVERIFY2(dialogs().errors[0].contains(given), qPrintable(dialogs().errors[0]));
      QVERIFY(!form().text_saved());
      QVERIFY(form().isWindowModified());
      // The loaded in.txt is still the only file in the folder: the refusal comes before anything
      // is created under the new name.
      QCOMPARE(QDir(docs).entryList(QDir::Files), QStringList{QStringLiteral("in.txt")});
      return;
    }
    QVERIFY(dialogs().errors.isEmpty());
    QVERIFY(form().text_saved());
    QVERIFY(!form().isWindowModified());
    QCOMPARE(form().windowTitle(), written + QStringLiteral("[*] - TARVELN Rubrikon V3.98prerelease"));
    const QString path = docs + QLatin1Char('/') + written;
    const QByteArray bytes = test::file_bytes(path);
    // Has a value only for the endings of a Unicode page. It is empty for .rtf, .doc and .docx,
    // which go on to be read back.
    const auto page = unicode::page_format_of(path.toStdString());
    // Word and ODF documents are zip files, the others are not. This catches a document written in
    // the wrong format under the right name.
    QCOMPARE(looks_like_zip(bytes.toStdString()),
             written.endsWith(QLatin1String(".docx")) || page == unicode::PageFormat::Odt);
    if (page) {
      // The bytes of the export, which names the document it came from.
      QCOMPARE(bytes, QByteArray::fromStdString(
                          unicode::page_bytes(form().working_text(), *page, {.drop_cap_paragraph = 2}, "in.txt")));
      // An ODF document can be loaded again and goes on to the comparison of the text. For the
      // other pages the equality of bytes is the whole check.
      if (page != unicode::PageFormat::Odt) return;
    }
    const WorkingText back = load_document(path.toStdString());
    // The two lines of the loaded file with the typed "x" in front. Line ends are CR and LF in the
    // model, and the last line keeps its own.
    QCOMPARE(QString::fromStdString(cp1251::to_utf8(back.text())), QString::fromUtf8("xбог\r\nи\r\n"));
    // The next Load opens where the document was saved.
    dialogs().open_answers.push_back(std::nullopt);
    QTest::mouseClick(child<QPushButton>("load"), Qt::LeftButton);
    QCOMPARE(dialogs().document_folders.value(2), docs);
  }

  void save_failure_is_reported_and_keeps_unsaved() {
    type_text(QStringLiteral("abc"));
    // The folder does not exist, so the file cannot be opened for writing. The error has to leave
    // the text marked unsaved, or Exit would let it go without a question.
    dialogs().save_answers.push_back(dir().file("no/such/folder/out.rtf"));
    QTest::mouseClick(child<QPushButton>("save"), Qt::LeftButton);
    QCOMPARE(dialogs().errors.size(), 1);
    QVERIFY(!form().text_saved());
  }

  void reroll_empties_and_resets() {
    type_text(QStringLiteral("abc"));
    form().chain().flags().pend_titles = false;
    // The reset asks first because text was typed; without a Yes the editor would not be emptied.
    dialogs().confirm_answers.push_back(Answer::Yes);
    QTest::mouseClick(child<QPushButton>("reroll"), Qt::LeftButton);
    QVERIFY(form().editor().toPlainText().isEmpty());
    QVERIFY(form().text_saved());
    QCOMPARE(form().status_text(0), QStringLiteral("Ready"));
    QCOMPARE(form().status_text(1), QStringLiteral("Waiting Instructions"));
    // New typing is given the face "System".
    type_text(QStringLiteral("d"));
    // Read from the model and not from the editor, since the face is what the stages work with.
    // After the reset the new letter is character 1.
    QCOMPARE(QString::fromStdString(form().working_text().face_at(1)), QStringLiteral("System"));
  }

  void exit_asks_while_unsaved_data() {
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");    // to "exit without saving?"
    QTest::addColumn<bool>("save_ok");  // the Save dialog gives a name
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    // Nothing was typed, so the window closes without a question and the queued answer stays
    // unused.
    QTest::newRow("nominal: saved text closes at once") << false << 0 << false << false << true;
    QTest::newRow("nominal: Yes closes without saving") << true << int(Answer::Yes) << false << true << true;
    QTest::newRow("nominal: No saves, then closes") << true << int(Answer::No) << true << true << true;
    // No means "save first", so a Save that is given up must also give up the exit, or the text
    // would be lost.
    QTest::newRow("robustness: No, then Save cancelled, stays open")
        << true << int(Answer::No) << false << true << false;
  }
  void exit_asks_while_unsaved() {
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(bool, save_ok);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    if (edit) type_text(QStringLiteral("abc"));
    dialogs().confirm_answers.push_back(static_cast<Answer>(answer));
    dialogs().save_answers.push_back(save_ok ? std::optional<QString>(dir().file("exit.rtf")) : std::nullopt);
    QTest::mouseClick(child<QPushButton>("exit"), Qt::LeftButton);
    QCOMPARE(dialogs().confirms.size(), asked ? 1 : 0);
    if (asked) QCOMPARE(dialogs().confirms[0], QStringLiteral("Do you want to exit without saving?"));
    QCOMPARE(!form().isVisible(), closed);
    // A file appears exactly in the row where the user asked for a save and gave a name, so
    // answering Yes writes nothing.
    QCOMPARE(QFile::exists(dir().file("exit.rtf")), save_ok);
  }

  void closing_by_the_frame_asks_like_exit() {
    type_text(QStringLiteral("abc"));
    dialogs().confirm_answers.push_back(Answer::No);
    dialogs().save_answers.push_back(std::nullopt);
    // Closing by the window frame must not go round the question that the Exit button asks. The
    // first try, No with a cancelled Save, leaves the window open.
    form().close();
    QCOMPARE(dialogs().confirms, QStringList{"Do you want to exit without saving?"});
    QVERIFY(form().isVisible());
    // The refused close has changed nothing, so a second one asks again, and Yes now lets the
    // window go.
    dialogs().confirm_answers.push_back(Answer::Yes);
    form().close();
    QVERIFY(!form().isVisible());
  }

  void help_shows_the_fixed_summary() {
    QTest::mouseClick(child<QPushButton>("help"), Qt::LeftButton);
    QCOMPARE(dialogs().messages.size(), 1);
    const QString text = dialogs().messages[0];
    // The lines are separated by a carriage return alone. A line feed would be wrong in this text.
    QVERIFY(!text.contains(QLatin1Char('\n')));
    QStringList lines = text.split(QLatin1Char('\r'));
    // As the text ends with the separator, the split gives an empty last part. Taking it off
    // checks that ending and leaves just the real lines for the comparison.
    QCOMPARE(lines.takeLast(), QString());  // the last line ends with CR too
    const QStringList expected{"CONVERTER FEATURES:", "", "Placing Breathings", QString::fromUtf8("Placing \u042A"),
                               "Parallel placing: FITA , IGICSA , OMEGA , ZELO , TITLA", "N<-->I Replacing",
                               "Other special simbols writing", "Placing accents auto", "Placing iat auto",
                               "Placing accents manual", "Placing iat manual", "",
                               QString::fromUtf8("NOTE: \u042A is not presented in bases"), "",
                               // The version comes from the CMake project.
                               QStringLiteral("Version " RUBRIKON_PROJECT_VERSION)};
    QCOMPARE(lines, expected);
  }

  void commands_refuse_while_the_grabber_is_open() {
    // Shown directly and not through the GRABBER button: the main window counts as busy from the
    // fact that the grabber is visible.
    program().grabber().show();
    QVERIFY(form().busy());
    // Shown disabled while refused; Unicode preview stays available.
    for (const char* b : {"load", "save", "reroll", "exit", "start", "link_bases", "help", "sort_bases", "settings",
                          "korni", "grabber", "place_accents_and_iat"})
      QVERIFY2(!child<QPushButton>(b)->isEnabled(), b);
    // The preview is left out of the lock, so the text can still be looked at while the grabber is
    // open.
    QVERIFY(child<QPushButton>("unicode_preview")->isEnabled());
    // The editor still takes typing, and "Start" gets a text to work on, so its silence below
    // comes from the lock.
    type_text(QStringLiteral("abc"));
    QTest::mouseClick(child<QPushButton>("help"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("start"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("settings"), Qt::LeftButton);
    // Each of the three clicked commands would leave a trace of its own: a message, a running
    // chain or a visible panel.
    QVERIFY(dialogs().messages.isEmpty());
    QVERIFY(!form().chain().running());
    QVERIFY(!program().settings_panel().isVisible());
    program().grabber().close();
    // The waiter sorts the two bases once the window has gone; then all is free.
    QTRY_VERIFY(!form().busy());
    // Polled for each button, because the buttons may be enabled again a moment after the window
    // has stopped being busy.
    for (const char* b : {"load", "save", "reroll", "exit", "start", "help", "settings"})
      QTRY_VERIFY2(child<QPushButton>(b)->isEnabled(), b);
  }

  // "Start" loads the title bases of the usage chosen: the Bible's, missing
  // from this database, stop it before any stage with the file named; the
  // service books' are read again when they are chosen back.
  void start_reads_the_title_bases_of_the_usage_chosen() {
    // The service books' main base gets one line and is read by the reset, so the list starts with
    // one entry that must be gone when the other usage fails to load.
    dir().write("titbasen.txt", {"\u0431\u043e\u0433\u044a \u0431\u0433\u044a 2 Irmologion SimplexTitled"});
    QTest::mouseClick(child<QPushButton>("reroll"), Qt::LeftButton);
    QCOMPARE(form().title_list().entries.size(), std::size_t{1});
    SettingsPanel& panel = program().settings_panel();
    QTest::mouseClick(child<QPushButton>("settings"), Qt::LeftButton);
    auto* bible = panel.findChild<QRadioButton*>("usage_bible");
    QVERIFY(bible);
    // A radio button answers only to clicks on its circle or its text, not on the free space of
    // its widget. The click therefore goes 4 pixels from the left edge, at half the height.
    QTest::mouseClick(bible, Qt::LeftButton, {}, QPoint(4, bible->height() / 2));
    // The choice reaches the settings when the panel closes, so "Ok" has to come before "Start".
    QTest::mouseClick(panel.findChild<QPushButton*>("ok"), Qt::LeftButton);
    type_text(QStringLiteral("abc"));
    // Clears what was reported before, so that the single error counted below is the one from
    // "Start".
    dialogs().errors.clear();
    QTest::mouseClick(child<QPushButton>("start"), Qt::LeftButton);
    QCOMPARE(dialogs().errors.size(), 1);
    QVERIFY2(dialogs().errors[0].contains(QStringLiteral("File not found")), qPrintable(dialogs().errors[0]));
    QVERIFY2(dialogs().errors[0].contains(dir().file("titbible.txt")), qPrintable(dialogs().errors[0]));
    QVERIFY(!form().chain().running());
    // The entry of the service books is not kept when the Bible's bases cannot be read. Placing
    // titla by the wrong usage is thereby ruled out.
    QVERIFY(form().title_list().entries.empty());
    QCOMPARE(form().working_text().length(), 3);  // no stage ran

    // The Bible's pair, once there, is what a reset reads.
    dir().write("titbible.txt", {});
    dir().write("titbible2.txt", {"\u0437\u0430\u0447\u0430\u043b\u043e \u0437\u0430\u0447 3 Irmologion SimplexTitled",
                                  "\u0441\u0442\u0438\u0445 \u0441 1 Irmologion SimplexTitled"});
    dialogs().confirm_answers.push_back(Answer::Yes);  // the typed text may go
    QTest::mouseClick(child<QPushButton>("reroll"), Qt::LeftButton);
    QCOMPARE(form().title_list().entries.size(), std::size_t{2});
    // The two entries come from the second file, so the count of main entries, those of the first
    // file, is 0.
    QCOMPARE(form().title_list().main_count, std::size_t{0});
  }

  void settings_apply_when_the_panel_closes_data() {
    // Object names of radio buttons, separated by blanks and clicked in that order. An empty text
    // leaves the panel as it opened.
    QTest::addColumn<QString>("choose");   // the radio buttons clicked
    QTest::addColumn<QString>("closing");  // "ok", "hide" or "deactivate"
    QTest::addColumn<bool>("omikron");
    QTest::addColumn<bool>("iat_checking");
    QTest::addColumn<bool>("cache");
    QTest::addColumn<bool>("marks");     // typed stress marks place the accent
    QTest::addColumn<bool>("context");   // the context stage chooses forms
    QTest::addColumn<bool>("ask_once");  // the manual stages ask each word once
    QTest::addColumn<bool>("bible");     // the Bible's usage of the titla
    // Everything is on and the usage is that of the service books, so each later row differs from
    // this one just where its clicks say.
    QTest::newRow("nominal: defaults") << ""
                                       << "ok" << true << true << true << true << true << true << false;
    QTest::newRow("nominal: Omega by Ok") << "omega"
                                          << "ok" << false << true << true << true << true << true << false;
    QTest::newRow("nominal: Don't check on hide") << "dont_check_iat"
                                                  << "hide" << true << false << true << true << true << true << false;
    QTest::newRow("nominal: stress marks off by Ok") << "marks_off"
                                                     << "ok" << true << true << true << false << true << true << false;
    QTest::newRow("nominal: forms by context off on hide")
        << "context_off"
        << "hide" << true << true << true << true << false << true << false;
    QTest::newRow("nominal: ask each place by Ok") << "once_off"
                                                   << "ok" << true << true << true << true << true << false << false;
    QTest::newRow("nominal: the Bible's usage by Ok") << "usage_bible"
                                                      << "ok" << true << true << true << true << true << true << true;
    // The buttons of a pair exclude each other, and what is applied is the state at closing: the
    // last click wins.
    QTest::newRow("nominal: the Bible's usage and back on hide")
        << "usage_bible usage_service"
        << "hide" << true << true << true << true << true << true << false;
    // Changes all seven settings in one go, so a setting that is applied in place of another shows
    // up. It is also the row that closes the panel by going to another window.
    QTest::newRow("nominal: all changed, main window clicked")
        << "omega dont_check_iat cache_off marks_off context_off once_off usage_bible"
        << "deactivate" << false << false << false << false << false << false << true;
  }
  void settings_apply_when_the_panel_closes() {
    QFETCH(QString, choose);
    QFETCH(QString, closing);
    QFETCH(bool, omikron);
    QFETCH(bool, iat_checking);
    QFETCH(bool, cache);
    QFETCH(bool, marks);
    QFETCH(bool, context);
    QFETCH(bool, ask_once);
    QFETCH(bool, bible);
    SettingsPanel& panel = program().settings_panel();
    QTest::mouseClick(child<QPushButton>("settings"), Qt::LeftButton);
    QVERIFY(panel.isVisible());
    // Empty parts are skipped, so the row without clicks gives no names and not one empty name,
    // which would find no button.
    for (const QString& name : choose.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      auto* b = panel.findChild<QRadioButton*>(name);
      QVERIFY(b);
      // Aimed at the circle near the left edge, as the free space beside the text does not react
      // to clicks.
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    }
    // Nothing applies before the panel closes.
    QVERIFY(program().settings().omikron_placing);
    if (closing == QLatin1String("ok")) {
      QTest::mouseClick(panel.findChild<QPushButton*>("ok"), Qt::LeftButton);
    } else if (closing == QLatin1String("hide")) {
      panel.hide();
    } else {
      // The panel must be active first. Only then does activating the main window take that away
      // from it, which is what closes the panel.
      QTRY_VERIFY(panel.isActiveWindow());
      form().activateWindow();
      QTRY_VERIFY(!panel.isVisible());
    }
    QVERIFY(!panel.isVisible());
    // The seven settings are compared in each row, so a click that changes a setting it should not
    // touch fails as well.
    QCOMPARE(program().settings().omikron_placing.load(), omikron);
    QCOMPARE(program().settings().iat_checking.load(), iat_checking);
    QCOMPARE(program().settings().internal_cache.load(), cache);
    QCOMPARE(program().settings().stress_marks.load(), marks);
    QCOMPARE(program().settings().context_stage.load(), context);
    QCOMPARE(program().settings().ask_each_word_once.load(), ask_once);
    // The usage is an enumeration and not a switch, so it is turned into a yes or no to fit the
    // table's column.
    QCOMPARE(program().settings().title_usage.load() == TitleUsage::Bible, bible);
  }
};

// Supplies main() with a QApplication around the class. The moc output included after it is needed
// because the class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
