// The Russian interface: chosen by the system locale and the setting, and
// under a Russian locale the windows, status texts, messages and the core's
// texts read in Russian. (Under any other locale nothing is translated: the
// other Qt tests see the English texts exactly.) ctest runs this program with
// LANG=ru_RU.UTF-8.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <algorithm>
#include <cstring>

#include "app_test_util.h"
#include "core_texts.h"
#include "dialogs.h"
#include "error_text.h"
#include "grabber_window.h"
#include "help_message.h"
#include "main_window.h"
#include "rubrikon/error.h"
#include "rubrikon/maintenance/link_bases.h"
#include "rubrikon/maintenance/status.h"
#include "rubrikon/stages.h"
#include "settings_panel.h"
#include "translation.h"
#include "ui_text.h"

using namespace rubrikon;
using namespace rubrikon::app;
using rubrikon::app::test::ProgramFixture;

class TranslationTest : public QObject, protected ProgramFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The way the program chooses at start: here the system locale says
    // Russian.
    QCOMPARE(QLocale::system().language(), QLocale::Russian);
    QVERIFY(install_translation(*QCoreApplication::instance(), chosen_language(QLocale::system(), QString())));
  }
  void cleanup() { stop(); }

  void language_follows_the_setting_then_the_locale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("language");
    QTest::newRow("C locale") << "C"
                              << ""
                              << "en";
    QTest::newRow("English locale") << "en_US"
                                    << ""
                                    << "en";
    QTest::newRow("German locale") << "de_DE"
                                   << "system"
                                   << "en";
    QTest::newRow("Russian locale") << "ru_RU"
                                    << ""
                                    << "ru";
    QTest::newRow("Russian locale, setting en") << "ru_RU"
                                                << "en"
                                                << "en";
    QTest::newRow("English locale, setting ru") << "en_US"
                                                << "ru"
                                                << "ru";
    QTest::newRow("unknown setting") << "ru_RU"
                                     << "fr"
                                     << "ru";
  }
  void language_follows_the_setting_then_the_locale() {
    QFETCH(QString, locale);
    QFETCH(QString, setting);
    QFETCH(QString, language);
    QCOMPARE(chosen_language(QLocale(locale), setting), language);
  }

  void windows_speak_russian() {
    QVERIFY(start());
    // For the eye: how the Russian captions sit in the fixed-size controls.
    QDir().mkpath(QStringLiteral(RUBRIKON_SCREENSHOT_DIR));
    QVERIFY(form().grab().save(QStringLiteral(RUBRIKON_SCREENSHOT_DIR "/main_window_ru.png")));
    QCOMPARE(form().windowTitle(), QString::fromUtf8("Без имени[*] - TARVELN Рубрикон V3.98prerelease"));
    QCOMPARE(child<QPushButton>("start")->text(), QString::fromUtf8("Пуск"));
    QCOMPARE(child<QPushButton>("exit")->text(), QString::fromUtf8("Выход"));
    QCOMPARE(child<QPushButton>("help")->text(), QString::fromUtf8("Справка"));
    QCOMPARE(child<QLabel>("database_dir_label")->text(), QString::fromUtf8("Папка баз"));
    // A stage button: the caption comes from the core's stage table.
    QCOMPARE(child<QPushButton>("stage_accents_auto")->text(), QString::fromUtf8("Ударения"));
    QCOMPARE(form().status_text(0), QString::fromUtf8("Готово"));
    QCOMPARE(form().status_text(1), QString::fromUtf8("Ожидание указаний"));
    QCOMPARE(child<QCheckBox>("add_to_base")->text(), QString::fromUtf8("Добавить в базу "));
    QCOMPARE(child<QRadioButton>("acute")->text(), QString::fromUtf8("Острое"));
    QCOMPARE(program().settings_panel().windowTitle(), QString::fromUtf8("Панель настроек"));
    QCOMPARE(program().grabber().windowTitle(), QString::fromUtf8("TARVELN — СБОРЩИК БАЗ"));
    // The answers the manual stage records keep the bases' own words.
    QCOMPARE(form().findChild<QRadioButton*>(QStringLiteral("acute"))->objectName(), QStringLiteral("acute"));
  }

  void messages_speak_russian() {
    QVERIFY(start());
    QTest::mouseClick(child<QPushButton>("help"), Qt::LeftButton);
    QCOMPARE(dialogs().messages.size(), 1);
    QVERIFY2(dialogs().messages[0].startsWith(QString::fromUtf8("ВОЗМОЖНОСТИ ПРЕОБРАЗОВАТЕЛЯ:\r")),
             qPrintable(dialogs().messages[0]));
    QVERIFY(dialogs().messages[0].contains(QString::fromUtf8("\rВерсия ")));
    // An error of the core, with its file and line.
    const QString e = error_text(Error("File not found", "/x/udbasen.txt", 3));
    QCOMPARE(e, QString::fromUtf8("Файл не найден\rФайл: /x/udbasen.txt, строка 3"));
    QCOMPARE(error_text(Error("I/O error 5", "/x/y")), QString::fromUtf8("Ошибка ввода-вывода 5\rФайл: /x/y"));
  }

  // Counts take the Russian plural forms: one, a few, many (11 to 14 are many).
  void counts_take_the_plural_forms_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("records");
    const struct {
      int n;
      const char* answers;
      const char* records;
    } rows[] = {
        {1, "добавлен 1 ответ", " удалена 1 запись\r"},     {2, "добавлено 2 ответа", " удалены 2 записи\r"},
        {5, "добавлено 5 ответов", " удалено 5 записей\r"}, {11, "добавлено 11 ответов", " удалено 11 записей\r"},
        {21, "добавлен 21 ответ", " удалена 21 запись\r"},  {22, "добавлено 22 ответа", " удалены 22 записи\r"},
        {0, "добавлено 0 ответов", " удалено 0 записей\r"},
    };
    for (const auto& r : rows)
      QTest::newRow(QByteArray::number(r.n).constData())
          << r.n << QString::fromUtf8(r.answers) << QString::fromUtf8(r.records);
  }
  void counts_take_the_plural_forms() {
    QFETCH(int, n);
    QFETCH(QString, answers);
    QFETCH(QString, records);
    QCOMPARE(Ui::count("%n answer(s) added", n), answers);
    QCOMPARE(Ui::count(" %n record(s) deleted\r", n), records);
  }

  // The message boxes bear the window's own title, and the document dialogs'
  // filters are in Russian; the grabber's closing sort reports in Russian.
  void titles_filters_and_the_grabbers_status_speak_russian() {
    QCOMPARE(application_title(), QString::fromUtf8("TARVELN Рубрикон  V3.98prerelease"));
    QVERIFY2(document_filters().startsWith(QString::fromUtf8("Документ RTF (*.rtf);;")),
             qPrintable(document_filters()));
    QVERIFY(!document_filters().contains(QLatin1String("Rich text")));
    QVERIFY2(save_filters().contains(QString::fromUtf8("Документ Word (*.docx)")), qPrintable(save_filters()));
    QVERIFY(start());
    QTest::mouseClick(child<QPushButton>("grabber"), Qt::LeftButton);
    GrabberWindow& grabber = program().grabber();
    QVERIFY(QTest::qWaitForWindowExposed(&grabber));
    grabber.hide();  // the sort of the grabbed bases runs and reports
    QTRY_VERIFY(!grabber.waiter_busy());
    QTRY_COMPARE(form().status_text(0), QString::fromUtf8("Готово"));
    QCOMPARE(form().status_text(1), QString::fromUtf8("Ожидание указаний"));
  }

  // Every text of the core that the program shows is in the list lupdate
  // reads, so a text changed in the core cannot go untranslated unnoticed.
  void every_core_text_shown_has_a_translation() {
    std::vector<std::string_view> shown;
    for (const StageInfo& s : rubrikon::stage_table()) {
      shown.push_back(s.caption);
      if (!s.status.empty()) shown.push_back(s.status);
    }
    for (const auto& st : {maintenance::kSortingStatus, maintenance::kLinkingStatus, maintenance::kReadyStatus}) {
      shown.push_back(st.run_state);
      shown.push_back(st.activity);
    }
    shown.push_back(maintenance::kLinkDialogTitle);
    const auto& listed = core_texts();
    for (std::string_view text : shown) {
      const bool in_list = std::any_of(listed.begin(), listed.end(), [&](const char* l) { return text == l; });
      QVERIFY2(in_list, qPrintable(QStringLiteral("not in core_texts(): ") + QString::fromUtf8(text)));
      // Symbols such as C--->S and Ъ read the same in Russian; words do not.
      const bool symbol = std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
      if (!symbol)
        QVERIFY2(Ui::core(text) != QString::fromUtf8(text.data(), qsizetype(text.size())),
                 qPrintable(QStringLiteral("no Russian for: ") + QString::fromUtf8(text)));
    }
  }
};

QTEST_MAIN(TranslationTest)
#include "test_translation.moc"
