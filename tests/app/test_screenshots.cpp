// Pictures of the windows, for a person to look at: the main window idle,
// at the size it opens at on a 1280 x 900 screen, while the manual stages ask
// a word (a 30-letter one too); the settings panel; the grabber after "Add to base"; the
// window of "Korni"; the Unicode preview; then the same windows in
// Russian. Written to the build tree's tests/app/screenshots/. Offscreen under
// ctest; run the binary with QT_QPA_PLATFORM=xcb on an X display (Xvfb) to
// see them as X draws them.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "app_test_util.h"
#include "dialogs.h"
#include "grabber_window.h"
#include "main_window.h"
#include "manual_panel.h"
#include "program.h"
#include "settings_panel.h"
#include "translation.h"
#include "window_place.h"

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

  // The windows as a user first meets them, in English, then in Russian.
  void windows_at_their_opening_size_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("ru") << "ru";
  }
  void windows_at_their_opening_size() {
    QFETCH(QString, language);
    if (language == QLatin1String("ru")) QVERIFY(install_translation(*QCoreApplication::instance(), language));
    auto name = [&](const char* what) { return QStringLiteral("%1_%2").arg(QString::fromUtf8(what), language); };
    test::ProgramFixture fixture;
    QVERIFY(fixture.start());
    Program& program = fixture.program();
    MainWindow& form = fixture.form();
    form.setGeometry(opening_geometry(QRect(0, 0, 1280, 900), form.minimumSize()));
    QTest::qWait(50);
    save(form, name("main_window_opening").toUtf8().constData());

    program.settings_panel().show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.settings_panel()));
    save(program.settings_panel(), name("settings_panel").toUtf8().constData());
    program.settings_panel().hide();

    // A word of 30 letters on the panel.
    form.editor().setPlainText(QString::fromUtf8("Высокопревосходительствующими."));
    QTest::mouseClick(form.findChild<QPushButton*>("start"), Qt::LeftButton);
    QTRY_VERIFY(!form.panel().position_button(1)->text().trimmed().isEmpty());
    QTest::qWait(50);
    save(form, name("panel_30_letters").toUtf8().constData());
    form.panel().position_click(15);  // on along the word
    QTest::qWait(50);
    save(form, name("panel_30_letters_on").toUtf8().constData());
    // Both manual stages missed, each once it has begun.
    for (int i = 0; i < 100 && form.chain().running(); ++i) {
      if (form.findChild<QPushButton*>("miss_step")->isEnabled())
        QTest::mouseClick(form.findChild<QPushButton*>("miss_step"), Qt::LeftButton);
      QTest::qWait(50);
    }
    QVERIFY(!form.chain().running());

    // The grabber after "Add to base".
    QTest::mouseClick(form.findChild<QPushButton*>("grabber"), Qt::LeftButton);
    GrabberWindow& grabber = program.grabber();
    QVERIFY(QTest::qWaitForWindowExposed(&grabber));
    grabber.findChild<QPlainTextEdit*>("accent_list")->setPlainText(QString::fromUtf8("\nслово 2 Acute\nмир 2 Acute"));
    QTest::mouseClick(grabber.findChild<QPushButton*>("add_accents"), Qt::LeftButton);
    QTest::qWait(50);
    save(grabber, name("grabber_added").toUtf8().constData());
    grabber.hide();
    QTRY_VERIFY(!grabber.waiter_busy());

    // "Korni" over a verse: a row per word.
    fixture.dir().write(QStringLiteral("korbasen.txt"), {"сов", "муж", "благ", "нечест", "ид"});
    fixture.dir().write(QStringLiteral("sufbasen.txt"), {"енн", "ив", "ых", "ет"});
    form.editor().setPlainText(QString::fromUtf8("Блаженный муж, иже не иде на совет нечестивых"));
    QTest::mouseClick(form.findChild<QPushButton*>("korni"), Qt::LeftButton);
    QCOMPARE(fixture.dialogs().tables.size(), 1);
    const auto korni = table_window(&form, fixture.dialogs().tables[0]);
    korni->show();
    QVERIFY(QTest::qWaitForWindowExposed(korni.get()));
    save(*korni, name("korni").toUtf8().constData());
    korni->hide();

    // The Unicode preview of the same verse.
    QTest::mouseClick(form.findChild<QPushButton*>("unicode_preview"), Qt::LeftButton);
    QWidget* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("UnicodePreview")) preview = w;
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    save(*preview, name("unicode_preview").toUtf8().constData());
    preview->hide();
  }
};

QTEST_MAIN(ScreenshotTest)
#include "test_screenshots.moc"
