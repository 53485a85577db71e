// The words to check after a run: marked with an underline in the editor and
// on the Church Slavonic view (never in the document itself), counted in the
// run's summary, reached with Next and Previous (buttons and F8 / Shift+F8),
// and each one losing its mark when it is edited or confirmed (Ctrl+F8).

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include "app_test_util.h"
#include "church_slavonic_view.h"
#include "main_window.h"
#include "review_marks.h"

using namespace rubrikon;
using namespace rubrikon::app;

namespace {

// The text: слово and дело are in the bases, небо and море in none, so the
// run leaves those four words unaccented, the surest words to check.
const QString kText = QStringLiteral("слово небо дело море\nслово дело небо.");

QString word_at(QTextEdit& e, const ReviewMarks::Span& s) {
  QTextCursor c(e.document());
  c.setPosition(s.from);
  c.setPosition(s.to, QTextCursor::KeepAnchor);
  return c.selectedText();
}

QString selected(QTextEdit& e) { return e.textCursor().selectedText(); }

}  // namespace

class ReviewMarksTest : public QObject {
  Q_OBJECT

  test::ProgramFixture fixture_;
  MainWindow& form() { return fixture_.form(); }
  // A picture for a person to look at, beside the other screenshots.
  static void save(QWidget& w, const char* name) {
    QDir().mkpath(QStringLiteral(RUBRIKON_SCREENSHOT_DIR));
    QVERIFY(w.grab().save(QStringLiteral(RUBRIKON_SCREENSHOT_DIR "/%1.png").arg(QString::fromUtf8(name))));
  }
  QPushButton* button(const char* name) { return form().findChild<QPushButton*>(QString::fromUtf8(name)); }

  // Start, and "Miss this step" for every word the manual stages ask.
  void run() {
    QTest::mouseClick(button("start"), Qt::LeftButton);
    QTRY_VERIFY(form().chain().running() || form().review_marks().count() > 0);
    for (int i = 0; i < 50 && form().chain().running(); ++i) {
      auto* miss = button("miss_step");
      QTRY_VERIFY_WITH_TIMEOUT(miss->isEnabled() || !form().chain().running(), 10000);
      if (form().chain().running()) QTest::mouseClick(miss, Qt::LeftButton);
      QTest::qWait(20);
    }
    QTRY_VERIFY(!form().chain().running());
  }

  void convert() {
    fixture_.prepare();
    fixture_.dir().write("udbasen.txt", {"слово 3 Acute", "дело 2 Acute"});
    fixture_.dir().write("iatbasen.txt", {"дело 2"});
    QVERIFY(fixture_.launch());
    form().editor().setPlainText(kText);
    run();
  }

 private slots:
  void cleanup() { fixture_.stop(); }

  void marksAppearWhereTheUnsureWordsAreAndNowhereInTheDocument() {
    convert();
    ReviewMarks& marks = form().review_marks();
    QTextEdit& editor = form().editor();
    QStringList words;
    for (const auto& s : marks.spans()) words << word_at(editor, s);
    QCOMPARE(words, (QStringList{"небо", "море", "небо"}));
    // The underline is drawn over the editor, one per word, in the review's colour.
    const auto drawn = editor.extraSelections();
    QCOMPARE(drawn.size(), 3);
    for (const auto& d : drawn) {
      QCOMPARE(d.format.underlineStyle(), QTextCharFormat::WaveUnderline);
      QCOMPARE(d.format.underlineColor(), ReviewMarks::colour());
    }
    // The document's own characters carry no underline: the saved text keeps none.
    for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        QVERIFY2(!it.fragment().charFormat().fontUnderline(), qPrintable(it.fragment().text()));
    auto* count = form().findChild<QLabel*>(QStringLiteral("status_review"));
    QVERIFY(count);
    QCOMPARE(count->text(), QStringLiteral("3 words to check (F8)"));
    QVERIFY(button("next_to_check")->isEnabled());
    QVERIFY(button("previous_to_check")->isEnabled());
    // The Church Slavonic view, when it covers the editor, marks the same words.
    ChurchSlavonicView& view = form().church_slavonic_view();
    if (!ChurchSlavonicView::irmologion_fonts_installed()) QTRY_VERIFY(view.shown());
    save(form(), "main_window_words_to_check");
    if (view.shown()) {
      QTRY_COMPARE(view.page().extraSelections().size(), 3);
      // Each over a word of the page, as long as the word it marks.
      for (const auto& d : view.page().extraSelections()) QCOMPARE(d.cursor.selectedText().size(), 4);
    }
  }

  void nextAndPreviousGoThroughTheMarksAndRoundTheEnds() {
    convert();
    ReviewMarks& marks = form().review_marks();
    QTextEdit& editor = form().editor();
    form().church_slavonic_view().set_on(false);
    const auto spans = marks.spans();
    QCOMPARE(spans.size(), std::size_t{3});
    editor.moveCursor(QTextCursor::Start);
    auto at = [&](std::size_t i) {
      return editor.textCursor().selectionStart() == spans[i].from && editor.textCursor().selectionEnd() == spans[i].to;
    };
    QTest::mouseClick(button("next_to_check"), Qt::LeftButton);
    QVERIFY(at(0));
    QTest::mouseClick(button("next_to_check"), Qt::LeftButton);
    QVERIFY(at(1));
    QTest::keyClick(&editor, Qt::Key_F8);  // the key as the button
    QVERIFY(at(2));
    QTest::keyClick(&editor, Qt::Key_F8);  // round to the first
    QVERIFY(at(0));
    QTest::mouseClick(button("previous_to_check"), Qt::LeftButton);  // round to the last
    QVERIFY(at(2));
    QTest::keyClick(&editor, Qt::Key_F8, Qt::ShiftModifier);
    QVERIFY(at(1));
    // From a cursor in the middle of the text: the marks after it, before it.
    QTextCursor c(editor.document());
    c.setPosition(spans[1].to + 1);
    editor.setTextCursor(c);
    QTest::mouseClick(button("next_to_check"), Qt::LeftButton);
    QVERIFY(at(2));
    editor.setTextCursor(c);
    QTest::mouseClick(button("previous_to_check"), Qt::LeftButton);
    QVERIFY(at(1));
    QCOMPARE(selected(editor), QStringLiteral("море"));
    save(form(), "main_window_next_to_check");
  }

  void anEditedOrConfirmedWordLosesItsMarkAndOnlyIt() {
    convert();
    ReviewMarks& marks = form().review_marks();
    QTextEdit& editor = form().editor();
    form().church_slavonic_view().set_on(false);
    auto words = [&] {
      QStringList w;
      for (const auto& s : marks.spans()) w << word_at(editor, s);
      return w;
    };
    // Typed just before and just after a word: its mark stays, on the word.
    const auto first = marks.spans().at(0);
    QTextCursor c(editor.document());
    c.setPosition(first.to);
    c.insertText(QStringLiteral(","));
    c.setPosition(first.from);
    c.insertText(QStringLiteral("("));
    QCOMPARE(words(), (QStringList{"небо", "море", "небо"}));
    // A letter typed inside the word: its mark goes, the others stay.
    c.setPosition(marks.spans().at(0).from + 2);
    editor.setTextCursor(c);
    // (a Cyrillic letter: the Latin letters of the accent types are the
    // manual stages' answer keys, which a run that asked holds back a while)
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ы"));
    QApplication::sendEvent(&editor, &press);
    QVERIFY(editor.toPlainText().contains(QStringLiteral("неыбо")));
    QCOMPARE(words(), (QStringList{"море", "небо"}));
    QCOMPARE(editor.extraSelections().size(), 2);
    // A face given to one of its letters is an edit too.
    QTextCursor f(editor.document());
    f.setPosition(marks.spans().at(1).from + 1);
    f.setPosition(marks.spans().at(1).from + 2, QTextCursor::KeepAnchor);
    QTextCharFormat face;
    face.setFontFamilies({QStringLiteral("Irmologion Acute")});
    f.mergeCharFormat(face);
    QCOMPARE(words(), (QStringList{"море"}));
    // Confirmed: Ctrl+F8 on the selected word.
    QTest::mouseClick(button("next_to_check"), Qt::LeftButton);
    QCOMPARE(selected(editor), QStringLiteral("море"));
    QTest::keyClick(&editor, Qt::Key_F8, Qt::ControlModifier);
    QCOMPARE(marks.count(), 0);
    QVERIFY(editor.extraSelections().isEmpty());
    QVERIFY(!button("next_to_check")->isEnabled());
    QVERIFY(!marks.next());
  }
};

QTEST_MAIN(ReviewMarksTest)
#include "test_review_marks.moc"
