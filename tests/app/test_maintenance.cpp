// "Sort bases", "Link bases" and "Korni" as the user drives them: the reports
// and the bases they leave, in both cache settings; the dialog of "Link bases";
// the busy test during a run and during a sort; a failing base shown with its
// file name while the program goes on; one window listing every word of "Korni".

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <future>
#include <map>
#include <memory>
#include <thread>

#include "app_test_util.h"
#include "main_window.h"
#include "maintenance_commands.h"
#include "manual_panel.h"
#include "program.h"
#include "rubrikon/bases/write_lock.h"
#include "settings_panel.h"

using namespace rubrikon;
using namespace rubrikon::app;
using rubrikon::app::test::ProgramFixture;

namespace {

const QString kReady = QStringLiteral("ready");
const QString kWaitingInstruction = QStringLiteral("Waiting Instruction");
const QString kLinkTitle = QStringLiteral("Select location of bases to link");

// The bases "Sort bases" sorts, in the order its report lists them.
const QStringList kSorted = {"udbasen", "iatbasen", "sbasen", "titbasen", "titbase2", "wbasen", "vbasen", "fbasen"};

QByteArray bytes_of(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

// Every file of a folder with its content: what a command must leave alone.
std::map<QString, QByteArray> snapshot(const QString& dir) {
  std::map<QString, QByteArray> out;
  for (const QString& name : QDir(dir).entryList(QDir::Files)) out[name] = bytes_of(dir + "/" + name);
  return out;
}

// The system's messages separate their lines by CR; the tests write them so.
QString cr(const QStringList& lines) { return lines.join(QLatin1Char('\r')); }

}  // namespace

class MaintenanceTest : public QObject, protected ProgramFixture {
  Q_OBJECT

 private:
  void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
  void set_cache(bool on) { program().settings().internal_cache = on; }
  QString status() { return form().status_text(0) + " / " + form().status_text(1); }
  QString base(const QString& name) { return dir().path() + "/" + name; }
  // How many times the program has turned to the user, by any dialog.
  qsizetype dialogs_seen() {
    return dialogs().open_titles.size() + dialogs().folder_titles.size() + dialogs().save_calls +
           dialogs().confirms.size() + dialogs().messages.size() + dialogs().errors.size();
  }

 private slots:
  void init() { QVERIFY(start()); }
  void cleanup() { stop(); }

  // --- Sort bases -------------------------------------------------------------

  void sort_bases_reports_and_rewrites_the_bases_data() {
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QStringList>("accents");  // udbasen afterwards
    QTest::addColumn<QStringList>("iat");      // iatbasen afterwards
    QTest::newRow("nominal: plain, each kept line keeps its case")
        << false << QStringList{"Бог 2 Acute", "мир 1 Acute", "бог 3 acute"} << QStringList{"Лес 2"};
    QTest::newRow("nominal: cached, each kept line keeps its case as well")
        << true << QStringList{"Бог 2 Acute", "мир 1 Acute", "бог 3 acute"} << QStringList{"Лес 2"};
  }
  void sort_bases_reports_and_rewrites_the_bases() {
    QFETCH(bool, cache);
    QFETCH(QStringList, accents);
    QFETCH(QStringList, iat);
    set_cache(cache);
    // A duplicate in another case, an exact one, and the same word with
    // another accent position, which stays.
    dir().write("udbasen.txt", {"Бог 2 Acute", "бог 2 acute", "мир 1 Acute", "Бог 2 Acute", "бог 3 acute"});
    dir().write("iatbasen.txt", {"Лес 2", "ЛЕС 2"});

    click("sort_bases");

    QCOMPARE(dialogs().errors, QStringList());
    QStringList report{"UPDATING BASES COPMLETE:"};
    const std::map<QString, int> deleted{{"udbasen", 2}, {"iatbasen", 1}};
    for (const QString& name : kSorted) {
      const auto d = deleted.find(name);
      const int n = d == deleted.end() ? 0 : d->second;
      // One record, two records: the count's plural.
      report << QStringLiteral("%1 %2 record%3 deleted").arg(base(name + ".txt")).arg(n).arg(n == 1 ? "" : "s");
    }
    QCOMPARE(dialogs().messages, QStringList{cr(report) + "\r"});
    QCOMPARE(dir().lines("udbasen.txt"), accents);
    QCOMPARE(dir().lines("iatbasen.txt"), iat);
    // An empty base comes back as one empty line.
    QCOMPARE(bytes_of(base("fbasen.txt")), QByteArray("\r\n"));
    QCOMPARE(status(), kReady + " / " + kWaitingInstruction);
    // No sorting copy is left behind.
    QCOMPARE(QDir(dir().path()).entryList({"*.bak", "*.new"}, QDir::AllEntries), QStringList());
  }

  // The context base keeps its lines as written ("after Ъ" stays so) and in
  // their places; the report says how many records went and how many took
  // their counts, and a second sort, with nothing to merge, leaves the file
  // as it is and says so.
  void sort_bases_keeps_the_context_base_as_written() {
    dir().write("ctxbasen.txt", {"в въ 10 after Ъ", "к к 12 before Ъ", "в въ 2 after ъ", "В ВЪ 1 AFTER Ъ"});
    const QString line = base("ctxbasen.txt") + " %1 records deleted";
    click("sort_bases");
    QCOMPARE(dialogs().errors, QStringList());
    QCOMPARE(dialogs().messages.size(), 1);
    QVERIFY2(dialogs().messages.constLast().endsWith(line.arg(2) + ", their counts added to 1 record\r"),
             qPrintable(dialogs().messages.constLast()));
    QCOMPARE(dir().lines("ctxbasen.txt"), QStringList({"в въ 13 after Ъ", "к к 12 before Ъ"}));
    const QByteArray sorted = bytes_of(base("ctxbasen.txt"));
    click("sort_bases");
    QCOMPARE(dialogs().messages.size(), 2);
    QVERIFY2(dialogs().messages.constLast().endsWith(line.arg(0) + "\r"), qPrintable(dialogs().messages.constLast()));
    QCOMPARE(bytes_of(base("ctxbasen.txt")), sorted);
  }

  // Another writer holds the database's lock (here a thread of this process;
  // a script with rubrikon-cli holds it the same way): the sort waits, the
  // status bar says what it waits for, and the sort goes on once the lock is
  // free.
  void sort_waiting_for_another_writer_says_so_in_the_status_bar() {
    const bases::LockWaiting saved = bases::lock_waiting();
    show_lock_waits_in(form(), std::chrono::seconds(20));
    dir().write("udbasen.txt", {"бог 2 Acute", "бог 2 Acute"});
    std::promise<void> taken, release;
    const std::string database = dir().path().toStdString();
    std::thread holder([&, done = release.get_future()]() mutable {
      const bases::WriteLock lock(database, "test");
      taken.set_value();
      done.wait();
    });
    taken.get_future().wait();
    QString seen;
    bool released = false;
    const auto free_holder = [&] {
      if (!released) release.set_value();
      released = true;
    };
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
      if (!seen.isEmpty() || !form().status_text(3).startsWith("waiting for ")) return;
      seen = form().status_text(3);
      free_holder();
    });
    watch.start(5);
    // Never told: free the holder all the same. The timer is this function's
    // own, so that it cannot fire after the locals it touches are gone.
    QTimer give_up;
    give_up.setSingleShot(true);
    connect(&give_up, &QTimer::timeout, this, free_holder);
    give_up.start(5000);

    click("sort_bases");

    free_holder();
    holder.join();
    bases::set_lock_waiting(saved);
    QVERIFY2(seen.contains(dir().path()), qPrintable("the status bar said: " + seen));
    QCOMPARE(dialogs().errors, QStringList());
    QCOMPARE(dir().lines("udbasen.txt"), QStringList{"бог 2 Acute"});
  }

  // --- Link bases ---------------------------------------------------------------

  void link_bases_between_two_folders_data() {
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QStringList>("accents");  // udbasen afterwards
    QTest::addColumn<int>("added");            // to udbasen
    QTest::newRow("nominal: plain, a line in another case is new")
        << false << QStringList{"мир 1 Acute", "МИР 1 ACUTE", "дом 1 Acute"} << 2;
    QTest::newRow("nominal: cached, case ignored, each line as written")
        << true << QStringList{"мир 1 Acute", "дом 1 Acute"} << 1;
  }
  void link_bases_between_two_folders() {
    QFETCH(bool, cache);
    QFETCH(QStringList, accents);
    QFETCH(int, added);
    set_cache(cache);
    dir().write("udbasen.txt", {"мир 1 Acute"});
    QTemporaryDir other;
    QVERIFY(other.isValid());
    auto write_other = [&](const QString& name, const std::vector<std::string>& lines) {
      std::string data;
      for (const auto& l : lines) data += cp1251::from_utf8(l) + "\r\n";
      QFile f(other.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(data.data(), static_cast<qint64>(data.size()));
    };
    // A line already there, the same in capitals, and one line twice.
    write_other("udbasen.txt", {"мир 1 Acute", "МИР 1 ACUTE", "дом 1 Acute", "дом 1 Acute"});
    write_other("iatbasen.txt", {"лес 2"});
    write_other("notes.txt", {"not a base"});
    const auto source_before = snapshot(other.path());
    // The dialog asks for the folder itself, not a file in it.
    dialogs().folder_answers.push_back(other.path());

    click("link_bases");

    QCOMPARE(dialogs().folder_titles, QStringList{kLinkTitle});
    QCOMPARE(dialogs().open_titles, QStringList());
    QCOMPARE(dialogs().errors, QStringList());
    const QString report =
        cr({"LINK STATISTICS: ", "iatbasen.txt  linked 1 record",
            QStringLiteral("udbasen.txt  linked %1 record%2").arg(added).arg(added == 1 ? "" : "s"), ""});
    QCOMPARE(dialogs().messages, QStringList{report});
    QCOMPARE(dir().lines("udbasen.txt"), accents);
    QCOMPARE(dir().lines("iatbasen.txt"), QStringList{"лес 2"});
    QVERIFY(snapshot(other.path()) == source_before);
    QCOMPARE(status(), kReady + " / " + kWaitingInstruction);

    // The title stays on the open dialog: "Load" shows it too.
    dialogs().open_answers.push_back(std::nullopt);
    click("load");
    QCOMPARE(dialogs().open_titles, QStringList{kLinkTitle});
  }

  void link_bases_without_anything_to_link_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QStringList>("messages");
    const QStringList nothing{cr({"LINK STATISTICS: ", "Nothing linked"})};
    QTest::newRow("edge: a folder without bases, plain") << false << false << nothing;
    QTest::newRow("edge: a folder without bases, cached") << false << true << nothing;
    QTest::newRow("edge: dialog cancelled") << true << true << QStringList();
  }
  void link_bases_without_anything_to_link() {
    QFETCH(bool, cancel);
    QFETCH(bool, cache);
    QFETCH(QStringList, messages);
    set_cache(cache);
    dir().write("udbasen.txt", {"Мир 1 Acute"});
    QTemporaryDir other;
    QFile notes(other.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    const auto before = snapshot(dir().path());
    if (cancel)
      dialogs().folder_answers.push_back(std::nullopt);
    else
      dialogs().folder_answers.push_back(other.path() + "/");  // a final slash is no second one

    click("link_bases");

    QCOMPARE(dialogs().folder_titles, QStringList{kLinkTitle});
    QCOMPARE(dialogs().messages, messages);
    QCOMPARE(dialogs().errors, QStringList());
    QVERIFY(snapshot(dir().path()) == before);
    QCOMPARE(status(), kReady + " / " + kWaitingInstruction);
  }

  // --- failures -------------------------------------------------------------------

  void failing_base_is_shown_with_its_name_and_the_program_goes_on_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QString>("folder");  // a folder made where the command writes or reads
    QTest::addColumn<QString>("named");   // what the error must name
    QTest::newRow("robustness: plain sort, its copy cannot be created") << "sort_bases" << false << "wbasen.new"
                                                                        << "wbasen.new";
    QTest::newRow("robustness: cached sort, a base is a folder") << "sort_bases" << true << "wbasen.txt"
                                                                 << "wbasen.txt";
    QTest::newRow("robustness: plain link, a base is a folder") << "link_bases" << false << "udbasen.txt"
                                                                << "udbasen.txt";
    QTest::newRow("robustness: cached link, a base is a folder") << "link_bases" << true << "udbasen.txt"
                                                                 << "udbasen.txt";
  }
  void failing_base_is_shown_with_its_name_and_the_program_goes_on() {
    QFETCH(QString, command);
    QFETCH(bool, cache);
    QFETCH(QString, folder);
    QFETCH(QString, named);
    set_cache(cache);
    dir().write("iatbasen.txt", {"лес 2", "ЛЕС 2"});
    dir().write("fbasen.txt", {"фимиам 1", "ФИМИАМ 1"});
    QTemporaryDir other;
    QFile src(other.filePath("iatbasen.txt"));
    QVERIFY(src.open(QIODevice::WriteOnly));
    src.write(QByteArray::fromStdString(cp1251::from_utf8("дом 1\r\n")));
    src.close();
    QFile::copy(other.filePath("iatbasen.txt"), other.filePath("udbasen.txt"));
    QFile::remove(base(folder));
    QVERIFY(QDir(dir().path()).mkdir(folder));
    const bool sorting = command == "sort_bases";

    auto run = [&] {
      if (!sorting) dialogs().folder_answers.push_back(other.path());
      click(command.toLatin1().constData());
    };
    run();

    QCOMPARE(dialogs().errors.size(), 1);
    QVERIFY2(dialogs().errors[0].contains(base(named)), qPrintable(dialogs().errors[0]));
    QCOMPARE(dialogs().messages, QStringList());
    QVERIFY(!form().maintenance().running());
    if (sorting) {
      // Bases before the failing one are sorted, later ones untouched.
      QCOMPARE(dir().lines("iatbasen.txt").size(), 1);
      QCOMPARE(dir().lines("fbasen.txt").size(), 2);
    } else {
      // The base linked before the failing one keeps its new line.
      QCOMPARE(dir().lines("iatbasen.txt").last(), QStringLiteral("дом 1"));
    }

    // Mended, the same command works.
    QVERIFY(QDir(base(folder)).removeRecursively());
    if (folder.endsWith(".txt")) dir().write(folder, {});
    run();
    QCOMPARE(dialogs().errors.size(), 1);
    QCOMPARE(dialogs().messages.size(), 1);
    QVERIFY(dialogs().messages[0].startsWith(sorting ? "UPDATING BASES COPMLETE:\r" : "LINK STATISTICS: \r"));
    QCOMPARE(status(), kReady + " / " + kWaitingInstruction);
  }

  // --- the busy test --------------------------------------------------------------

  void commands_do_nothing_during_a_run_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Link bases") << "link_bases";
    QTest::newRow("Sort bases") << "sort_bases";
    QTest::newRow("Korni") << "korni";
  }
  void commands_do_nothing_during_a_run() {
    QFETCH(QString, button);
    // Korni would fail on the missing root base, Sort would rewrite the empty
    // bases, Link would ask for a folder: any of it shows.
    dialogs().folder_answers.push_back(dir().path());
    form().editor().setPlainText(QStringLiteral("аз есмь"));
    click("start");
    // The manual accent stage waits for the user.
    QTRY_VERIFY(!form().panel().position_button(1)->text().trimmed().isEmpty());
    const QString status_before = status();
    const auto bases_before = snapshot(dir().path());

    click(button.toLatin1().constData());

    QCOMPARE(dialogs_seen(), 0);
    QCOMPARE(status(), status_before);
    QVERIFY(snapshot(dir().path()) == bases_before);
    QVERIFY(form().chain().running());
    form().chain().stop();
  }

  void window_refuses_its_commands_while_a_sort_works_data() {
    QTest::addColumn<QString>("button");
    for (const char* b :
         {"sort_bases", "link_bases", "korni", "load", "save", "reroll", "exit", "start", "help", "settings"})
      QTest::newRow(b) << QString::fromLatin1(b);
    QTest::newRow("close box") << QString();
  }
  void window_refuses_its_commands_while_a_sort_works() {
    QFETCH(QString, button);
    form().editor().setPlainText(QStringLiteral("аз есмь"));
    // The worker, at its start, has the command tried on the GUI thread and
    // waits until that is done: the try runs inside the sort's wait, which
    // shows that the event loop is served meanwhile.
    QSemaphore go;
    bool tried = false;
    QString during;
    auto try_command = [&] {
      struct Release {
        QSemaphore& s;
        ~Release() { s.release(); }
      } release{go};
      QVERIFY(form().maintenance().running());
      QVERIFY(form().busy());
      if (button.isEmpty())
        QVERIFY(!form().close());
      else
        click(button.toLatin1().constData());
      during = status();
      tried = true;
    };
    form().maintenance().set_worker_gate([&] {
      QMetaObject::invokeMethod(this, try_command, Qt::QueuedConnection);
      go.acquire();
    });
    dialogs().open_answers.push_back(dir().path() + "/udbasen.txt");
    dialogs().folder_answers.push_back(dir().path());
    dialogs().save_answers.push_back(dir().path() + "/saved.rtf");

    click("sort_bases");

    QVERIFY(tried);
    QCOMPARE(during, QStringLiteral("working / sorting bases"));
    // The sort's own report is all that was shown.
    QCOMPARE(dialogs_seen(), 1);
    QCOMPARE(dialogs().messages.size(), 1);
    QVERIFY(dialogs().messages[0].startsWith("UPDATING BASES COPMLETE:\r"));
    QCOMPARE(form().editor().toPlainText(), QStringLiteral("аз есмь"));
    QVERIFY(!form().chain().running());
    QVERIFY(!program().settings_panel().isVisible());
    QVERIFY(form().isVisible());
    QVERIFY(!QFile::exists(dir().path() + "/saved.rtf"));
    QVERIFY(!form().maintenance().running());
    QVERIFY(!form().busy());
  }

  // --- Korni ----------------------------------------------------------------------

  // One window lists every word, a row each: the word, its prefix, root,
  // suffixes and rest under their names.
  void korni_lists_each_word_with_its_parts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bases");  // korbasen and sufbasen present
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("error");  // part of the one error expected, or empty
    QTest::newRow("nominal: longest root, suffixes, digits joined to letters")
        << "Тесто, 12мирово." << true
        << QList<QStringList>{{"Тесто", "", "ТЕС", "ТО", ""}, {"12мирово", "12", "МИР", "ОВ", "О"}} << QString();
    QTest::newRow("edge: no root, no suffix after a word that had one")
        << "мирово кот" << true << QList<QStringList>{{"мирово", "", "МИР", "ОВ", "О"}, {"кот", "", "", "", "КОТ"}}
        << QString();
    QTest::newRow("edge: two suffixes in base order, prefix in its own case")
        << "Примирстоов" << true << QList<QStringList>{{"Примирстоов", "При", "МИР", "ТО ОВ", "С"}} << QString();
    QTest::newRow("edge: empty text shows nothing") << "" << true << QList<QStringList>() << QString();
    QTest::newRow("robustness: root base missing") << "мир" << false << QList<QStringList>() << "korbasen.txt";
    QTest::newRow("robustness: root base missing, empty text") << "" << false << QList<QStringList>() << "korbasen.txt";
  }
  void korni_lists_each_word_with_its_parts() {
    QFETCH(QString, text);
    QFETCH(bool, bases);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, error);
    if (bases) {
      dir().write("korbasen.txt", {"те", "тес", "мир"});
      dir().write("sufbasen.txt", {"то", "ов"});
    }
    form().editor().setPlainText(text);
    const auto before = snapshot(dir().path());

    click("korni");

    QCOMPARE(dialogs().messages, QStringList());
    if (rows.isEmpty()) {
      QCOMPARE(dialogs().tables.size(), 0);
    } else {
      QCOMPARE(dialogs().tables.size(), 1);
      const ReportTable& t = dialogs().tables[0];
      QCOMPARE(t.title, QStringLiteral("Korni"));
      QCOMPARE(t.headers, (QStringList{"Word", "Prefix", "Root", "Suffixes", "Rest"}));
      QCOMPARE(t.rows, rows);
    }
    if (error.isEmpty()) {
      QCOMPARE(dialogs().errors, QStringList());
    } else {
      QCOMPARE(dialogs().errors.size(), 1);
      QVERIFY2(dialogs().errors[0].contains(base(error)), qPrintable(dialogs().errors[0]));
    }
    // Neither the text nor a file is changed.
    QCOMPARE(form().editor().toPlainText(), text);
    QVERIFY(snapshot(dir().path()) == before);
    if (!rows.isEmpty()) {
      // "Current" went over the text and ends at its start.
      auto* bar = child<QProgressBar>("current");
      QCOMPARE(bar->minimum(), 1);
      QCOMPARE(bar->maximum(), text.size());
      QCOMPARE(bar->value(), bar->minimum());
    }
  }

  // The window of a long table fits the screen and scrolls: 2,000 words
  // fit a 1280 x 900 screen with the Close button on it, each column named,
  // no row empty; a short one is no larger than it needs.
  void korni_window_fits_the_screen_and_scrolls() {
    ReportTable t{QStringLiteral("Korni"), {"Word", "Prefix", "Root", "Suffixes", "Rest"}, {}};
    for (int i = 0; i < 2000; ++i) t.rows.append({QStringLiteral("сове́т%1").arg(i), "", "СОВ", "", "ЕТ"});
    const auto window = table_window(&form(), t);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect screen = form().screen()->availableGeometry();
    QVERIFY2(window->width() <= screen.width() && window->height() <= screen.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(window->width()).arg(window->height())));
    auto* view = window->findChild<QTableWidget*>("report_table");
    QVERIFY(view);
    QCOMPARE(view->rowCount(), 2000);
    QVERIFY(view->verticalScrollBar()->isVisible());
    QCOMPARE(view->horizontalHeaderItem(2)->text(), QStringLiteral("Root"));
    auto* close = window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
    QVERIFY(close->isVisible());
    QVERIFY(
        QRect(QPoint(0, 0), window->size()).contains(QRect(close->mapTo(window.get(), QPoint(0, 0)), close->size())));
    QCOMPARE(window->findChild<QLabel*>("report_table_count")->text(), QStringLiteral("2000 rows"));

    t.rows.resize(2);
    const auto small = table_window(&form(), t);
    QVERIFY(small->height() < window->height());
    QCOMPARE(small->findChild<QTableWidget*>("report_table")->rowCount(), 2);
  }
};

QTEST_MAIN(MaintenanceTest)
#include "test_maintenance.moc"
