// The "Unicode preview" window and "Export Unicode…": what the window shows
// after a load, while the user types and after the stages of a run; the files
// it exports, byte for byte those of `rubrikon-cli export`; the working text
// never touched; the new button in free space on the main window; the
// editor's context menu. Screenshots of both windows go to the build tree.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app_test_util.h"
#include "main_window.h"
#include "manual_panel.h"
#include "program.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/zip_archive.h"
#include "unicode_preview.h"

using namespace rubrikon;
using namespace rubrikon::app;
using rubrikon::app::test::ProgramFixture;

namespace {

// A small converted document: letters the page lacks, marks given by faces, a
// coloured run, and a Latin letter in a face outside the family, which stays.
const test::TextPiece kFixture[] = {
    {"Б", "Irmologion"},
    {"о", "Irmologion Acute"},
    {"г ", "Irmologion"},
    {"а", "Irmologion Breathing"},
    {"зъ", "Irmologion"},
    {"\r\n", "Irmologion"},
    {"мэр", "Irmologion", Rgb{200, 0, 0}},
    {" wтче ", "Irmologion"},
    {"w", "Arial"},
};
// What the preview shows of it, one paragraph a line.
const QString kFixtureShown = QString::fromUtf8("Бо\u0301г а\u0486зъ\nм\u0463р \u0461тче w");

WorkingText fixture_text() { return test::text_of_pieces(kFixture); }

// The content.xml of an ODF document's bytes.
QByteArray odt_content(const QByteArray& odt) {
  for (const auto& m : zip::read_archive(odt.toStdString(), "out.odt"))
    if (m.name == "content.xml") return QByteArray::fromStdString(m.data);
  return "<no content.xml>";
}

}  // namespace

class UnicodePreviewTest : public QObject, protected ProgramFixture {
  Q_OBJECT

 private:
  UnicodePreview& preview() { return form().unicode_preview(); }
  void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
  void load(const QString& path) {
    if (!form().text_saved()) dialogs().confirm_answers.push_back(Answer::Yes);
    dialogs().open_answers.push_back(path);
    click("load");
  }
  void open_preview() {
    click("unicode_preview");
    QVERIFY(QTest::qWaitForWindowExposed(&preview()));
  }
  QString fixture_path() {
    const QString path = dir().file("psalm.rtf");
    save_rtf(path.toStdString(), fixture_text());
    return path;
  }
  static void screenshot(QWidget& w, const char* name) {
    QDir().mkpath(QStringLiteral(RUBRIKON_SCREENSHOT_DIR));
    QVERIFY(w.grab().save(QStringLiteral(RUBRIKON_SCREENSHOT_DIR "/%1.png").arg(QString::fromUtf8(name))));
  }

 private slots:
  void init() { QVERIFY(start()); }
  void cleanup() { stop(); }

  void preview_follows_loads_and_typing_data() {
    QTest::addColumn<bool>("open_first");  // the window is open when the text changes
    QTest::newRow("nominal: open, then load") << false;
    QTest::newRow("nominal: loaded while open") << true;
  }
  void preview_follows_loads_and_typing() {
    QFETCH(bool, open_first);
    if (open_first) open_preview();
    load(fixture_path());
    if (!open_first) open_preview();
    QTRY_COMPARE(preview().shown_text(), kFixtureShown);
    QCOMPARE(preview().windowTitle(), QStringLiteral("Unicode preview"));

    // Typing, in the letter face, is taken in after a pause.
    form().editor().moveCursor(QTextCursor::End);
    QTextCharFormat letters;
    letters.setFontFamilies({QStringLiteral("Irmologion")});
    form().editor().textCursor().insertText(QStringLiteral(" мэр"), letters);
    QTRY_COMPARE(preview().shown_text(), kFixtureShown + QString::fromUtf8(" м\u0463р"));

    // reroll empties the view, once the unsaved typing may go.
    dialogs().confirm_answers.push_back(Answer::Yes);
    click("reroll");
    QTRY_COMPARE(preview().shown_text(), QString());
  }

  void preview_shows_each_stage_of_a_run() {
    open_preview();
    form().editor().setPlainText(QStringLiteral("аз есмь"));
    QTRY_COMPARE(preview().shown_text(), QStringLiteral("аз есмь"));
    click("start");
    // The automatic stages are done when the manual accent stage asks.
    QTRY_VERIFY(!form().panel().position_button(1)->text().trimmed().isEmpty());
    // Breathing on the word-initial vowels, the hard sign after the final
    // consonant, the wide est at the start of a word.
    QTRY_COMPARE(preview().shown_text(), QString::fromUtf8("а\u0486зъ \u0454\u0486смь"));
    QVERIFY(form().chain().running());
    form().chain().stop();
  }

  void export_writes_what_the_command_line_writes_data() {
    QTest::addColumn<QString>("document");  // "" for the fixture
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("drop_cap");      // the window's choice and --drop-cap; 0 for none
    QTest::addColumn<QByteArray>("shows");  // what the file holds for the drop cap, or empty
    QTest::newRow("nominal: text") << QString() << "out.txt" << 0 << QByteArray();
    QTest::newRow("nominal: web page") << QString() << "out.html" << 0 << QByteArray();
    QTest::newRow("nominal: web page, capital extension") << QString() << "OUT.HTM" << 0 << QByteArray();
    QTest::newRow("nominal: ODF text document") << QString() << "out.odt" << 0 << QByteArray();
    QTest::newRow("nominal: XeLaTeX document") << QString() << "out.tex" << 0 << QByteArray();
    // The drop cap of the second paragraph is its м (one UTF-16 unit); of the first, Б.
    QTest::newRow("nominal: ODF text document, drop cap")
        << QString() << "out.odt" << 2 << QByteArray("<style:drop-cap style:length=\"1\"");
    QTest::newRow("nominal: XeLaTeX document, drop cap")
        << QString() << "out.tex" << 1 << QByteArray("\\cuLettrine{Б}о\u0301г");
    QTest::newRow("edge: a drop cap on a paragraph the text lacks") << QString() << "out.tex" << 3 << QByteArray();
    QTest::newRow("edge: text has no drop cap") << QString() << "out.txt" << 1 << QByteArray();
    QTest::newRow("corpus: Cathisma 1, text") << "cathisma1.rtf"
                                              << "cathisma1.txt" << 0 << QByteArray();
    QTest::newRow("corpus: Cathisma 1, web page") << "cathisma1.rtf"
                                                  << "cathisma1.html" << 0 << QByteArray();
  }
  void export_writes_what_the_command_line_writes() {
#if defined(__SANITIZE_THREAD__)
    QSKIP("ThreadSanitizer does not let a threaded process start rubrikon-cli");
#endif
#ifndef RUBRIKON_CLI
    QSKIP("rubrikon-cli is not built");
#else
    QFETCH(QString, document);
    QFETCH(QString, out);
    QFETCH(int, drop_cap);
    QFETCH(QByteArray, shows);
    QString doc = fixture_path();
    if (!document.isEmpty()) {
      doc = QStringLiteral(RUBRIKON_CORPUS_DIR "/") + document;
      if (!QFile::exists(doc)) QSKIP("the corpus folder is absent");
    }
    load(doc);
    const QString before = test::format_fingerprint(form().working_text());
    QTemporaryDir outs;
    const QString gui = outs.filePath("gui-" + out);
    const QString cli = outs.filePath("cli-" + out);
    QProcess p;
    QStringList args{"export", doc, cli};
    if (drop_cap > 0) args << "--drop-cap" << QString::number(drop_cap);
    p.start(QStringLiteral(RUBRIKON_CLI), args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);

    // Chosen the way the user does, in the window's box.
    auto* box = preview().findChild<QSpinBox*>("DropCap");
    QVERIFY(box);
    QCOMPARE(box->value(), 0);
    QCOMPARE(box->text(), QStringLiteral("none"));
    box->setValue(drop_cap);
    dialogs().save_answers.push_back(gui);
    preview().export_unicode();

    QCOMPARE(dialogs().errors, QStringList());
    const QByteArray written = test::file_bytes(gui);
    QVERIFY(written.size() > 0);
    QVERIFY(written == test::file_bytes(cli));
    // Equal to the command line's, and the drop cap is there (or absent).
    const QByteArray body = out.endsWith(".odt") ? odt_content(written) : written;
    if (!shows.isEmpty()) QVERIFY2(body.contains(shows), body.constData());
    QCOMPARE(body.contains("<style:drop-cap") || body.contains("\\cuLettrine{"), !shows.isEmpty());
    // Neither exporting nor showing the text changes it.
    open_preview();
    QVERIFY(!preview().shown_text().isEmpty());
    QCOMPARE(test::format_fingerprint(form().working_text()), before);
    QVERIFY(form().text_saved());
#endif
  }

  void export_refuses_or_reports_data() {
    QTest::addColumn<QString>("answer");  // "<cancel>", or a name in the folder
    QTest::addColumn<QString>("error");   // part of the one error expected, or empty
    QTest::newRow("edge: dialog cancelled") << "<cancel>" << QString();
    QTest::newRow("robustness: unknown extension") << "out.rtf"
                                                   << "must end in .txt, .html, .odt or .tex";
    QTest::newRow("robustness: no extension") << "out"
                                              << "must end in .txt, .html, .odt or .tex";
    QTest::newRow("robustness: a folder in the way") << "taken.txt"
                                                     << "taken.txt";
  }
  void export_refuses_or_reports() {
    QFETCH(QString, answer);
    QFETCH(QString, error);
    load(fixture_path());
    QVERIFY(QDir(dir().path()).mkdir("taken.txt"));
    const QStringList files_before = QDir(dir().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (answer == "<cancel>")
      dialogs().save_answers.push_back(std::nullopt);
    else
      dialogs().save_answers.push_back(dir().file(answer));

    preview().export_unicode();

    if (error.isEmpty()) {
      QCOMPARE(dialogs().errors, QStringList());
    } else {
      QCOMPARE(dialogs().errors.size(), 1);
      QVERIFY2(dialogs().errors[0].contains(error), qPrintable(dialogs().errors[0]));
    }
    QCOMPARE(QDir(dir().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files_before);
    QVERIFY(QFileInfo(dir().file("taken.txt")).isDir());
  }

  void editor_menu_offers_preview_and_export_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("Unicode preview") << "Unicode preview";
    QTest::newRow("Export Unicode") << "Export Unicode\u2026";
  }
  void editor_menu_offers_preview_and_export() {
    QFETCH(QString, entry);
    load(fixture_path());
    const QString out = dir().file("menu.txt");
    dialogs().save_answers.push_back(out);
    QStringList entries;
    // The menu runs its own event loop; it is answered from a timer.
    QTimer picker;
    picker.setInterval(10);
    connect(&picker, &QTimer::timeout, this, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      picker.stop();
      QAction* chosen = nullptr;
      for (QAction* a : menu->actions()) {
        entries << a->text();
        if (a->text() == entry) chosen = a;
      }
      menu->close();
      if (chosen) chosen->trigger();
    });
    picker.start();
    QTextEdit& editor = form().editor();
    Q_EMIT editor.customContextMenuRequested(editor.rect().center());

    // After the editor's own entries, and before the editor's Rubric.
    QVERIFY(entries.size() > 3);
    const std::unique_ptr<QMenu> standard(editor.createStandardContextMenu());
    QVERIFY(entries.contains(standard->actions().first()->text()));
    QCOMPARE(entries.mid(entries.size() - 3),
             (QStringList{"Unicode preview", QString::fromUtf8("Export Unicode\u2026"), "Rubric"}));
    if (entry == "Unicode preview") {
      QTRY_VERIFY(preview().isVisible());
      QTRY_COMPARE(preview().shown_text(), kFixtureShown);
    } else {
      QCOMPARE(QString::fromUtf8(test::file_bytes(out)), QString(kFixtureShown).replace("\n", "\r\n"));
    }
  }

  void button_sits_in_free_space_and_shows_its_caption() {
    auto* button = child<QPushButton>("unicode_preview");
    QCOMPARE(button->text(), QStringLiteral("Unicode preview"));
    QVERIFY(button->isEnabled());
    const QRect inside(QPoint(0, 0), form().size());
    QVERIFY(inside.contains(button->geometry()));
    for (QObject* o : form().children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w == button || w->isWindow()) continue;
      QVERIFY2(!w->geometry().intersects(button->geometry()),
               qPrintable(QStringLiteral("overlaps %1").arg(w->objectName())));
    }
    // The caption fits between the button's frame.
    QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) + 6 <= button->width());

    // Screenshots for a person to look at.
    load(fixture_path());
    screenshot(form(), "main_window_unicode_button");
    open_preview();
    QTRY_COMPARE(preview().shown_text(), kFixtureShown);
    screenshot(preview(), "unicode_preview");
    const QString corpus = QStringLiteral(RUBRIKON_CORPUS_DIR "/cathisma1.rtf");
    if (QFile::exists(corpus)) {
      load(corpus);
      QTRY_VERIFY(preview().shown_text().size() > 1000);
      screenshot(preview(), "unicode_preview_cathisma1");
    }
  }

  void preview_closes_with_the_main_window() {
    open_preview();
    QVERIFY(form().close());
    QVERIFY(!preview().isVisible());
  }
};

QTEST_MAIN(UnicodePreviewTest)
#include "test_unicode_preview.moc"
