// Every caption of every window can be read, in English and in Russian: no
// caption is wider or taller than its control, none runs out of its window or
// frame, none lies under another control or runs into another caption. The
// windows are checked as the user meets them: the main window at its smallest
// size and at the size it opens at on a 1280 x 900 screen, idle, asking a
// word of 30 letters in either manual stage, and after a run whose summary
// says that base lines were passed over; the settings panel; the grabber
// after "Add to base"; the Unicode preview; the window of "Korni".

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>
#include <QtTest>

#include "app_test_util.h"
#include "caption_fit.h"
#include "dialogs.h"
#include "grabber_window.h"
#include "main_window.h"
#include "manual_panel.h"
#include "program.h"
#include "settings_panel.h"
#include "translation.h"
#include "ui_text.h"
#include "unicode_preview.h"
#include "window_place.h"

using namespace rubrikon::app;

namespace {

// The faults of `w`, each line naming the control, for the failure message.
// A text just set reaches its label's geometry only when the posted layout
// request is taken, which a loaded machine may not have done yet: the
// captions are measured until they fit, and a caption that stays cut fails
// after the wait.
#define VERIFY_CAPTIONS_FIT(w, with_hidden, when)        \
  QTRY_VERIFY2(fit_faults((w), (with_hidden)).isEmpty(), \
               qPrintable(QStringLiteral(when ":\n") + fit_faults((w), (with_hidden)).join('\n')))

// At the smallest size the status bar's texts may be longer than the bar:
// only its buttons are held to it there.
QStringList fit_faults(const QWidget& w, bool smallest) {
  QStringList faults = caption_faults(w, smallest);
  if (smallest) faults.removeIf([](const QString& f) { return f.startsWith(QLatin1String("status_panel")); });
  return faults;
}

}  // namespace

class CaptionFitTest : public QObject {
  Q_OBJECT

  void languages() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("ru") << "ru";
  }
  // The language of the row, installed before the program builds its windows.
  // An earlier row's translation is taken off first.
  static bool use_language() {
    QFETCH(QString, language);
    QCoreApplication& app = *QCoreApplication::instance();
    for (QTranslator* t : app.findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
    return install_translation(app, language);
  }

 private slots:
  // The measure itself: a caption wider than its button, one under a
  // control stacked above it, and one running into its neighbour's.
  void the_measure_sees_each_fault() {
    QWidget window;
    window.resize(300, 100);
    auto* narrow = new QPushButton(QStringLiteral("A rather long caption"), &window);
    narrow->setObjectName(QStringLiteral("narrow"));
    narrow->setGeometry(0, 0, 40, 20);
    auto* wide = new QPushButton(QStringLiteral("Wide"), &window);
    wide->setObjectName(QStringLiteral("wide"));
    wide->setGeometry(0, 40, 200, 20);
    QStringList faults = caption_faults(window);
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults[0].startsWith(QLatin1String("narrow \"A rather long caption\": is cut")), qPrintable(faults[0]));

    narrow->setGeometry(0, 0, 200, 20);
    auto* cover = new QWidget(&window);
    cover->setObjectName(QStringLiteral("cover"));
    cover->setGeometry(90, 40, 20, 20);  // over the middle of "Wide"
    faults = caption_faults(window);
    QCOMPARE(faults, QStringList{QStringLiteral("wide \"Wide\": is under cover")});
    cover->setGeometry(0, 70, 20, 20);  // clear of it
    QVERIFY(caption_faults(window).isEmpty());
    cover->hide();
    QVERIFY(caption_faults(window).isEmpty());

    auto* radio = new QRadioButton(QStringLiteral("A radio button's long caption"), &window);
    radio->setObjectName(QStringLiteral("radio"));
    radio->setGeometry(0, 70, 250, 20);
    auto* sample = new QLabel(QStringLiteral("x"), &window);
    sample->setObjectName(QStringLiteral("sample"));
    sample->setGeometry(60, 70, 20, 20);
    faults = caption_faults(window);
    QCOMPARE(faults, (QStringList{QStringLiteral("radio \"A radio button's long caption\": is under sample"),
                                  QStringLiteral("sample \"x\": runs into radio")}));
    sample->setText(QStringLiteral("outside"));
    sample->setGeometry(270, 70, 60, 20);
    faults = caption_faults(window);
    QCOMPARE(faults, QStringList{QStringLiteral("sample \"outside\": runs out of QWidget")});
    // A hidden control counts only when asked for.
    sample->hide();
    QVERIFY(caption_faults(window).isEmpty());
    QCOMPARE(caption_faults(window, true).size(), 1);
  }

  void main_window_data() { languages(); }
  void main_window() {
    QVERIFY(use_language());
    test::ProgramFixture fixture;
    fixture.prepare();
    // A wrong line, which the run's summary reports as passed over.
    fixture.dir().write(QStringLiteral("udbasen.txt"), {"мир"});
    QVERIFY(fixture.launch());
    MainWindow& form = fixture.form();
    VERIFY_CAPTIONS_FIT(form, true, "at the smallest size, every control shown");
    const QRect opening = opening_geometry(QRect(0, 0, 1280, 900), form.minimumSize());
    form.setGeometry(opening);
    // On X the new size comes back from the server, later: measured before
    // then, the captions would be those of the smallest size again.
    QTRY_COMPARE(form.size(), opening.size());
    VERIFY_CAPTIONS_FIT(form, false, "at the opening size");

    form.editor().setPlainText(QString::fromUtf8("Высокопревосходительствующими."));
    QTest::mouseClick(form.findChild<QPushButton*>("start"), Qt::LeftButton);
    QTRY_VERIFY(!form.panel().position_button(1)->text().trimmed().isEmpty());
    VERIFY_CAPTIONS_FIT(form, false, "asking a word of 30 letters");
    QTest::mouseClick(form.findChild<QPushButton*>("miss_step"), Qt::LeftButton);
    QTRY_COMPARE(form.status_text(1), Ui::tr("Placing iat manual"));
    QTRY_VERIFY(!form.panel().position_button(1)->text().trimmed().isEmpty());
    VERIFY_CAPTIONS_FIT(form, false, "asking the iat of a word of 30 letters");
    QTest::mouseClick(form.findChild<QPushButton*>("miss_step"), Qt::LeftButton);
    QTRY_VERIFY(!form.chain().running());
    QTRY_VERIFY(!form.status_text(3).isEmpty());
    QVERIFY2(form.status_text(3).contains(QLatin1String("rubrikon-cli check")), qPrintable(form.status_text(3)));
    VERIFY_CAPTIONS_FIT(form, false, "after the run, at the opening size");
  }

  void other_windows_data() { languages(); }
  void other_windows() {
    QVERIFY(use_language());
    test::ProgramFixture fixture;
    QVERIFY(fixture.start());
    Program& program = fixture.program();
    program.settings_panel().show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.settings_panel()));
    VERIFY_CAPTIONS_FIT(program.settings_panel(), false, "the settings panel");
    program.settings_panel().hide();

    QTest::mouseClick(fixture.form().findChild<QPushButton*>("grabber"), Qt::LeftButton);
    GrabberWindow& grabber = program.grabber();
    QVERIFY(QTest::qWaitForWindowExposed(&grabber));
    VERIFY_CAPTIONS_FIT(grabber, false, "the grabber");
    grabber.findChild<QPlainTextEdit*>("accent_list")->setPlainText(QString::fromUtf8("\nслово 2 Acute\nмир 2 Acute"));
    QTest::mouseClick(grabber.findChild<QPushButton*>("add_accents"), Qt::LeftButton);
    QTRY_VERIFY(!grabber.findChild<QWidget*>("status_panel1")->property("text").toString().isEmpty());
    VERIFY_CAPTIONS_FIT(grabber, false, "the grabber after Add to base");
    grabber.hide();
    QTRY_VERIFY(!grabber.waiter_busy());

    QTest::mouseClick(fixture.form().findChild<QPushButton*>("unicode_preview"), Qt::LeftButton);
    QWidget* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("UnicodePreview")) preview = w;
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    VERIFY_CAPTIONS_FIT(*preview, false, "the Unicode preview");
    preview->hide();

    // "Korni" on a short text: its window, as the program shows it.
    fixture.dir().write(QStringLiteral("korbasen.txt"), {"мир"});
    fixture.dir().write(QStringLiteral("sufbasen.txt"), {"ов"});
    fixture.form().editor().setPlainText(QString::fromUtf8("Примирово"));
    QTest::mouseClick(fixture.form().findChild<QPushButton*>("korni"), Qt::LeftButton);
    QCOMPARE(fixture.dialogs().tables.size(), 1);
    const auto korni = table_window(&fixture.form(), fixture.dialogs().tables[0]);
    korni->show();
    QVERIFY(QTest::qWaitForWindowExposed(korni.get()));
    VERIFY_CAPTIONS_FIT(*korni, false, "the window of Korni");
  }
};

QTEST_MAIN(CaptionFitTest)
#include "test_caption_fit.moc"
