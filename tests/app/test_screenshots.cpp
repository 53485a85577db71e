// Offscreen pictures of the windows, for a person to look at: the main window
// idle and while the manual accent stage asks a word, and the settings panel.
// Written to the build tree's tests/app/screenshots/.

#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "app_test_util.h"
#include "main_window.h"
#include "manual_panel.h"
#include "program.h"
#include "settings_panel.h"

using namespace rubrikon::app;

class ScreenshotTest : public QObject {
  Q_OBJECT

  static void save(QWidget& w, const char* name) {
    QDir().mkpath(QStringLiteral(RUBRIKON_SCREENSHOT_DIR));
    const QString path = QStringLiteral(RUBRIKON_SCREENSHOT_DIR "/%1.png").arg(QString::fromUtf8(name));
    const QPixmap shot = w.grab();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(path));
  }

 private slots:
  void windows() {
    test::ProgramFixture fixture;
    QVERIFY(fixture.start());
    Program& program = fixture.program();
    MainWindow& form = fixture.form();
    save(form, "main_window");

    program.settings_panel().show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.settings_panel()));
    save(program.settings_panel(), "settings_panel");
    program.settings_panel().hide();

    form.editor().setPlainText(QString::fromUtf8("Господи, воззвах к тебе, услыши мя.\nВнемли гласу моления моего."));
    QTest::mouseClick(form.findChild<QPushButton*>("start"), Qt::LeftButton);
    QTRY_VERIFY(!form.panel().position_button(1)->text().trimmed().isEmpty());
    QTest::qWait(50);
    save(form, "main_window_manual_stage");
    QTest::mouseClick(form.findChild<QPushButton*>("miss_step"), Qt::LeftButton);
    QTRY_COMPARE(form.status_text(1), QStringLiteral("Placing iat manual"));
    QTRY_VERIFY(!form.panel().position_button(1)->text().trimmed().isEmpty());
    QTest::qWait(50);
    save(form, "main_window_iat_stage");
    QTest::mouseClick(form.findChild<QPushButton*>("miss_step"), Qt::LeftButton);
    QTRY_VERIFY(!form.chain().running());
  }
};

QTEST_MAIN(ScreenshotTest)
#include "test_screenshots.moc"
