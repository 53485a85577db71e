// "Rubric" (Ctrl+R, and in the editor's menu): the selection turns cinnabar,
// and back to the automatic colour; its faces stay, the rest of the text
// keeps its colours (a red of a loaded RTF included), and the red goes into
// the saved RTF and the Unicode pages.

#include <QAction>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include "app_test_util.h"
#include "main_window.h"
#include "program.h"
#include "rubrikon/document.h"
#include "rubrikon/unicode/page_export.h"
#include "rubrikon/zip_archive.h"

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
};

QTEST_MAIN(RubricTest)
#include "test_rubric.moc"
