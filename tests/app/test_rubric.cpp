// "Rubric" (Ctrl+R, and in the editor's menu): the selection turns cinnabar,
// and back to the automatic colour; its faces stay, the rest of the text
// keeps its colours (a red of a loaded RTF included), and the red goes into
// the saved RTF and the Unicode pages, after a whole run of the stages too.

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include "app_test_util.h"
#include "main_window.h"
#include "manual_panel.h"
#include "program.h"
#include "rubrikon/document.h"
#include "rubrikon/unicode/church_slavonic.h"
#include "rubrikon/unicode/page_export.h"
#include "rubrikon/zip_archive.h"
#include "unicode_preview.h"

using namespace rubrikon;
using namespace rubrikon::app;
using rubrikon::app::test::ProgramFixture;

namespace {

const Rgb kOwnRed{200, 0, 0};
const test::TextPiece kFixture[] = {
    {"Б", "Irmologion"},  {"о", "Irmologion Acute"}, {"г ", "Irmologion"},           {"а", "Irmologion Breathing"},
    {"зъ", "Irmologion"}, {"\r\n", "Irmologion"},    {"мэр", "Irmologion", kOwnRed}, {" wтче", "Irmologion"},
};

// One letter a character: 'r' cinnabar, 'o' the loaded red, '-' no colour,
// '?' another colour; '/' a line end's CR or LF, whatever its colour.
QString colours(const WorkingText& t) {
  QString s;
  for (int p = 1; p <= t.length(); ++p) {
    const auto& c = t.format_at(p).color;
    if (t.unicode_at(p) == U'\r' || t.unicode_at(p) == U'\n') {
      s += '/';
      continue;
    }
    s += !c ? '-' : *c == unicode::kCinnabar ? 'r' : *c == kOwnRed ? 'o' : '?';
  }
  return s;
}
QString faces(const WorkingText& t) {
  QString s;
  for (int p = 1; p <= t.length(); ++p) s += QString::fromStdString(t.face_at(p)) + '|';
  return s;
}

}  // namespace

class RubricTest : public QObject, protected ProgramFixture {
  Q_OBJECT

 private:
  void load(const QString& path) {
    if (!form().text_saved()) dialogs().confirm_answers.push_back(Answer::Yes);
    dialogs().open_answers.push_back(path);
    QTest::mouseClick(child<QPushButton>("load"), Qt::LeftButton);
  }
  void select(int from0, int count) {
    QTextCursor c = form().editor().textCursor();
    c.setPosition(from0);
    c.setPosition(from0 + count, QTextCursor::KeepAnchor);
    form().editor().setTextCursor(c);
  }
  QAction* rubric() { return form().editor().findChild<QAction*>(QStringLiteral("rubric")); }
  QByteArray exported(const QString& name) {
    const QString out = dir().file(name);
    dialogs().save_answers.push_back(out);
    form().unicode_preview().export_unicode();
    return test::file_bytes(out);
  }
  static QByteArray zip_member(const QByteArray& zip, const char* name) {
    for (const auto& m : zip::read_archive(zip.toStdString(), "out.odt"))
      if (m.name == name) return QByteArray::fromStdString(m.data);
    return "<missing>";
  }

 private slots:
  void init() { QVERIFY(start(test::WindowWait::Active)); }
  void cleanup() { stop(); }

  void paints_the_selection_and_back() {
    const QString path = dir().file("doc.rtf");
    save_rtf(path.toStdString(), test::text_of_pieces(kFixture));
    load(path);
    const QString loaded_faces = faces(form().working_text());
    QCOMPARE(colours(form().working_text()), QStringLiteral("-------//ooo-----"));
    QVERIFY(rubric());
    QCOMPARE(rubric()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));

    // The editor's positions count a line end once: "Бог азъ" then "мѣр wтче".
    select(1, 5);  // "ог аз"
    rubric()->trigger();
    QCOMPARE(colours(form().working_text()), QStringLiteral("-rrrrr-//ooo-----"));
    QCOMPARE(faces(form().working_text()), loaded_faces);
    QVERIFY(!form().text_saved());

    // Over the loaded red: cinnabar where selected, the loaded red beyond.
    select(8, 2);
    rubric()->trigger();
    QCOMPARE(colours(form().working_text()), QStringLiteral("-rrrrr-//rro-----"));

    // The selection starts on cinnabar: back to the automatic colour, the
    // loaded red in it too, the faces kept.
    select(1, 10);
    rubric()->trigger();
    QCOMPARE(colours(form().working_text()), QStringLiteral("-------//--------"));
    QCOMPARE(faces(form().working_text()), loaded_faces);

    // Nothing selected: nothing changes.
    select(0, 0);
    rubric()->trigger();
    QCOMPARE(colours(form().working_text()), QStringLiteral("-------//--------"));
  }

  void red_survives_the_rtf_and_the_pages() {
    const QString path = dir().file("doc.rtf");
    save_rtf(path.toStdString(), test::text_of_pieces(kFixture));
    load(path);
    select(0, 3);
    rubric()->trigger();
    const QString saved = dir().file("saved.rtf");
    dialogs().save_answers.push_back(saved);
    QVERIFY(form().on_save_clicked());
    const WorkingText back = load_document(saved.toStdString());
    QCOMPARE(colours(back), QStringLiteral("rrr----//ooo-----"));

    const std::string odt = unicode::to_odt(back);
    std::string content;
    for (const auto& m : zip::read_archive(odt, "saved.odt"))
      if (m.name == "content.xml") content = m.data;
    QVERIFY2(content.find("<text:span text:style-name=\"Rubric\">Бо\u0301г</text:span>") != std::string::npos,
             content.c_str());
    const std::string tex = unicode::to_tex(back, {.tex_form = unicode::TexForm::Body});
    QVERIFY2(tex.starts_with("\\cuKinovar{Бо\u0301г}"), tex.c_str());
    QVERIFY2(tex.find("\\cuKinovar{м\u0463р}") != std::string::npos, tex.c_str());
  }

  // Typed Russian with a red of its own, two words painted with Rubric, then
  // Start: every stage (titles, hard signs, breathings, the accents, the
  // manual accents answered with a click, iat) rewrites the words, and each
  // converted word keeps its colour to the last letter, with no colour on
  // the words beside it; Save and the export carry the same.
  void red_survives_a_whole_run() {
    dir().write("titbasen.txt", {"отче оче 2 Irmologion SimplexTitled"});
    dir().write("udbasen.txt", {"oче 1 Acute", "наш 2 Acute", "иже 1 Acute", "eси 3 Grave"});
    dir().write("iatbasen.txt", {"иже 0", "oче 0", "наш 0", "eси 0"});
    program().settings().guess_unknown = false;
    const test::TextPiece typed[] = {
        {"Отче ", "Times New Roman"},
        {"наш", "Times New Roman", kOwnRed},
        {" иже еси небо свят\r\n", "Times New Roman"},
    };
    const QString path = dir().file("typed.rtf");
    save_rtf(path.toStdString(), test::text_of_pieces(typed));
    load(path);
    select(0, 4);  // Отче
    rubric()->trigger();
    select(17, 4);  // небо
    rubric()->trigger();
    QCOMPARE(colours(form().working_text()), QStringLiteral("rrrr-ooo---------rrrr-----//"));

    test::QueuedCounter asked(&form().chain(), &StageChain::letterMarked);
    QTest::mouseClick(child<QPushButton>("start"), Qt::LeftButton);
    int answers = 0;
    qsizetype seen = 0;
    for (int guard = 0; guard < 100 && form().chain().running(); ++guard) {
      QTRY_VERIFY_WITH_TIMEOUT(!form().chain().running() || asked.size() > seen, 10000);
      QCoreApplication::processEvents();
      seen = asked.size();
      if (!form().chain().running()) break;
      if (form().status_text(1) == QLatin1String("Placing accents manual")) {
        int k = 1;  // the first vowel: only vowels' buttons are enabled
        while (k < 15 && !form().panel().position_button(k)->isEnabled()) ++k;
        QTest::mouseClick(form().panel().position_button(k), Qt::LeftButton);
        ++answers;
      } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
      }
    }
    QTRY_VERIFY(!form().chain().running());
    QVERIFY2(answers >= 2, qPrintable(QStringLiteral("%1 answers").arg(answers)));  // небо and свят
    QCOMPARE(dialogs().errors, QStringList());

    // The converted words: оч҃е нашъ и҆́же є҆сѝ не́бо свѧтъ, or near it.
    const WorkingText& run = form().working_text();
    const QStringList words = QString::fromStdString(unicode::to_utf8(run)).trimmed().split(u' ');
    QCOMPARE(words.size(), 6);
    QVERIFY2(words[1].endsWith(QString::fromUtf8("ъ")) && words[5].endsWith(QString::fromUtf8("ъ")),
             qPrintable(words.join(' ')));
    QString want;
    const QStringList page_words = QString::fromStdString(cp1251::to_utf8(run.text())).trimmed().split(u' ');
    const QString of_word = QStringLiteral("r-o---r-");
    for (qsizetype k = 0; k < page_words.size(); ++k) {
      if (k > 0) want += '-';
      want += QString(page_words[k].size(), of_word[k == 0 ? 0 : k == 1 ? 2 : k == 4 ? 6 : 1]);
    }
    want += QStringLiteral("//");
    QCOMPARE(colours(run), want);
    // The editor shows the same, so an edit after the run reads them back.
    QCOMPARE(colours(form().bridge().snapshot()), want);
    // The manual answer set an accent face in the red word.
    bool accented = false;
    for (int p = 1; p <= run.length(); ++p)
      if (run.format_at(p).color == unicode::kCinnabar && run.face_at(p).ends_with("Acute")) accented = true;
    QVERIFY(accented);

    const QString saved = dir().file("saved.rtf");
    dialogs().save_answers.push_back(saved);
    QVERIFY(form().on_save_clicked());
    QCOMPARE(colours(load_document(saved.toStdString())), want);

    const QByteArray content = zip_member(exported("out.odt"), "content.xml");
    const QByteArray tex = exported("out.tex");
    const QByteArray html = exported("out.html");
    // The TeX page writes a loaded red as the rubric red too; ODF and HTML keep its shade.
    for (const qsizetype k : {0, 1, 4}) {
      const QByteArray w = words[k].toUtf8();
      const QByteArray style = k == 1 ? "Colour_20_c80000" : "Rubric";
      QVERIFY2(content.contains("<text:span text:style-name=\"" + style + "\">" + w + "</text:span>"),
               content.constData());
      QVERIFY2(tex.contains("\\cuKinovar{" + w + "}"), tex.constData());
      const QByteArray colour = k == 1 ? "#c80000" : "#cc0803";
      QVERIFY2(html.contains("<span style=\"color:" + colour + ";\">" + w + "</span>"), html.constData());
    }
    QCOMPARE(tex.count("\\cuKinovar{"), 3);
    QCOMPARE(content.count("<text:span "), 3);
  }
};

QTEST_MAIN(RubricTest)
#include "test_rubric.moc"
