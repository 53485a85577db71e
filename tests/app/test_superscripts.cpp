// Superscript letters in the program: a Unicode Church Slavonic text loaded
// keeps them over their titled letters (the editor shows the Irmologion
// letters, which draw the plain titla), and the Unicode preview's export
// writes them back.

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
};

QTEST_MAIN(SuperscriptsTest)
#include "test_superscripts.moc"
