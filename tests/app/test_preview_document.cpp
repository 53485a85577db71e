// The preview's document after edits, drawn again only where the text
// changed, against the same text drawn whole: every block's characters and
// every character's format must agree, after each kind of edit and after a
// long run of random ones; and an edit in one paragraph draws that one only.

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>
#include <functional>
#include <random>

#include "preview_document.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/working_text.h"

using namespace rubrikon;
using rubrikon::app::PreviewDocument;

namespace {

QTextCharFormat shown_format(const CharFormat& f) {
  QTextCharFormat q;
  q.setFontFamilies({QStringLiteral("serif")});
  q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  q.setFontItalic(f.italic);
  if (f.color) q.setForeground(QColor(f.color->r, f.color->g, f.color->b));
  return q;
}

// The document as comparable text: one line a block, every fragment with
// the format properties the preview sets.
QString dump(const QTextDocument& doc) {
  QString out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat c = f.charFormat();
      out += QStringLiteral("[%1|%2%3%4]")
                 .arg(f.text(), c.fontFamilies().toStringList().join(','), c.fontWeight() == QFont::Bold ? "b" : "",
                      c.fontItalic() ? "i" : "");
      if (c.hasProperty(QTextFormat::ForegroundBrush)) out += c.foreground().color().name();
    }
    out += '\n';
  }
  return out;
}

QString drawn_whole(const WorkingText& t) {
  QTextDocument doc;
  PreviewDocument(shown_format).draw_all(doc, t);
  return dump(doc);
}

void add(WorkingText& t, const char* utf8, const char* face = "Irmologion", bool bold = false) {
  CharFormat f;
  f.face = face;
  f.bold = bold;
  t.append_bytes(cp1251::from_utf8(utf8), t.formats().intern(f));
}

// Paragraphs of every shape: CR LF, a lone LF and a lone CR, an empty
// paragraph, marks given by faces, a bold run and a face outside the family.
WorkingText sample() {
  WorkingText t;
  add(t, "Блаже");
  add(t, "н", "Irmologion Acute");
  add(t, "ъ мужъ\r\n");
  add(t, "и", "Irmologion Breathing");
  add(t, "же не иде\n");
  add(t, "\r\n");
  add(t, "на совэтъ", "Irmologion", true);
  add(t, "\r");
  add(t, "нечестивыхъ w", "Arial");
  add(t, "\r\nи на пути грэшныхъ");
  return t;
}

using Edit = std::function<void(WorkingText&)>;

}  // namespace

Q_DECLARE_METATYPE(Edit)

class PreviewDocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void edits_give_what_a_whole_redraw_gives_data() {
    QTest::addColumn<Edit>("edit");
    const auto bytes = [](const char* utf8) { return cp1251::from_utf8(utf8); };
    QTest::newRow("insert: a letter inside a paragraph") << Edit([=](WorkingText& t) { t.replace(3, 0, bytes("х")); });
    QTest::newRow("insert: at the start") << Edit([=](WorkingText& t) { t.replace(1, 0, bytes("О ")); });
    QTest::newRow("insert: at the end") << Edit([=](WorkingText& t) { t.replace(t.length() + 1, 0, bytes(" аминь")); });
    QTest::newRow("insert: a line end splits a paragraph")
        << Edit([=](WorkingText& t) { t.replace(4, 0, bytes("\r\n")); });
    QTest::newRow("insert: paragraphs after the last line end")
        << Edit([=](WorkingText& t) { t.replace(t.length() + 1, 0, bytes("\r\nа\r\n\r\nб")); });
    QTest::newRow("insert: LF after a lone CR joins the two into one line end") << Edit([=](WorkingText& t) {
      for (int p = 1; p <= t.length(); ++p)
        if (t.unicode_at(p) == U'\r' && t.unicode_at(p + 1) != U'\n') return t.replace(p + 1, 0, "\n");
    });
    QTest::newRow("insert: CR before a lone LF") << Edit([=](WorkingText& t) {
      for (int p = 2; p <= t.length(); ++p)
        if (t.unicode_at(p) == U'\n' && t.unicode_at(p - 1) != U'\r') return t.replace(p, 0, "\r");
    });
    QTest::newRow("delete: a letter") << Edit([=](WorkingText& t) { t.replace(2, 1, ""); });
    QTest::newRow("delete: the first character") << Edit([=](WorkingText& t) { t.replace(1, 1, ""); });
    QTest::newRow("delete: the last character") << Edit([=](WorkingText& t) { t.replace(t.length(), 1, ""); });
    QTest::newRow("delete: across line ends") << Edit([=](WorkingText& t) { t.replace(10, 20, ""); });
    QTest::newRow("delete: the LF of a CR LF") << Edit([=](WorkingText& t) {
      for (int p = 1; p < t.length(); ++p)
        if (t.unicode_at(p) == U'\r' && t.unicode_at(p + 1) == U'\n') return t.replace(p + 1, 1, "");
    });
    QTest::newRow("delete: an empty paragraph") << Edit([=](WorkingText& t) {
      for (int p = 2; p < t.length(); ++p)
        if (t.unicode_at(p) == U'\r' && t.unicode_at(p - 1) == U'\n') return t.replace(p, 2, "");
    });
    QTest::newRow("delete: everything") << Edit([=](WorkingText& t) { t.replace(1, t.length(), ""); });
    QTest::newRow("face: a mark on one letter") << Edit([=](WorkingText& t) { t.set_face(3, 1, "Irmologion Grave"); });
    QTest::newRow("face: a mark taken off") << Edit([=](WorkingText& t) { t.set_face(6, 1, "Irmologion"); });
    QTest::newRow("face: across lines, outside the family")
        << Edit([=](WorkingText& t) { t.set_face(5, 25, "Times New Roman"); });
    QTest::newRow("edits: in the first and the last paragraph") << Edit([=](WorkingText& t) {
      t.replace(t.length(), 1, bytes("я"));
      t.replace(1, 1, bytes("б"));
    });
    QTest::newRow("edits: the same text again") << Edit([](WorkingText&) {});
  }
  void edits_give_what_a_whole_redraw_gives() {
    QFETCH(Edit, edit);
    QTextDocument doc;
    PreviewDocument shown(shown_format);
    WorkingText t = sample();
    shown.draw_all(doc, t);
    QCOMPARE(dump(doc), drawn_whole(t));

    edit(t);
    shown.update(doc, t);
    QCOMPARE(dump(doc), drawn_whole(t));
    // And back: the reverse edit as a second change.
    shown.update(doc, sample());
    QCOMPARE(dump(doc), drawn_whole(sample()));
  }

  void from_and_to_an_empty_text() {
    QTextDocument doc;
    PreviewDocument shown(shown_format);
    shown.draw_all(doc, WorkingText());
    QCOMPARE(dump(doc), drawn_whole(WorkingText()));
    QCOMPARE(shown.update(doc, sample()), 6);
    QCOMPARE(dump(doc), drawn_whole(sample()));
    shown.update(doc, WorkingText());
    QCOMPARE(dump(doc), drawn_whole(WorkingText()));
  }

  // Many small edits one after another, each checked: lone and paired line
  // ends, faces and bold runs appear and go at random places.
  void random_edits_give_what_a_whole_redraw_gives() {
    std::mt19937 rng(11);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* pieces[] = {"а", "б", "\r", "\n", "\r\n", "и ", "ъ", "w"};
    const char* faces[] = {"Irmologion", "Irmologion Acute", "Irmologion Breathing", "Arial"};
    QTextDocument doc;
    PreviewDocument shown(shown_format);
    WorkingText t = sample();
    shown.draw_all(doc, t);
    for (int step = 0; step < 400; ++step) {
      const int n = t.length();
      switch (pick(4)) {
        case 0:
        case 1: {
          std::string s;
          for (int k = 1 + pick(3); k > 0; --k) s += cp1251::from_utf8(pieces[pick(8)]);
          t.replace(1 + pick(n + 1), 0, s);
          break;
        }
        case 2:
          if (n > 0) {
            const int at = 1 + pick(n);
            t.replace(at, std::min(1 + pick(4), n - at + 1), "");
          }
          break;
        default:
          if (n > 0) {
            const int at = 1 + pick(n);
            t.set_face(at, std::min(1 + pick(6), n - at + 1), faces[pick(4)]);
          }
      }
      shown.update(doc, t);
      QVERIFY2(dump(doc) == drawn_whole(t), qPrintable(QStringLiteral("after step %1").arg(step)));
    }
  }

  void an_edit_in_one_paragraph_draws_that_paragraph() {
    WorkingText t;
    for (int i = 0; i < 200; ++i) add(t, "блаженъ мужъ\r\n");
    QTextDocument doc;
    PreviewDocument shown(shown_format);
    QCOMPARE(shown.draw_all(doc, t), 200);
    t.set_face(14 * 100 + 3, 1, "Irmologion Acute");
    QCOMPARE(shown.update(doc, t), 1);
    t.replace(14 * 150 + 1, 0, cp1251::from_utf8("и "));
    QCOMPARE(shown.update(doc, t), 1);
    QCOMPARE(shown.update(doc, t), 0);
    QCOMPARE(dump(doc), drawn_whole(t));
  }
};

QTEST_MAIN(PreviewDocumentTest)
#include "test_preview_document.moc"
