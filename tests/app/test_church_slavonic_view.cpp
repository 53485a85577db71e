// The Church Slavonic view over the editor, with the Irmologion fonts missing
// (as on these machines): what it shows of a converted document, that showing
// it leaves the document's characters, faces and saved bytes alone, where an
// edit started from it lands, and when it gives way to the editor (a run,
// typed Russian, the switch off).

#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include "app_test_util.h"
#include "church_slavonic_view.h"
#include "main_window.h"
#include "program.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "unicode_preview.h"
#include "window_font.h"

using namespace rubrikon;
using namespace rubrikon::app;
using rubrikon::app::test::ProgramFixture;

namespace {

// ѿ, ѣ under an acute, a titlo over г, a red letter, two paragraphs.
const test::TextPiece kFixture[] = {
    {"t м", "Irmologion"},
    {"э", "Irmologion Acute"},
    {"\r\n", "Irmologion"},
    {"Б", "Irmologion", Rgb{200, 0, 0}},
    {"г", "Irmologion SimplexTitled"},
    {"ъ", "Irmologion"},
};
const QString kRaw = QString::fromUtf8("t мэ\nБгъ");
const QString kShown = QString::fromUtf8("\u047F м\u0463\u0301\nБг\u0483ъ");

WorkingText fixture_text() { return test::text_of_pieces(kFixture); }

// The same and a third paragraph: the digraph uk, which the page shows as
// two letters.
const test::TextPiece kClickFixture[] = {
    {"t м", "Irmologion"},
    {"э", "Irmologion Acute"},
    {"\r\n", "Irmologion"},
    {"Б", "Irmologion", Rgb{200, 0, 0}},
    {"г", "Irmologion SimplexTitled"},
    {"ъ\r\nuмъ", "Irmologion"},
};

}  // namespace

class ChurchSlavonicViewTest : public QObject, protected ProgramFixture {
  Q_OBJECT

 private:
  ChurchSlavonicView& view() { return form().church_slavonic_view(); }
  void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
  QString fixture_path() {
    const QString path = dir().file("psalm.rtf");
    save_rtf(path.toStdString(), fixture_text());
    return path;
  }
  void load(const QString& path) {
    if (!form().text_saved()) dialogs().confirm_answers.push_back(Answer::Yes);
    dialogs().open_answers.push_back(path);
    click("load");
  }
  void save(const QString& path) {
    dialogs().save_answers.push_back(path);
    QVERIFY(form().on_save_clicked());
  }

 private slots:
  void initTestCase() {
    if (ChurchSlavonicView::irmologion_fonts_installed())
      QSKIP("the Irmologion fonts are installed here: the view starts off and the raw letters are right");
    // As the program does at its start, from the build tree's fonts.
    add_shipped_fonts(QStringLiteral(RUBRIKON_FONT_DIR));
    QVERIFY2(QFontDatabase::hasFamily(QStringLiteral("Ponomar")), RUBRIKON_FONT_DIR " gives no Ponomar");
  }
  void init() { QVERIFY(start(test::WindowWait::Active)); }
  void cleanup() { stop(); }

  void shows_church_slavonic_and_leaves_the_document_alone() {
    QVERIFY2(view().on(), "the view starts on without the fonts");
    const QString path = fixture_path();
    const QByteArray original = test::file_bytes(path);
    load(path);
    QTRY_VERIFY(view().shown());
    QCOMPARE(view().shown_text(), kShown);
    QCOMPARE(view().page().geometry(), form().editor().geometry());
    {
      // The shipped Ponomar, which the build tree holds, draws the text.
      QTextCursor at(view().page().document());
      at.movePosition(QTextCursor::NextCharacter);
      QCOMPARE(QFontInfo(at.charFormat().font()).family(), QStringLiteral("Ponomar"));
    }
    // The editor below still holds the raw letters in their faces.
    QCOMPARE(form().editor().toPlainText(), kRaw);
    QCOMPARE(test::format_fingerprint(form().bridge().snapshot()), test::format_fingerprint(fixture_text()));
    QCOMPARE(test::format_fingerprint(form().working_text()), test::format_fingerprint(fixture_text()));
    QVERIFY(form().text_saved());
    // Saving with the view shown writes what was loaded, byte for byte.
    save(dir().file("with_view.rtf"));
    QCOMPARE(test::file_bytes(dir().file("with_view.rtf")), original);
  }

  void saving_gives_the_same_rtf_with_the_view_on_and_off() {
    load(fixture_path());
    QTRY_VERIFY(view().shown());
    save(dir().file("on.rtf"));
    click("cs_view");
    QVERIFY(!view().on());
    QTRY_VERIFY(!view().shown());
    save(dir().file("off.rtf"));
    QCOMPARE(test::file_bytes(dir().file("on.rtf")), test::file_bytes(dir().file("off.rtf")));
    // And back on: the same page again.
    click("cs_view");
    QTRY_VERIFY(view().shown());
    QCOMPARE(view().shown_text(), kShown);
  }

  void a_click_edits_where_it_was_clicked_data() {
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<int>("offset");  // on the page, in the paragraph; -1: past its end
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");  // the working text afterwards, lines joined by CR LF
    QTest::newRow("first paragraph, its start") << 0 << 0 << "X" << QString::fromUtf8("Xt мэ\r\nБгъ\r\nuмъ");
    QTest::newRow("first paragraph, before м") << 0 << 2 << "X" << QString::fromUtf8("t Xмэ\r\nБгъ\r\nuмъ");
    QTest::newRow("first paragraph, past its end") << 0 << -1 << "X" << QString::fromUtf8("t мэX\r\nБгъ\r\nuмъ");
    // г and its titlo are two on the page, one letter in the text
    QTest::newRow("after a titled letter") << 1 << 4 << "Y" << QString::fromUtf8("t мэ\r\nБгъY\r\nuмъ");
    // the digraph uk is two letters on the page, one in the text
    QTest::newRow("after the digraph uk") << 2 << 2 << "Z" << QString::fromUtf8("t мэ\r\nБгъ\r\nuZмъ");
  }
  void a_click_edits_where_it_was_clicked() {
    QFETCH(int, paragraph);
    QFETCH(int, offset);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const QString path = dir().file("digraph.rtf");
    save_rtf(path.toStdString(), test::text_of_pieces(kClickFixture));
    load(path);
    QTRY_VERIFY(view().shown());
    QTextEdit& page = view().page();
    const QTextBlock block = page.document()->findBlockByNumber(paragraph);
    QTextCursor c(block);
    if (offset < 0)
      c.movePosition(QTextCursor::EndOfBlock);
    else
      c.setPosition(block.position() + offset);
    const QPoint at = page.cursorRect(c).center() + QPoint(offset < 0 ? 20 : 0, 0);
    QTest::mouseClick(page.viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(!view().shown());
    QTRY_VERIFY(form().editor().hasFocus());
    QTest::keyClicks(&form().editor(), typed);
    const WorkingText& t = form().working_text();
    QString got;
    for (int p = 1; p <= t.length(); ++p) got += QChar(static_cast<char16_t>(t.unicode_at(p)));
    QCOMPARE(got, expected);
    // The letters around the edit keep their faces: the titled г is still titled.
    const int g = static_cast<int>(got.indexOf(QString::fromUtf8("г"))) + 1;
    QCOMPARE(QString::fromStdString(t.face_at(g)), QStringLiteral("Irmologion SimplexTitled"));
  }

  // A drag selects on the page, which stays up, and copies Church Slavonic
  // text; a click afterwards still starts editing.
  void a_drag_selects_church_slavonic_text() {
    load(fixture_path());
    QTRY_VERIFY(view().shown());
    QTextEdit& page = view().page();
    const QTextBlock block = page.document()->firstBlock();
    QTextCursor from(block), to(block);
    to.setPosition(block.position() + 5);  // ѿ, a space, м, ѣ and its acute
    const QPoint start = page.cursorRect(from).center(), end = page.cursorRect(to).center();
    QTest::mousePress(page.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(page.viewport(), (start + end) / 2);
    QTest::mouseMove(page.viewport(), end);
    QTest::mouseRelease(page.viewport(), Qt::LeftButton, {}, end);
    QVERIFY(view().shown());
    QCOMPARE(page.textCursor().selectedText(), QString::fromUtf8("\u047F м\u0463\u0301"));
    page.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("\u047F м\u0463\u0301"));
    QCOMPARE(form().editor().toPlainText(), kRaw);  // nothing was edited

    QTest::mouseClick(page.viewport(), Qt::LeftButton, {}, start);
    QTRY_VERIFY(!view().shown());
    QTRY_VERIFY(form().editor().hasFocus());
  }

  // A no-break space copied from the page, or from the Unicode preview,
  // arrives as a no-break space, and each paragraph ends in a line end.
  void a_copy_keeps_the_no_break_space() {
    const test::TextPiece pieces[] = {
        {"t\u00a0м", "Irmologion"}, {"э", "Irmologion Acute"}, {"\r\nБ\u00a0г", "Irmologion"}};
    const QString path = dir().file("nbsp.rtf");
    save_rtf(path.toStdString(), test::text_of_pieces(pieces));
    load(path);
    QTRY_VERIFY(view().shown());
    const QString want = QString::fromUtf8("\u047F\u00a0м\u0463\u0301\nБ\u00a0г");
    QTextEdit* preview = form().unicode_preview().findChild<QTextEdit*>("UnicodeView");
    QVERIFY(preview);
    for (QTextEdit* shown : {&view().page(), preview}) {
      if (shown == preview) {
        click("unicode_preview");
        QTRY_COMPARE(shown->toPlainText().size(), want.size());
      }
      QGuiApplication::clipboard()->clear();
      shown->selectAll();
      shown->copy();
      QCOMPARE(QGuiApplication::clipboard()->text(), want);
    }
  }

  // A long document: the page opens on the top after a load, and on the
  // editor's paragraph when it comes back after an edit there.
  // A letter typed on the page lands at the start of its cursor's paragraph;
  // a key that only moves leaves the page up.
  void typing_on_the_page_edits() {
    load(fixture_path());
    QTRY_VERIFY(view().shown());
    QTextEdit& page = view().page();
    page.setFocus();
    QTRY_VERIFY(page.hasFocus());
    QTest::keyClick(&page, Qt::Key_Down);
    QVERIFY(view().shown());
    QCOMPARE(page.textCursor().blockNumber(), 1);
    QTest::keyClicks(&page, QStringLiteral("Z"));
    QVERIFY(!view().shown());
    QTRY_VERIFY(form().editor().hasFocus());
    QCOMPARE(form().editor().toPlainText(), QString::fromUtf8("t мэ\nZБгъ"));
  }

  void the_page_shows_the_editors_place_data() {
    QTest::addColumn<int>("paragraph");  // where the editor's cursor is put; -1: left as loaded
    QTest::newRow("after a load: the top") << -1;
    QTest::newRow("back after an edit: the editor's paragraph") << 150;
  }
  void the_page_shows_the_editors_place() {
    QFETCH(int, paragraph);
    WorkingText long_text;
    for (int i = 0; i < 200; ++i) {
      const WorkingText one = fixture_text();
      for (int p = 1; p <= one.length(); ++p) {
        CharFormat f = one.format_at(p);
        long_text.append(one.unicode_at(p), long_text.formats().intern(f));
      }
      CharFormat plain;
      plain.face = "Irmologion";
      long_text.append_bytes("\r\n", long_text.formats().intern(plain));
    }
    const QString path = dir().file("long.rtf");
    save_rtf(path.toStdString(), long_text);
    load(path);
    QTRY_VERIFY(view().shown());
    QTextEdit& page = view().page();
    if (paragraph < 0) {
      QCOMPARE(page.verticalScrollBar()->value(), 0);
      return;
    }
    click("cs_view");
    QTextCursor c(form().editor().document()->findBlockByNumber(paragraph));
    form().editor().setTextCursor(c);
    click("cs_view");
    QTRY_VERIFY(view().shown());
    const QTextCursor at(page.document()->findBlockByNumber(paragraph));
    QVERIFY2(page.viewport()->rect().contains(page.cursorRect(at).center()), "the editor's paragraph is on the page");
  }

  void the_editor_shows_itself_during_a_run_and_for_typed_russian() {
    dir().write("udbasen.txt", {"мама 2 Acute"});
    form().editor().setPlainText(QString::fromUtf8("мама."));
    // Typed Russian looks the same either way: no page over it.
    QCoreApplication::processEvents();
    QVERIFY(!view().shown());
    QSignalSpy running(&form().chain(), &StageChain::runningChanged);
    click("start");
    QVERIFY(running.count() >= 1 && running.at(0).at(0).toBool());
    QVERIFY(!view().shown());
    QTRY_VERIFY(!form().chain().running());
    // The run's result, with the accent the base gives.
    QTRY_VERIFY(view().shown());
    QCOMPARE(view().shown_text(), QString::fromUtf8("ма\u0301ма."));
    QCOMPARE(dialogs().errors, QStringList());
  }
};

QTEST_MAIN(ChurchSlavonicViewTest)
#include "test_church_slavonic_view.moc"
