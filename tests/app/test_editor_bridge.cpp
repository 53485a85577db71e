// The editor bridge: model positions (CR LF two) against document positions
// (a paragraph break one), and the working text through the editor and back
// with every character's format.

#include <QApplication>
#include <QClipboard>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>
#include <functional>

#include "editor_bridge.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/working_text.h"

using namespace rubrikon;
using namespace rubrikon::app;

namespace {

// A text from UTF-8; each character in `faces` (same length, or empty) picks
// a format: '.' plain Irmologion, 'A' acute, 'b' bold 14 pt, 'r' red italic
// underlined, 'T' Times at 9 pt.
WorkingText make(const std::u32string& text, const std::string& faces = {}) {
  WorkingText t;
  CharFormat plain;
  plain.face = "Irmologion";
  CharFormat acute = plain;
  acute.face = "Irmologion Acute";
  CharFormat bold = plain;
  bold.bold = true;
  bold.half_points = 28;
  CharFormat red = plain;
  red.italic = red.underline = true;
  red.color = Rgb{255, 0, 0};
  CharFormat times;
  times.face = "Times New Roman";
  times.half_points = 18;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char f = i < faces.size() ? faces[i] : '.';
    const CharFormat& cf = f == 'A' ? acute : f == 'b' ? bold : f == 'r' ? red : f == 'T' ? times : plain;
    t.append(text[i], t.formats().intern(cf));
  }
  return t;
}

}  // namespace

class EditorBridgeTest : public QObject {
  Q_OBJECT

 private slots:
  void document_positions_data() {
    QTest::addColumn<QString>("text");    // \r and \n as in the model
    QTest::addColumn<QList<int>>("doc");  // the document position of model positions 1, 2, ...
    QTest::newRow("nominal: two lines of two letters") << "ab\r\ncd" << QList<int>({0, 1, 2, 2, 3, 4});
    QTest::newRow("nominal: two line ends in a row") << "a\r\n\r\nb" << QList<int>({0, 1, 1, 2, 2, 3});
    QTest::newRow("edge: lone CR and lone LF are one break each") << "a\rb\nc" << QList<int>({0, 1, 2, 3, 4});
    QTest::newRow("edge: text starting with a line end") << "\r\nab" << QList<int>({0, 0, 1, 2});
  }
  void document_positions() {
    QFETCH(QString, text);
    QFETCH(QList<int>, doc);
    QTextEdit editor;
    EditorBridge bridge(&editor);
    const WorkingText t = make(text.toStdU32String());
    bridge.fill(t);
    for (int p = 1; p <= t.length(); ++p) QCOMPARE(bridge.document_position(p), doc[p - 1]);
    // Selecting a model character selects that very character in the editor.
    for (int p = 1; p <= t.length(); ++p) {
      const char32_t ch = t.unicode_at(p);
      if (ch == U'\r' || ch == U'\n') continue;
      bridge.select(p, 1);
      QCOMPARE(editor.textCursor().selectedText(), QString(QChar(static_cast<char16_t>(ch))));
      QCOMPARE(editor.textCursor().selectionStart(), doc[p - 1]);
    }
  }

  void characters_outside_the_bmp_take_two_document_positions() {
    QTextEdit editor;
    EditorBridge bridge(&editor);
    const std::u32string text = U"a\U0001D11Eb\r\nc";
    bridge.fill(make(text));
    QCOMPARE(bridge.document_position(3), 3);  // b after the surrogate pair
    QCOMPARE(bridge.document_position(6), 5);  // c after the break
    bridge.select(6, 1);
    QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("c"));
    QCOMPARE(bridge.read().unicode_text(), text);
  }

  void fill_and_read_keep_every_format() {
    QTextEdit editor;
    EditorBridge bridge(&editor);
    const std::u32string text = U"\u0431\u043e\u0433\r\nabc\r\nxyz";
    const WorkingText in = make(text, ".A..brrTT.Tb");
    bridge.fill(in);
    QCOMPARE(editor.toPlainText(), QString::fromStdU32String(U"\u0431\u043e\u0433\nabc\nxyz"));
    QVERIFY(bridge.in_sync());
    const WorkingText out = bridge.read();
    QCOMPARE(out.unicode_text(), text);
    for (int p = 1; p <= in.length(); ++p) {
      if (in.unicode_at(p) == U'\n') continue;  // a break carries its CR's format
      QVERIFY2(out.format_at(p) == in.format_at(p),
               qPrintable(QStringLiteral("position %1: %2").arg(p).arg(QString::fromStdString(out.face_at(p)))));
    }
  }

  void typing_puts_the_model_out_of_sync_and_read_catches_up() {
    QTextEdit editor;
    EditorBridge bridge(&editor);
    bridge.fill(make(U"ab"));
    QTextCursor c(editor.document());
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("\nc"));
    c.insertText(QString(QChar::LineSeparator) + QStringLiteral("d"));
    QVERIFY(!bridge.in_sync());
    const WorkingText t = bridge.read();
    QVERIFY(bridge.in_sync());
    QCOMPARE(QString::fromStdU32String(t.unicode_text()), QStringLiteral("ab\r\nc\r\nd"));
    // Typed characters take the face beside them.
    QCOMPARE(QString::fromStdString(t.face_at(5)), QStringLiteral("Irmologion"));
  }

  void replace_char_changes_one_letter_and_keeps_the_map() {
    QTextEdit editor;
    EditorBridge bridge(&editor);
    const WorkingText t = make(U"\u0431\u0435\u0434\u0430\r\n\u0431\u0435\u0434\u0430");
    bridge.fill(t);
    CharFormat f;
    f.face = "Irmologion Grave";
    bridge.replace_char(8, U'\u044d', f);
    QVERIFY(bridge.in_sync());
    const WorkingText back = bridge.read();
    QCOMPARE(QString::fromStdU32String(back.unicode_text()),
             QString::fromStdU32String(U"\u0431\u0435\u0434\u0430\r\n\u0431\u044d\u0434\u0430"));
    QCOMPARE(QString::fromStdString(back.face_at(8)), QStringLiteral("Irmologion Grave"));
    QCOMPARE(QString::fromStdString(back.face_at(7)), QStringLiteral("Irmologion"));
  }

  void positions_beyond_the_text_change_nothing() {
    // A stale word list may name a start the text no longer has.
    QTextEdit editor;
    EditorBridge bridge(&editor);
    bridge.fill(make(U"ab\r\ncd"));
    bridge.select(40, 1);
    QCOMPARE(editor.textCursor().selectedText(), QString());
    CharFormat f;
    f.face = "Irmologion Acute";
    bridge.replace_char(7, U'x', f);
    bridge.replace_char(40, U'x', f);
    QCOMPARE(editor.toPlainText(), QStringLiteral("ab\ncd"));
  }

  // A typed stress mark is no character of the editor's, and comes back into
  // the model on its vowel after edits elsewhere; what is typed right after
  // the marked vowel is not marked.
  void stress_marks_survive_the_editor() {
    QTextEdit editor;
    EditorBridge bridge(&editor);
    bridge.fill(read_plain_text("бо\u0301г сло\u0301во"));
    QCOMPARE(editor.toPlainText(), QStringLiteral("бог слово"));
    QTextCursor c(editor.document());
    c.insertText(QStringLiteral("и "));  // at the start
    c.setPosition(4);                    // after the marked о of бог
    c.insertText(QStringLiteral("о"));
    QVERIFY(!bridge.in_sync());
    const WorkingText t = bridge.read();
    QCOMPARE(QString::fromStdU32String(t.unicode_text()), QStringLiteral("и боог слово"));
    QList<int> marked;
    for (int p = 1; p <= t.length(); ++p)
      if (t.stress_mark_at(p)) marked << p;
    QCOMPARE(marked, QList<int>({4, 10}));
  }

  // Text pasted or typed into the editor is read as the same text loaded from
  // a file is: its marks become flags, its invisible characters go, and the
  // editor loses them too, so that a position names the same letter in both
  // (the word a manual stage selects is the word it asks about).
  void pasted_text_reads_as_a_loaded_document_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("editor");     // the editor's text after the read
    QTest::addColumn<QList<int>>("marked");  // the model's flagged positions
    QTest::newRow("nominal: stress marks") << QString::fromUtf8("Блаже\u0301нный муж, и\u0301же не и\u0301де")
                                           << QString::fromUtf8("Блаженный муж, иже не иде") << QList<int>({5, 16, 23});
    QTest::newRow("nominal: ё") << QString::fromUtf8("Звёздочка") << QString::fromUtf8("Звездочка") << QList<int>({3});
    QTest::newRow("nominal: soft hyphen dropped")
        << QString::fromUtf8("поми\u00adлуй") << QString::fromUtf8("помилуй") << QList<int>();
    QTest::newRow("edge: zero-width characters and a mark after a consonant")
        << QString::fromUtf8("\ufeffсо\u200bве\u0301т\u0301 Ёж\u200d") << QString::fromUtf8("совет Еж")
        << QList<int>({4, 7});
    QTest::newRow("edge: two lines, a mark on the first letter of the second")
        << QString::fromUtf8("мир\nо\u0301ко") << QString::fromUtf8("мир\nоко") << QList<int>({6});
    QTest::newRow("edge: a mark after no letter stays")
        << QString::fromUtf8("a\u0301 1") << QString::fromUtf8("a\u0301 1") << QList<int>();
  }
  void pasted_text_reads_as_a_loaded_document() {
    QFETCH(QString, pasted);
    QFETCH(QString, editor);
    QFETCH(QList<int>, marked);
    QTextEdit edit;
    EditorBridge bridge(&edit);
    WorkingText empty;
    empty.set_typing_face("System");
    bridge.fill(empty);
    edit.insertPlainText(pasted);
    const WorkingText t = bridge.read();
    QCOMPARE(edit.toPlainText(), editor);
    QCOMPARE(QString::fromStdU32String(t.unicode_text()), QString(editor).replace(u'\n', QStringLiteral("\r\n")));
    QList<int> flags;
    for (int p = 1; p <= t.length(); ++p)
      if (t.stress_mark_at(p)) flags << p;
    QCOMPARE(flags, marked);
    // The editor holds what the model holds: read again, it is the same text
    // with nothing more to take in, and each flagged letter is selected where
    // the model has it.
    QVERIFY(bridge.in_sync());
    const WorkingText again = bridge.snapshot();
    QCOMPARE(again.unicode_text(), t.unicode_text());
    for (int p = 1; p <= t.length(); ++p) QCOMPARE(again.stress_mark_at(p), t.stress_mark_at(p));
    for (const int p : marked) {
      bridge.select(p, 1);
      QCOMPARE(edit.textCursor().selectedText(), QString(QChar(static_cast<char16_t>(t.unicode_at(p)))));
    }
  }

  // The user's cursor stays on the letter it was at when the characters
  // before it are taken out.
  void reading_pasted_marks_keeps_the_cursor_in_its_place() {
    QTextEdit edit;
    EditorBridge bridge(&edit);
    WorkingText empty;
    empty.set_typing_face("System");
    bridge.fill(empty);
    edit.insertPlainText(QString::fromUtf8("сло\u0301во и\u0301же"));
    QTextCursor c = edit.textCursor();
    c.setPosition(8);  // before ж
    edit.setTextCursor(c);
    bridge.read();
    QCOMPARE(edit.toPlainText(), QString::fromUtf8("слово иже"));
    QCOMPARE(edit.textCursor().position(), 7);
  }

  // The superscript letters of titled letters are no characters of the
  // editor's either: they ride on their letters through typing beside them,
  // line breaks, deletions, undo and redo, and a stage's rewrite of the letter.
  void superscript_letters_survive_edits() {
    // гди бце хрто: ⷭ over д, ⷣ over ц, ⷪ over р (the model's positions 2, 6, 10).
    auto titled = [] {
      WorkingText t = make(U"\u0433\u0434\u0438 \u0431\u0446\u0435 \u0445\u0440\u0442\u043e");
      t.set_superscript(2, U'\u2DED');
      t.set_superscript(6, U'\u2DE3');
      t.set_superscript(10, U'\u2DEA');
      return t;
    };
    auto held = [](const WorkingText& t) {
      QString s;
      for (int p = 1; p <= t.length(); ++p)
        if (const char32_t l = t.superscript_at(p)) s += QString::number(p) + QString::fromStdU32String({l}) + ' ';
      return s;
    };
    auto insert = [](int at, const QString& s) {
      return [at, s](QTextEdit& e) {
        QTextCursor c(e.document());
        c.setPosition(at);
        c.insertText(s);
      };
    };
    auto erase = [](int at, int count) {
      return [at, count](QTextEdit& e) {
        QTextCursor c(e.document());
        c.setPosition(at);
        c.setPosition(at + count, QTextCursor::KeepAnchor);
        c.removeSelectedText();
      };
    };
    struct Case {
      const char* label;
      std::function<void(QTextEdit&)> edit;
      QString text, held;
    } cases[] = {
        {"nominal: nothing edited", [](QTextEdit&) {}, "гди бце хрто", "2ⷭ 6ⷣ 10ⷪ "},
        {"nominal: typed before the text", insert(0, "и "), "и гди бце хрто", "4ⷭ 8ⷣ 12ⷪ "},
        {"nominal: typed right after a titled letter", insert(2, "дд"), "гддди бце хрто", "2ⷭ 8ⷣ 12ⷪ "},
        {"nominal: a line break after a titled letter, typing after it",
         [](QTextEdit& e) {
           QTextCursor c(e.document());
           c.setPosition(6);
           c.insertText("\nцц");
         },
         "гди бц\r\nцце хрто", "2ⷭ 6ⷣ 14ⷪ "},
        {"edge: the titled letter deleted, the letter typed after it stays plain",
         [](QTextEdit& e) {
           QTextCursor c(e.document());
           c.setPosition(2);
           c.insertText("и");
           c.setPosition(1);
           c.setPosition(2, QTextCursor::KeepAnchor);
           c.removeSelectedText();
         },
         "гии бце хрто", "6ⷣ 10ⷪ "},
        {"edge: a whole word deleted", erase(4, 4), "гди хрто", "2ⷭ 6ⷪ "},
        {"edge: a word deleted and the deletion undone",
         [&](QTextEdit& e) {
           erase(4, 4)(e);
           e.undo();
         },
         "гди бце хрто", "2ⷭ 6ⷣ 10ⷪ "},
        {"edge: undone and redone",
         [&](QTextEdit& e) {
           erase(0, 4)(e);
           e.undo();
           e.redo();
         },
         "бце хрто", "2ⷣ 6ⷪ "},
    };
    for (const Case& c : cases) {
      QTextEdit editor;
      EditorBridge bridge(&editor);
      bridge.fill(titled());
      c.edit(editor);
      const WorkingText t = bridge.read();
      QCOMPARE(QString::fromStdU32String(t.unicode_text()), c.text);
      QVERIFY2(held(t) == c.held, qPrintable(QStringLiteral("%1: %2").arg(c.label, held(t))));
      // Read again with nothing edited, the editor gives the same.
      QCOMPARE(held(bridge.snapshot()), c.held);
    }

    // A stage gives a titled letter another face: its superscript letter and
    // the neighbours' stay.
    QTextEdit editor;
    EditorBridge bridge(&editor);
    const WorkingText t = titled();
    bridge.fill(t);
    CharFormat titla = t.format_at(6);
    titla.face = "Irmologion Titla";
    bridge.replace_chars({CharChange{6, U'\u0446', titla, false, U'\u2DE3'}, CharChange{5, U'\u0431', titla}});
    editor.textCursor().insertText(QStringLiteral(" "));  // any edit: the model is read back from the editor
    const WorkingText back = bridge.read();
    QCOMPARE(held(back), QStringLiteral("3ⷭ 7ⷣ 11ⷪ "));
    QCOMPARE(QString::fromStdString(back.face_at(7)), QStringLiteral("Irmologion Titla"));
  }

  // A no-break space copied from the editor is one on the clipboard, and
  // pasted back it stays one (QTextEdit's own copy makes it a plain space).
  void copy_and_paste_keep_the_no_break_space() {
    WorkingTextEdit editor;
    EditorBridge bridge(&editor);
    bridge.fill(make(U"\u0430\u00a0\u0431\n\u0432"));
    editor.selectAll();
    editor.copy();
    QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("\u0430\u00a0\u0431\n\u0432"));
    QTextCursor end(editor.document());
    end.movePosition(QTextCursor::End);
    editor.setTextCursor(end);
    editor.paste();
    const WorkingText back = bridge.read();
    int no_break = 0;
    for (int p = 1; p <= back.length(); ++p) no_break += back.at(p) == 0xA0;
    QCOMPARE(no_break, 2);
  }

  // Copy, cut and paste within the program's editor carry the superscript
  // letters and stress marks with their letters; one undo takes a paste back.
  void copy_and_paste_carry_superscript_letters() {
    WorkingTextEdit editor;
    EditorBridge bridge(&editor);
    // гди бце хрто, ⷭ over д, ⷣ over ц; the о of хрто stressed.
    WorkingText t = make(U"\u0433\u0434\u0438 \u0431\u0446\u0435 \u0445\u0440\u0442\u043e");
    t.set_superscript(2, U'\u2DED');
    t.set_superscript(6, U'\u2DE3');
    t.set_stress_mark(12, true);
    bridge.fill(t);
    auto held = [&bridge] {
      const WorkingText r = bridge.read();
      QString s = QString::fromStdU32String(r.unicode_text()) + QStringLiteral(" |");
      for (int p = 1; p <= r.length(); ++p) {
        if (const char32_t l = r.superscript_at(p))
          s += QStringLiteral(" %1%2").arg(p).arg(QString::fromStdU32String({l}));
        if (r.stress_mark_at(p)) s += QStringLiteral(" %1'").arg(p);
      }
      return s;
    };
    auto select = [&editor](int from, int to) {
      QTextCursor c(editor.document());
      c.setPosition(from);
      c.setPosition(to, QTextCursor::KeepAnchor);
      editor.setTextCursor(c);
    };

    select(4, 12);  // "бце хрто": a superscript letter and a stress mark
    editor.copy();
    select(12, 12);
    editor.insertPlainText(QStringLiteral(" "));
    editor.paste();
    QCOMPARE(held(), QStringLiteral("гди бце хрто бце хрто | 2ⷭ 6ⷣ 12' 15ⷣ 21'"));

    select(0, 4);  // "гди " cut and put at the end
    editor.cut();
    select(editor.document()->characterCount() - 1, editor.document()->characterCount() - 1);
    editor.insertPlainText(QStringLiteral(" "));
    editor.paste();
    QCOMPARE(held(), QStringLiteral("бце хрто бце хрто гди  | 2ⷣ 8' 11ⷣ 17' 20ⷭ"));
    editor.undo();
    QCOMPARE(held(), QStringLiteral("бце хрто бце хрто  | 2ⷣ 8' 11ⷣ 17'"));

    // Text from elsewhere is pasted as it comes.
    QApplication::clipboard()->setText(QStringLiteral("дц"));
    select(0, 0);
    editor.paste();
    QCOMPARE(held(), QStringLiteral("дцбце хрто бце хрто  | 4ⷣ 10' 13ⷣ 19'"));
  }

  void empty_text_gives_its_typing_face_to_new_text() {
    QTextEdit editor;
    EditorBridge bridge(&editor);
    WorkingText t;
    t.set_typing_face("System");
    bridge.fill(t);
    QTest::keyClicks(&editor, QStringLiteral("x"));
    QCOMPARE(QString::fromStdString(bridge.read().face_at(1)), QStringLiteral("System"));
  }
};

QTEST_MAIN(EditorBridgeTest)
#include "test_editor_bridge.moc"
