// The base grabber window: its controls, grabbing small documents into the
// record lists, "Add to base", the waiter that sorts the accent and iat bases
// once the window is hidden, the main window's commands held off meanwhile,
// learning by majority, and the sample cathisma against rubrikon-cli grab.

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "app_test_util.h"
#include "grabber_window.h"
#include "main_window.h"
#include "program.h"
#include "rubrikon/char_format.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/learning/learning.h"
#include "rubrikon/working_text.h"

using namespace rubrikon;
using namespace rubrikon::app;
using rubrikon::app::test::BaseDir;
using rubrikon::app::test::find_child;
using rubrikon::app::test::ProgramFixture;

namespace {

// One letter per character of a document: which face it is set in.
const char* face_of(char letter) {
  // The letters are case-sensitive: 'A' is the acute alone, 'a' the breathing joined with the
  // acute. A dot, a blank or a letter not listed falls to the plain face, so a row can pad its
  // unaccented places with dots.
  switch (letter) {
    case 'A':
      return "Irmologion Acute";
    case 'G':
      return "Irmologion Grave";
    case 'C':
      return "Irmologion Circumflex";
    case 'a':
      return "Irmologion BrthAcute";
    case 'B':
      return "Irmologion Breathing";
    default:
      return "Irmologion";
  }
}

// `utf8` as page bytes; `faces` has one letter per character (past its end:
// plain "Irmologion").
WorkingText make_text(const QString& utf8, const QString& faces = {}) {
  // Builds the document one character at a time so that neighbouring letters may differ in face.
  // The text is first turned into page 1251, where a character takes one byte, so byte i of the
  // text and letter i of `faces` belong together. For "вода" with ".A.." the second byte gets
  // "Irmologion Acute" and the other three plain "Irmologion".
  WorkingText t;
  const std::string bytes = cp1251::from_utf8(utf8.toStdString());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    CharFormat f;
    // The length is checked before at(), so a short or empty `faces` is valid and the rest of the
    // text counts as '.'.
    const char letter = i < static_cast<std::size_t>(faces.size()) ? faces.at(i).toLatin1() : '.';
    f.face = face_of(letter);
    t.append_bytes(bytes.substr(i, 1), t.formats().intern(f));
  }
  return t;
}

// Splitting an empty string would give a list of one empty string. An expected value of "" must
// mean no records, so it becomes an empty list here, and the callers put the empty first line of
// the memo in front themselves.
QStringList split_rows(const QString& s) { return s.isEmpty() ? QStringList{} : s.split(QLatin1Char('|')); }

}  // namespace

// Drives the real grabber window inside a program that the fixture starts for each test. Documents
// are written to the fixture's directory, their paths are queued as answers of the file dialog,
// and the two record lists, the base files and the errors shown are then compared. A slot whose
// name ends in _data fills the table for the slot of the same name without that ending.
class GrabberTest : public QObject, protected ProgramFixture {
  Q_OBJECT

 private:
  // Qt Test runs all the slots on one object, so this number keeps growing from test to test and
  // two documents do not share a name.
  int documents_ = 0;

  // Asked of the program at each use and not kept, because init() starts the program anew for each
  // test and a stored reference would outlive its window.
  GrabberWindow& grabber() { return program().grabber(); }
  void open_grabber() {
    // Opens the grabber by its button on the main window, so the main window's own handling of the
    // command runs too, including its refusal while it is busy. A failed check in a helper returns
    // from the helper only: the test is marked failed but its next lines still run.
    QTest::mouseClick(child<QPushButton>("grabber"), Qt::LeftButton);
    QVERIFY(grabber().isVisible());
  }
  // The left "Add to base" with one record, so that the waiter has work.
  void add_accent_record(const char* record) {
    // Replaces the whole list. The leading line end keeps the first line empty, which is how the
    // window itself holds its lists, and puts the record on the second line.
    find_child<QPlainTextEdit>(grabber(), "accent_list")
        ->setPlainText(QStringLiteral("\n") + QString::fromUtf8(record));
    // The press appends the record to the accent base under grab_dir(), so a test that counts the
    // lines of that base has to count this one too.
    QTest::mouseClick(find_child<QPushButton>(grabber(), "add_accents"), Qt::LeftButton);
  }
  // The suffix chooses the writer as well as the name: ".rtf" keeps the faces, while another
  // suffix gives plain text in page 1251, where the faces are lost. A plain document can therefore
  // yield iat records, which depend on letters, but no accent records.
  QString write_document(const WorkingText& text, const char* suffix = ".rtf") {
    const QString path = dir().file(QStringLiteral("doc%1%2").arg(++documents_).arg(suffix));
    if (QString::fromUtf8(suffix) == QLatin1String(".rtf"))
      save_rtf(path.toStdString(), text);
    else
      save_plain_text(path.toStdString(), text, TextEncoding::Cp1251);
    return path;
  }
  // "Grab from.." on `path`, waiting for the scan to end.
  void grab_file(const QString& path) {
    // The answer must be queued before the command is given, since the command asks for the file
    // at once and takes what waits in the queue.
    dialogs().open_answers.push_back(path);
    // Connected before the scan starts, so that its end cannot slip by between the command and the
    // wait.
    QSignalSpy done(&grabber(), &GrabberWindow::grabDone);
    grabber().on_grab_from_clicked();
    // wait() runs the event loop until grabDone comes, which also lets the window take in the
    // results. Without a signal it gives up after 60 seconds and the check fails. A command that
    // starts no scan must not go through this helper, as it would wait out the full minute.
    QVERIFY(done.wait(60000));
  }
  void grab(const QString& text, const QString& faces = {}) { grab_file(write_document(make_text(text, faces))); }
  // Reads from the fixture's directory even after a test has pointed the main window at another
  // one. Tests with a second BaseDir read that one through its own lines().
  QStringList base_lines(const QString& name) { return dir().lines(name); }

 private slots:
  // Qt Test calls this before each row of a table as well, so a row begins with a fresh program
  // and does not see the lists, boxes or bases another row left behind.
  void init() { QVERIFY(start()); }
  // Runs after a failed test too, so a failure does not leave a program behind for the next test.
  void cleanup() { stop(); }

  void controls_have_their_captions_and_places_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");  // labels: only the top left counts
    struct Row {
      const char* name;
      const char* caption;
      QRect place;
    };
    // Neighbouring controls share a one-pixel edge: the accent list starts at 192 and is 113 high,
    // so it ends at 305, while its button starts at 304. Moving one of them means adjusting the
    // other's row. A width of 0 marks a label whose size depends on the font.
    const Row rows[] = {
        {"grabbed_text_label", "Grabbed text:", {24, 8, 0, 0}},
        {"grabbed_text", "", {16, 24, 361, 129}},
        {"grab_from", "Grab from..", {376, 24, 73, 281}},
        {"grabbed_records_label", "Grabbed records:", {144, 160, 0, 0}},
        {"accent_list_label", "To accent base", {32, 176, 0, 0}},
        {"iat_list_label", "To iat base", {232, 176, 0, 0}},
        {"accent_list", "", {16, 192, 177, 113}},
        {"iat_list", "", {208, 192, 169, 113}},
        {"add_accents", "Add to base", {16, 304, 177, 25}},
        {"add_iats", "Add to base", {208, 304, 169, 25}},
        {"grab_progress_label", "Grab progress", {16, 352, 0, 0}},
        {"grab_progress", "", {88, 352, 241, 16}},
        {"grab_counter", "", {336, 352, 0, 0}},
        {"none_accents", "'none' type of accents grabbing", {88, 384, 241, 17}},
        {"status_bar", "", {0, 420, 453, 19}},
    };
    for (const Row& r : rows)
      QTest::newRow(r.name) << QString::fromUtf8(r.name) << QString::fromUtf8(r.caption) << r.place;
  }
  void controls_have_their_captions_and_places() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    // Looked up as a plain QWidget because the table mixes labels, buttons, memos and bars. The
    // casts below then pick the check that fits.
    QWidget* w = grabber().findChild<QWidget*>(name);
    QVERIFY(w);
    // The cast gives null for a widget of another kind, so for memos and bars the caption column
    // is not compared. The counter is a label, and its empty caption is checked.
    if (auto* l = qobject_cast<QLabel*>(w)) QCOMPARE(l->text(), caption);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) QCOMPARE(b->text(), caption);
    // Labels size themselves to their text and font, which differ between systems, so a row such
    // as {24, 8, 0, 0} fixes the position alone.
    if (place.width() == 0) {
      QCOMPARE(w->pos(), place.topLeft());
    } else {
      QCOMPARE(w->geometry(), place);
    }
  }

  void window_starts_closed_with_empty_lists() {
    QCOMPARE(grabber().windowTitle(), QStringLiteral("TARVELN BASE GRABBER"));
    QVERIFY(!grabber().isVisible());
    // An empty list still has its one empty first line. Each comparison of a list in these tests
    // therefore begins with an empty string, and a size is the number of records plus one.
    QCOMPARE(grabber().accent_list(), QStringList{QString()});
    QCOMPARE(grabber().iat_list(), QStringList{QString()});
    QVERIFY(!find_child<QCheckBox>(grabber(), "none_accents")->isChecked());
    QVERIFY(!find_child<QCheckBox>(grabber(), "learn_by_majority")->isChecked());
    QVERIFY(!grabber().grabber_busy());
    // Before the first opening there is no waiter at work. If there were, the main window would
    // refuse its commands from the start.
    QVERIFY(!grabber().waiter_busy());
  }

  void learn_box_overlaps_no_control() {
    auto* box = find_child<QCheckBox>(grabber(), "learn_by_majority");
    QCOMPARE(box->text(), QStringLiteral("Learn by majority"));
    // The box must also lie inside the window, or it could pass the overlap test below by being
    // out of sight.
    QVERIFY(QRect(QPoint(0, 0), grabber().size()).contains(box->geometry()));
    // Direct children only: geometry() is relative to the parent, so the rectangles of widgets
    // nested deeper, such as the viewport of a memo, could not be compared with the box.
    for (QWidget* w : grabber().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Widgets without an object name are passed over, so a new control is covered here once it
      // is given a name.
      if (w == box || w->objectName().isEmpty()) continue;
      QVERIFY2(!w->geometry().intersects(box->geometry()), qPrintable(w->objectName()));
    }
  }

  void grabber_opens_with_the_base_dir_and_closes_by_any_way() {
    open_grabber();
    // Two states are followed here. grabber_busy() goes with the window being shown and ends as
    // soon as it is hidden; waiter_busy() may last longer, until the waiter's end has been handled
    // by the event loop.
    QVERIFY(grabber().grabber_busy());
    QCOMPARE(grabber().grab_dir(), form().base_dir());
    grabber().close();
    QVERIFY(!grabber().grabber_busy());
    // Needed before the window can be opened again, because the main window refuses its GRABBER
    // button while the waiter is at work.
    QTRY_VERIFY(!grabber().waiter_busy());
    open_grabber();
    QVERIFY(grabber().grabber_busy());
    // hide() must free the grabber just as close() does, since the state hangs on the window's
    // visibility and not on the way it was closed.
    grabber().hide();
    QVERIFY(!grabber().grabber_busy());
  }

  void documents_give_their_records_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("faces");
    QTest::addColumn<bool>("none");
    QTest::addColumn<bool>("plain");      // saved as plain text instead of RTF
    QTest::addColumn<QString>("accent");  // expected records, '|' between them
    QTest::addColumn<QString>("iat");
    // The face letters line up with the text: ".A.." sets the second letter of "вода" in the acute
    // face, which gives the record "вода 2 acute".
    QTest::newRow("acute on the second letter") << "вода"
                                                << ".A.." << false << false << "вода 2 acute"
                                                << "";
    // The blank between the words takes a place in `faces` too. The G stands over the fourth
    // letter of "всея" and the C over the third of "градъ". The final hard sign is cut from the
    // recorded word, and since it comes last the position 3 stays right.
    QTest::newRow("grave, circumflex, a final hard sign left out")
        << "всея градъ"
        << "...G ..C.." << false << false << "всея 4 grave|град 3 circumflex"
        << "";
    // The iat is typed as э. "вэдэти" has it at 2 and 4, and only the last place, 4, is recorded,
    // though both letters become е. In "ВЭРА" the replacement is a small е among capitals, hence
    // "ВеРА 2".
    QTest::newRow("iat letters become е, the last one counts") << "свэтъ вэдэти ВЭРА"
                                                               << "" << false << false << ""
                                                               << "свет 3|ведети 4|ВеРА 2";
    // One word feeds both lists, and the accent record carries the word with its iat already
    // replaced: "вера 2 acute", not "вэра 2 acute".
    QTest::newRow("a word gives both records") << "вэра"
                                               << ".A.." << false << false << "вера 2 acute"
                                               << "вера 2";
    // With the box on, a word without an accent is recorded as "1 none" from four letters up:
    // "есть" is, "дом" with three is not. The ten face letters put the 'a' on the first letter of
    // "агнецъ", whose face of breathing and acute keeps it out of the none records and gives no
    // acute record either.
    QTest::newRow("none: four letters recorded, three not, combined face not")
        << "есть дом агнецъ"
        << ".........a" << true << false << "есть 1 none"
        << "";
    QTest::newRow("none box off: no none record") << "есть"
                                                  << "" << false << false << ""
                                                  << "";
    // Blanks and marks after the last word must neither join it nor produce an empty record at the
    // end of the text.
    QTest::newRow("text ending in blanks and punctuation") << "вода,  !  "
                                                           << ".A........" << false << false << "вода 2 acute"
                                                           << "";
    // Saved without faces, so "вода" gives nothing, while the iat in "свэтъ" is still found by its
    // letter.
    QTest::newRow("a plain-text document") << "свэтъ вода"
                                           << "" << false << true << ""
                                           << "свет 3";
    // The none box is on here so that an empty word would show up as a record if one were made.
    // The scan of nothing must also end with grabDone, or grab_file() would time out.
    QTest::newRow("an empty document") << ""
                                       << "" << true << false << ""
                                       << "";
  }
  void documents_give_their_records() {
    QFETCH(QString, text);
    QFETCH(QString, faces);
    QFETCH(bool, none);
    QFETCH(bool, plain);
    QFETCH(QString, accent);
    QFETCH(QString, iat);
    open_grabber();
    // Set before the document is grabbed, so that the scan runs under the row's setting.
    find_child<QCheckBox>(grabber(), "none_accents")->setChecked(none);
    grab_file(write_document(make_text(text, faces), plain ? ".txt" : ".rtf"));
    // The empty string stands for the first line, which stays in place when records are added. A
    // row that expects no records thus compares with a list of one empty line.
    QCOMPARE(grabber().accent_list(), QStringList{QString()} + split_rows(accent));
    QCOMPARE(grabber().iat_list(), QStringList{QString()} + split_rows(iat));
    QCOMPARE(grabber().status_text(0), QStringLiteral("ready"));
    QCOMPARE(grabber().status_text(1), QStringLiteral("Waiting instructions"));
    QCOMPARE(find_child<QLabel>(grabber(), "grab_counter")->text(), QString());
    // The bar rests at 1 after a scan, for the empty document as well.
    QCOMPARE(find_child<QProgressBar>(grabber(), "grab_progress")->value(), 1);
    QVERIFY(dialogs().errors.isEmpty());
    // The grabbed text is shown.
    QCOMPARE(find_child<QTextEdit>(grabber(), "grabbed_text")->toPlainText(), text);
  }

  void records_accumulate_and_a_second_grab_waits() {
    open_grabber();
    // Puts one record in each list first, so that the counts below show whether the second scan
    // adds to the lists or replaces them.
    grab(QStringLiteral("вода свэтъ"), QStringLiteral(".A.."));
    // A long document, so that the scan is surely at work when the second
    // "Grab from.." comes.
    QString text;
    QString faces;
    // Text and faces grow by six characters a turn, blank included, so the third letter of each
    // "слово" stays in the acute face throughout.
    for (int i = 0; i < 20000; ++i) {
      text += QStringLiteral("слово ");
      faces += QStringLiteral("..A...");
    }
    dialogs().open_answers.push_back(write_document(make_text(text, faces)));
    // An answer for the refused command. If that command did open a dialog, it would take this
    // document and the counts of dialogs and records below would differ.
    dialogs().open_answers.push_back(write_document(make_text(QStringLiteral("дом"), QStringLiteral(".A."))));
    QSignalSpy done(&grabber(), &GrabberWindow::grabDone);
    grabber().on_grab_from_clicked();
    // Guards the test itself: had the scan ended already, the refusals that follow would prove
    // nothing.
    QVERIFY(grabber().scanning());
    grabber().on_grab_from_clicked();    // refused: no dialog, the scan goes on alone
    grabber().on_add_accents_clicked();  // refused too: the list is about to change
    // Two dialogs: one for the first short document and one for the long one. The refused command
    // opened none.
    QCOMPARE(dialogs().open_titles.size(), 2);
    QVERIFY(done.wait(60000));
    QCOMPARE(done.size(), 1);
    const QStringList accent = grabber().accent_list();
    // One empty line, one record from the first document and 20000 from the long one. Equal
    // records are kept as often as they occur; the lists do not merge them.
    QCOMPARE(accent.size(), 1 + 1 + 20000);
    QCOMPARE(accent.at(1), QStringLiteral("вода 2 acute"));
    QCOMPARE(accent.count(QStringLiteral("слово 3 acute")), 20000);
    QCOMPARE(grabber().iat_list(), (QStringList{QString(), QStringLiteral("свет 3")}));
    // The refused "Add to base" left the accent base empty, although the list already held a
    // record.
    QCOMPARE(base_lines("udbasen.txt"), QStringList{});
    // The window and its lists keep their content between openings.
    grabber().close();
    QTRY_VERIFY(!grabber().waiter_busy());
    open_grabber();
    QCOMPARE(grabber().accent_list().size(), 1 + 1 + 20000);
  }

  void grab_errors_are_shown_and_the_window_stays_data() {
    QTest::addColumn<QString>("answer");  // "cancel", "missing" or "directory"
    QTest::addColumn<bool>("error");
    QTest::newRow("dialog cancelled") << "cancel" << false;
    // A name that leads to no file is treated like a cancelled dialog, without a message. A
    // directory, which does exist, is reported with its name.
    QTest::newRow("no such file") << "missing" << false;
    QTest::newRow("robustness: a directory") << "directory" << true;
  }
  void grab_errors_are_shown_and_the_window_stays() {
    QFETCH(QString, answer);
    QFETCH(bool, error);
    open_grabber();
    grab(QStringLiteral("вода"), QStringLiteral(".A.."));
    if (answer == QLatin1String("cancel")) dialogs().open_answers.push_back(std::nullopt);
    if (answer == QLatin1String("missing")) dialogs().open_answers.push_back(dir().file("nothing.rtf"));
    if (answer == QLatin1String("directory")) {
      // The directory is given the ending of a document, so that the name gives no hint and the
      // failure comes from trying to read it.
      QDir(dir().path()).mkdir(QStringLiteral("sub.rtf"));
      dialogs().open_answers.push_back(dir().file("sub.rtf"));
    }
    // Called directly and not through grab_file(), because in these rows no scan starts and no
    // grabDone would come.
    grabber().on_grab_from_clicked();
    QVERIFY(!grabber().scanning());
    QCOMPARE(dialogs().errors.size(), error ? 1 : 0);
    if (error)
      QVERIFY2(dialogs().errors.first().contains(QStringLiteral("sub.rtf")), qPrintable(dialogs().errors.first()));
    QVERIFY(grabber().isVisible());
    // The record from the earlier grab survives, so a failed or cancelled choice costs the user
    // nothing already collected.
    QCOMPARE(grabber().accent_list(), (QStringList{QString(), QStringLiteral("вода 2 acute")}));
  }

  void add_to_base_writes_the_list_data() {
    QTest::addColumn<QString>("list");     // the list as the user leaves it, '|' between lines
    QTest::addColumn<QString>("written");  // the base's lines after the press
    QTest::addColumn<QString>("report");   // the status bar after it: lines written, of them known before
    // The empty first line is too short to be written and is not counted, so the report says 2 for
    // the two records.
    QTest::newRow("nominal: records after the empty first line") << "|вода 2 acute|свет 3"
                                                                 << "old line|вода 2 acute|свет 3"
                                                                 << "2, 0";
    // The limit counts characters, blanks included: "абв" and "в 1" have three and are skipped, as
    // are the empty line and "ab".
    QTest::newRow("lines of fewer than 4 characters skipped") << "|абв||в 1|вода 2 acute|ab"
                                                              << "old line|вода 2 acute"
                                                              << "1, 0";
    QTest::newRow("only short lines: nothing written") << "|абв|x|"
                                                       << "old line"
                                                       << "0, 0";
    // The first line is normally empty but is handled like the others, so what the user types
    // there reaches the base.
    QTest::newRow("a record the user put on the first line is not lost") << "вода 2 acute|дом 1"
                                                                         << "old line|вода 2 acute|дом 1"
                                                                         << "2, 0";
    // Neither blanks at the ends nor letter case are changed on the way into the base.
    QTest::newRow("lines written as the user edited them") << "|  вода 2 Acute  "
                                                           << "old line|  вода 2 Acute  "
                                                           << "1, 0";
    // Adding does not look for duplicates to drop them, it only counts them: "old line" is in the
    // base already, so two lines are written and one is reported as known. Duplicates go later,
    // when the waiter sorts.
    QTest::newRow("a line the base holds already is written again and counted") << "|old line|дом 1"
                                                                                << "old line|old line|дом 1"
                                                                                << "2, 1";
  }
  void add_to_base_writes_the_list() {
    QFETCH(QString, list);
    QFETCH(QString, written);
    QFETCH(QString, report);
    const QStringList counts = report.split(QStringLiteral(", "));
    struct Side {
      const char* button;
      const char* memo;
      const char* base;
      const char* other;
      const char* activity;
    };
    // The same rows go through both buttons. The window does not check that a line has the form of
    // a record for its base, which is why one table serves for the two.
    const Side sides[] = {
        {"add_accents", "accent_list", "udbasen.txt", "iatbasen.txt", "Adding data to the Accent base"},
        {"add_iats", "iat_list", "iatbasen.txt", "udbasen.txt", "Adding data to the Iat base"},
    };
    for (const Side& side : sides) {
      // Both files are set again for each side, as the first pass changes one of them. The base
      // that is not addressed starts empty, so a line written to it by mistake would show.
      dir().write(side.base, {"old line"});
      dir().write(side.other, {});
      open_grabber();
      find_child<QPlainTextEdit>(grabber(), side.memo)
          ->setPlainText(list.split(QLatin1Char('|')).join(QLatin1Char('\n')));
      QTest::mouseClick(find_child<QPushButton>(grabber(), side.button), Qt::LeftButton);
      // Compared while the window is still open. Once it is hidden the waiter sorts the bases and
      // removes duplicates, and the row with "old line" twice would no longer match.
      QCOMPARE(base_lines(side.base), written.split(QLatin1Char('|')));
      QCOMPARE(base_lines(side.other), QStringList{});
      QCOMPARE(grabber().status_text(0), QStringLiteral("ready"));
      QCOMPARE(
          grabber().status_text(1),
          QStringLiteral("Lines added: %1 (of them already in the base: %2)").arg(counts.value(0), counts.value(1)));
      QVERIFY(dialogs().errors.isEmpty());
      // The next turn of the loop opens the grabber again, and the main window refuses that until
      // the waiter has finished.
      grabber().hide();
      QTRY_VERIFY(!grabber().waiter_busy());
    }
  }

  void add_to_base_writes_under_grab_dir_and_twice_appends_twice() {
    open_grabber();
    grab(QStringLiteral("вода"), QStringLiteral(".A.."));
    BaseDir other;  // becomes the current directory; the grabber keeps its own
    // Making the second BaseDir moved the current directory, so it is set back here. The
    // difference between the two folders then comes from the database box alone.
    QDir::setCurrent(dir().path());
    form().findChild<QLineEdit*>(QStringLiteral("database_dir"))->setText(other.path());
    // Stands for leaving the box, so that base_dir() changes without a change of focus in the
    // test.
    form().on_database_dir_left();
    // Without this difference the test could not tell which of the two directories the records go
    // to.
    QVERIFY(form().base_dir() != grabber().grab_dir());
    grabber().on_add_accents_clicked();
    grabber().on_add_accents_clicked();
    // The list is not emptied by a press, so a second press appends the same record again.
    QCOMPARE(base_lines("udbasen.txt"), (QStringList{"вода 2 acute", "вода 2 acute"}));
    QCOMPARE(other.lines("udbasen.txt"), QStringList{});
  }

  void add_to_base_without_the_base_reports_the_file() {
    open_grabber();
    // An acute on the iat itself fills both lists from one word, so that both buttons have
    // something to write below.
    grab(QStringLiteral("вэра"), QStringLiteral(".A.."));
    QVERIFY(QFile::remove(dir().file("udbasen.txt")));
    grabber().on_add_accents_clicked();
    QCOMPARE(dialogs().errors.size(), 1);
    QVERIFY2(dialogs().errors.first().contains(dir().file("udbasen.txt")), qPrintable(dialogs().errors.first()));
    // Adding opens an existing base and does not create one, so a wrong directory is reported and
    // does not get a new base with a single record.
    QVERIFY(!QFile::exists(dir().file("udbasen.txt")));
    // The status bar keeps telling what failed; the window stays.
    QCOMPARE(grabber().status_text(0), QStringLiteral("working"));
    QCOMPARE(grabber().status_text(1), QStringLiteral("Adding data to the Accent base"));
    QVERIFY(grabber().isVisible());
    // The other base is still there to be written.
    grabber().on_add_iats_clicked();
    // The failure on the accent side does not block the iat side, and the error count below shows
    // that the second press succeeded without a message.
    QCOMPARE(base_lines("iatbasen.txt"), QStringList{"вера 2"});
    QCOMPARE(dialogs().errors.size(), 1);
  }

  void waiter_sorts_the_two_bases_of_base_dir_after_hide() {
    // "ВОДА 2 acute" differs from its neighbour by letter case alone and counts as a duplicate.
    // The four lines hold two different records, and of the equal ones the first spelling is the
    // one kept.
    const std::vector<std::string> dups{"вода 2 acute", "ВОДА 2 acute", "свет 3", "вода 2 acute"};
    for (const char* name : {"udbasen.txt", "iatbasen.txt", "sbasen.txt"}) dir().write(name, dups);
    open_grabber();
    // The window is open: the waiter sleeps, whatever time passes.
    QTest::qWait(200);
    // The waiter counts as busy from the opening of the window, although it does nothing to the
    // files until the window goes. The four lines are still there after 200 ms of handled events.
    QVERIFY(grabber().waiter_busy());
    QCOMPARE(base_lines("udbasen.txt").size(), 4);
    QCOMPARE(form().status_text(0), QStringLiteral("Ready"));
    // The waiter sorts only when something was added during the opening. This fifth line gives it
    // a reason, and as it repeats "свет 3" it disappears again in the sorting.
    add_accent_record("свет 3");

    grabber().close();
    QTRY_VERIFY(!grabber().waiter_busy());
    // Each kept line exactly as written.
    for (const char* name : {"udbasen.txt", "iatbasen.txt"})
      QCOMPARE(base_lines(name), (QStringList{"вода 2 acute", "свет 3"}));
    QCOMPARE(base_lines("sbasen.txt").size(), 4);  // only the two bases
    // The waiter leaves "ready" in small letters, where start-up wrote "Ready", so this text also
    // shows that its end was reported to the main window.
    QCOMPARE(form().status_text(0), QStringLiteral("ready"));
    QCOMPARE(form().status_text(1), QStringLiteral("Waiting Instruction"));
    QVERIFY(dialogs().errors.isEmpty());
  }

  void waiter_sorts_base_dir_of_the_moment_the_window_closes() {
    // Two equal lines make the sorting visible by count: a sorted base has one line left, an
    // untouched one keeps them.
    const std::vector<std::string> dups{"вода 2 acute", "вода 2 acute"};
    dir().write("udbasen.txt", dups);
    open_grabber();
    BaseDir other;
    other.write("udbasen.txt", dups);
    other.write("iatbasen.txt", dups);
    form().findChild<QLineEdit*>(QStringLiteral("database_dir"))->setText(other.path());
    form().on_database_dir_left();
    // Grabber and waiter use different directories here. The record goes to the directory held
    // since the opening, while the waiter takes base_dir() as it stands when the window closes.
    add_accent_record("вода 2 acute");  // into grab_dir, the first directory
    grabber().close();
    QTRY_VERIFY(!grabber().waiter_busy());
    QCOMPARE(other.lines("udbasen.txt").size(), 1);
    QCOMPARE(other.lines("iatbasen.txt").size(), 1);
    // The two lines of the start and the added one, all equal and still three, so the waiter did
    // not touch this directory.
    QCOMPARE(base_lines("udbasen.txt").size(), 3);
    QVERIFY(dialogs().errors.isEmpty());
  }

  // Closing the window after adding nothing leaves every base byte for byte
  // as it was, whatever its letter case or duplicates.
  void closing_without_adding_writes_nothing() {
    // The first two lines differ in case only, so a sorting would merge them and change the file.
    // That makes an unwanted run of the waiter visible.
    const std::vector<std::string> lines{"Вода 2 Acute", "вода 2 acute", "Irmologion SimplexTitled"};
    for (const char* name : {"udbasen.txt", "iatbasen.txt"}) dir().write(name, lines);
    QFile f(dir().file("udbasen.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // The time is kept beside the bytes because a file rewritten with the same content would pass
    // the comparison of bytes. It is read again through a new QFileInfo, since such an object may
    // hold on to what it read before.
    const QDateTime stamp = QFileInfo(f).lastModified();
    open_grabber();
    grab(QStringLiteral("вода"), QStringLiteral(".A.."));  // records listed, not added
    grabber().close();
    QTRY_VERIFY(!grabber().waiter_busy());
    // The file was closed after the first reading, so opening it again starts at its beginning and
    // readAll() gives the whole content.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(QFileInfo(f).lastModified(), stamp);
    QCOMPARE(base_lines("iatbasen.txt"), QStringList({"Вода 2 Acute", "вода 2 acute", "Irmologion SimplexTitled"}));
    QVERIFY(dialogs().errors.isEmpty());
  }

  void waiter_failure_is_shown_and_not_fatal() {
    // The base is taken away before the window opens. The added accent record makes the waiter
    // run, and it then fails on the iat base, although nothing was added to that one.
    QVERIFY(QFile::remove(dir().file("iatbasen.txt")));
    open_grabber();
    add_accent_record("вода 2 acute");
    grabber().close();
    QTRY_VERIFY(!grabber().waiter_busy());
    QCOMPARE(dialogs().errors.size(), 1);
    QVERIFY2(dialogs().errors.first().contains(QStringLiteral("iatbasen.txt")), qPrintable(dialogs().errors.first()));
    // The program goes on: the grabber opens again and its waiter sorts.
    dir().write("iatbasen.txt", {"свет 3", "свет 3"});
    open_grabber();
    add_accent_record("вода 2 acute");
    grabber().close();
    QTRY_VERIFY(!grabber().waiter_busy());
    // Only an accent record was added in this second round, yet the iat base is sorted as well:
    // one addition on either side is enough for the waiter to work on both.
    QCOMPARE(base_lines("iatbasen.txt"), QStringList{"свет 3"});
  }

  void main_window_commands_wait_for_the_grabber_and_the_waiter_data() {
    QTest::addColumn<QString>("phase");  // "open": the window shown; "sorting": hidden, the waiter at work
    QTest::newRow("grabber open") << "open";
    QTest::newRow("waiter sorting") << "sorting";
  }
  void main_window_commands_wait_for_the_grabber_and_the_waiter() {
    QFETCH(QString, phase);
    // Gives "Start" and "Place accents and iat" a text to work on, so that they do nothing because
    // the window is busy and not because the editor is empty.
    form().editor().setPlainText(QStringLiteral("вода"));
    open_grabber();
    if (phase == QLatin1String("sorting")) {
      // Hidden, and no event has been handled since: the waiter's end has
      // not reached the window yet, whatever the thread has done meanwhile.
      grabber().hide();
      QVERIFY(!grabber().grabber_busy());
      // Holds because no event loop has run since hide(). A wait or a QTRY check placed before
      // this line would let the waiter's end arrive and spoil the phase.
      QVERIFY(grabber().waiter_busy());
    }
    QVERIFY(form().busy());
    // The commands are called directly. Their buttons are disabled while the window is busy, so
    // mouse clicks would not reach the refusal in the commands themselves.
    form().on_help_clicked();                   // Help
    form().on_start_clicked();                  // Start
    form().on_place_accents_and_iat_clicked();  // Place accents and iat
    form().on_exit_clicked();                   // Exit
    form().on_grabber_clicked();                // GRABBER again
    QVERIFY(dialogs().messages.isEmpty());
    QVERIFY(!form().chain().running());
    QVERIFY(form().isVisible());
    // In the sorting phase the grabber must stay hidden although GRABBER was pressed again; in the
    // open phase it must stay shown although Exit was.
    QCOMPARE(grabber().isVisible(), phase == QLatin1String("open"));
    // Ends the open phase. In the sorting phase the window is hidden already, and this changes
    // nothing.
    grabber().hide();
    QTRY_VERIFY(!grabber().waiter_busy());
    QVERIFY(!form().busy());
    form().on_help_clicked();
    // One message, from the Help asked for just now. The refused one was dropped and not saved up
    // for later.
    QCOMPARE(dialogs().messages.size(), 1);
  }

  void learning_by_majority_fills_the_lists_and_writes_the_learnt_lines() {
    open_grabber();
    find_child<QCheckBox>(grabber(), "learn_by_majority")->setChecked(true);
    // вода twice with the acute on о, once with the grave on а: the majority wins.
    grab(QStringLiteral("вода вода вода свэтъ"), QStringLiteral(".A.. .A.. ...G"));
    QCOMPARE(dialogs().messages.size(), 1);
    const QString message = dialogs().messages.first();
    // The lines of the message end in a carriage return, as in the help text.
    QVERIFY2(message.startsWith(QStringLiteral("LEARNT BY MAJORITY:\r")), qPrintable(message));

    // The lists hold what the learning proposes, as the core gives it.
    const WorkingText doc = make_text(QStringLiteral("вода вода вода свэтъ"), QStringLiteral(".A.. .A.. ...G"));
    // The expected lines come from the same core function, run on an equal text against the same
    // bases. This must happen before "Add to base" below, since the answer depends on what the
    // bases hold.
    const learning::Learnt expected = learning::learn({&doc}, Database(form().base_dir()));
    // Turns the lines of the core from page 1251 into what the memo shows, with the empty first
    // line in front. Where a file is compared instead, mid(1) takes that line off again.
    auto lines = [](const std::vector<std::string>& v) {
      QStringList out{QString()};
      for (const auto& l : v) out << QString::fromStdString(cp1251::to_utf8(l));
      return out;
    };
    QCOMPARE(grabber().accent_list(), lines(expected.bases[0]));
    QCOMPARE(grabber().iat_list(), lines(expected.bases[1]));
    // A fixed value beside the computed ones, so the test does not rest on the core alone. Learnt
    // lines write "Acute" with a capital, unlike the plain records with "acute".
    QVERIFY(grabber().accent_list().contains(QStringLiteral("вода 2 Acute")));
    // The message has a row for each learnt base, with its path and the number of its lines. Only
    // the first two bases have a list in the window.
    for (std::size_t b = 0; b < learning::kLearntBases.size(); ++b) {
      const QString row = QString::fromStdString(form().base_dir() + std::string(learning::kLearntBases[b])) +
                          QStringLiteral(" %1 lines to add\r").arg(expected.bases[b].size());
      QVERIFY2(message.contains(row), qPrintable(row));
    }
    // Nothing is written before "Add to base".
    QCOMPARE(base_lines("udbasen.txt"), QStringList{});
    QCOMPARE(base_lines("iatbasen.txt"), QStringList{});

    grabber().on_add_accents_clicked();
    grabber().on_add_iats_clicked();
    QCOMPARE(base_lines("udbasen.txt"), lines(expected.bases[0]).mid(1));
    QCOMPARE(base_lines("iatbasen.txt"), lines(expected.bases[1]).mid(1));
    // The bases from the third on have no list of their own. After both buttons have been pressed
    // their learnt lines must be in the files as well.
    for (std::size_t b = 2; b < learning::kLearntBases.size(); ++b)
      QCOMPARE(base_lines(QString::fromUtf8(learning::kLearntBases[b].data(),
                                            static_cast<qsizetype>(learning::kLearntBases[b].size()))),
               lines(expected.bases[b]).mid(1));
    QVERIFY(dialogs().errors.isEmpty());
  }

  void learning_takes_the_majority_over_every_document_grabbed() {
    open_grabber();
    find_child<QCheckBox>(grabber(), "learn_by_majority")->setChecked(true);
    // The first document counts two for the acute on the second letter. The next one adds a single
    // grave on the fourth, so the acute leads by 2 to 1.
    grab(QStringLiteral("вода вода"), QStringLiteral(".A.. .A.."));
    QVERIFY(grabber().accent_list().contains(QStringLiteral("вода 2 Acute")));
    // Alone this document would teach the grave; with the first, the acute
    // keeps its majority.
    grab(QStringLiteral("вода"), QStringLiteral("...G"));
    QVERIFY2(grabber().accent_list().contains(QStringLiteral("вода 2 Acute")),
             qPrintable(grabber().accent_list().join(QLatin1Char('|'))));
    QVERIFY(!grabber().accent_list().contains(QStringLiteral("вода 4 Grave")));
    // Learning runs again after each document and reports each time.
    QCOMPARE(dialogs().messages.size(), 2);
  }

  void learning_failure_keeps_the_records() {
    // Learning reads every base the conversion reads; without the title
    // base it fails, and the grabber's records are shown all the same.
    QVERIFY(QFile::remove(dir().file("titbasen.txt")));
    open_grabber();
    find_child<QCheckBox>(grabber(), "learn_by_majority")->setChecked(true);
    grab(QStringLiteral("вода"), QStringLiteral(".A.."));
    QCOMPARE(dialogs().errors.size(), 1);
    QVERIFY2(dialogs().errors.first().contains(QStringLiteral("titbasen.txt")), qPrintable(dialogs().errors.first()));
    // "acute" in small letters shows that this is the plain record of the scan and not a learnt
    // line, which would read "Acute".
    QCOMPARE(grabber().accent_list(), (QStringList{QString(), QStringLiteral("вода 2 acute")}));
    QCOMPARE(grabber().status_text(0), QStringLiteral("ready"));
  }

  void cathisma_gives_the_records_of_the_command_line_data() {
    QTest::addColumn<bool>("none");
    QTest::newRow("none box off") << false;
    QTest::newRow("none box on") << true;
  }
  void cathisma_gives_the_records_of_the_command_line() {
    QFETCH(bool, none);
    const QString doc = QStringLiteral(RUBRIKON_CORPUS_DIR "/cathisma1.rtf");
    if (!QFileInfo::exists(doc)) QSKIP("corpus not found: " RUBRIKON_CORPUS_DIR "/cathisma1.rtf");
    // Found relative to the test program and not to the current directory, which the fixture
    // changes.
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../../cli/rubrikon-cli");
    if (!QFileInfo(cli).isExecutable()) QSKIP("rubrikon-cli not built beside the tests");
#if defined(__SANITIZE_THREAD__)
    QSKIP("ThreadSanitizer does not let a threaded process start rubrikon-cli");
#endif
    QProcess p;
    p.start(cli, none ? QStringList{"grab", doc, "--none"} : QStringList{"grab", doc});
    // Also false when the program could not be started, so the exit code is looked at only after a
    // real run.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // The output ends with a line end, so the split leaves an empty last element. It is removed
    // below, or it would count as an iat record.
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!out.isEmpty() && out.constLast().isEmpty()) out.removeLast();
    // A line "--" separates the accent records, printed first, from the iat records. indexOf()
    // gives -1 without it, and the check below also asks for at least one accent record.
    const qsizetype sep = out.indexOf(QStringLiteral("--"));
    QVERIFY(sep > 0);

    open_grabber();
    find_child<QCheckBox>(grabber(), "none_accents")->setChecked(none);
    grab_file(doc);
    QCOMPARE(grabber().accent_list(), QStringList{QString()} + out.mid(0, sep));
    QCOMPARE(grabber().iat_list(), QStringList{QString()} + out.mid(sep + 1));
    // Two empty results would agree with each other. These lower limits make sure that the
    // comparison covered a real number of records.
    QVERIFY(grabber().accent_list().size() > 100);
    QVERIFY(grabber().iat_list().size() > 10);
  }

  void screenshot() {
    open_grabber();
    QVERIFY(QTest::qWaitForWindowExposed(&grabber()));
    find_child<QCheckBox>(grabber(), "none_accents")->setChecked(true);
    // The dots, blanks and letters of the second string again match the text place by place. The
    // words with э at the end give the iat list something to show.
    grab(QStringLiteral("Блажен муж, иже не иде на совет нечестивых. свэтъ вэра"),
         QStringLiteral(".....A ..A. ... .A ..A .. .A...A"));
    // Put there by hand after the scan, which leaves the counter empty, so that the picture shows
    // how a long count fits.
    find_child<QLabel>(grabber(), "grab_counter")->setText(QStringLiteral("1234567/1234567"));
    // QPixmap::save() does not create folders, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(RUBRIKON_SCREENSHOT_DIR));
    // This is grab() of QWidget, which renders the window into a picture, and not the helper of
    // this class that scans a document.
    const QPixmap shot = grabber().grab();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(RUBRIKON_SCREENSHOT_DIR "/grabber_window.png")));
  }
};

// Makes the main() that runs the slots of the class under a QApplication. As the class with
// Q_OBJECT stands in a .cpp file, the output of moc has to be included after it.
QTEST_MAIN(GrabberTest)
#include "test_grabber.moc"
