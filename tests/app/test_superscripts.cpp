// Superscript letters in the program: a Unicode Church Slavonic text loaded
// keeps them over their titled letters (the editor shows the Irmologion
// letters, which draw the plain titla), the user's typing and editing in the
// editor keep them, and the Unicode preview's export writes them back.

#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include "app_test_util.h"
#include "main_window.h"
#include "program.h"
#include "unicode_preview.h"

using namespace rubrikon;
using namespace rubrikon::app;
using rubrikon::app::test::ProgramFixture;

class SuperscriptsTest : public QObject, protected ProgramFixture {
  Q_OBJECT

 private:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir().file(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
  }
  void place_cursor(int at) {
    QTextCursor c = form().editor().textCursor();
    c.setPosition(at);
    form().editor().setTextCursor(c);
  }
  // "letter over its character" for each superscript letter of the text, in order.
  static QStringList held(const WorkingText& t) {
    QStringList out;
    for (int p = 1; p <= t.length(); ++p)
      if (const char32_t l = t.superscript_at(p)) out << QString::fromStdU32String({l, U'/', t.unicode_at(p)});
    return out;
  }
  QByteArray exported(const QString& name) {
    const QString out = dir().file(name);
    dialogs().save_answers.push_back(out);
    form().unicode_preview().export_unicode();
    return test::file_bytes(out);
  }
  void load(const QString& path) {
    if (!form().text_saved()) dialogs().confirm_answers.push_back(Answer::Yes);
    dialogs().open_answers.push_back(path);
    QTest::mouseClick(child<QPushButton>("load"), Qt::LeftButton);
  }

 private slots:
  void init() { QVERIFY(start()); }
  void cleanup() { stop(); }

  void kept_from_the_load_to_the_export() {
    const QByteArray cu = "гдⷭ҇и бцⷣе хрⷪ҇ мі́ръ\r\n";
    const QString path = dir().file("cu.txt");
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(cu);
    }
    load(path);
    const WorkingText& t = form().working_text();
    QCOMPARE(t.superscript_at(2), U'\u2DED');
    QCOMPARE(t.superscript_at(6), U'\u2DE3');

    const QString out = dir().file("back.txt");
    dialogs().save_answers.push_back(out);
    form().unicode_preview().export_unicode();
    QCOMPARE(dialogs().errors, QStringList());
    QCOMPARE(test::file_bytes(out), cu);
  }

  // The user types into the converted text, right after a titled letter
  // among other places, starts a new line there, deletes a word and takes the
  // deletion back: every superscript letter stays over its letter, in the
  // model the stages and Save read, after Save too, and in the export.
  void kept_through_typing_and_editing() {
    const QString path = write("cu.txt", "гдⷭ҇и бцⷣе хрⷪ҇ мі́ръ\r\n");
    QVERIFY(!path.isEmpty());
    load(path);
    const QStringList loaded = held(form().working_text());
    QCOMPARE(loaded.size(), 3);
    QTextEdit& editor = form().editor();
    editor.setFocus();

    place_cursor(2);  // right after the titled д
    test::type_into(&editor, QStringLiteral("ддд"));
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    place_cursor(0);
    test::type_into(&editor, QStringLiteral("и "));
    place_cursor(8);  // after the titled ц of бцѣ
    QTest::keyClick(&editor, Qt::Key_Return);
    test::type_into(&editor, QStringLiteral("ц"));
    QVERIFY(!form().text_saved());
    QCOMPARE(held(form().working_text()), loaded);

    // The word хр҃ selected and deleted, and the deletion undone.
    QTextCursor c = editor.textCursor();
    const int at = editor.toPlainText().indexOf(QStringLiteral("хр"));
    QVERIFY(at > 0);
    c.setPosition(at);
    c.setPosition(at + 3, QTextCursor::KeepAnchor);
    editor.setTextCursor(c);
    QTest::keyClick(&editor, Qt::Key_Delete);
    QCOMPARE(held(form().working_text()), loaded.mid(0, 2));
    editor.undo();
    QCOMPARE(held(form().working_text()), loaded);

    dialogs().save_answers.push_back(dir().file("saved.rtf"));
    QVERIFY(form().on_save_clicked());
    QVERIFY(form().text_saved());
    QCOMPARE(held(form().working_text()), loaded);
    QCOMPARE(dialogs().errors, QStringList());

    const QByteArray cu = exported("back.txt");
    QCOMPARE(cu, QByteArray("и гдⷭ҇и бцⷣ\r\nце хрⷪ҇ мі́ръ\r\n"));
  }

  // The whole of the Unicode Cathisma 1 through the editor: an edit at its
  // start, taken back, makes the model be read back from the editor, and the
  // export then is the export of the text as loaded, every superscript letter
  // in its place.
  void the_unicode_cathisma_survives_an_edit() {
    const QString path = QStringLiteral(RUBRIKON_CORPUS_DIR "/cathisma1-cu.utf8.txt");
    if (!QFile::exists(path)) QSKIP("the corpus folder is absent");
    load(path);
    const QByteArray as_loaded = exported("loaded.txt");
    const int letters = static_cast<int>(held(form().working_text()).size());
    QTextEdit& editor = form().editor();
    editor.setFocus();
    place_cursor(0);
    test::type_into(&editor, QStringLiteral("и"));
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QVERIFY(!form().text_saved());
    QCOMPARE(static_cast<int>(held(form().working_text()).size()), letters);
    const QByteArray edited = exported("edited.txt");
    QVERIFY(edited == as_loaded);
    qInfo(
        "Cathisma 1 in Unicode, loaded, edited in the editor and exported: %d superscript letters kept, the export "
        "%s the export of the text as loaded",
        letters, edited == as_loaded ? "equal to" : "unlike");
  }
};

QTEST_MAIN(SuperscriptsTest)
#include "test_superscripts.moc"
