// The database directory the program starts in: the start directory when it
// holds bases, else the user's database in the XDG data directory, shown in
// the "Database dir" box.

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "app_test_util.h"
#include "main_window.h"

using namespace rubrikon;
using namespace rubrikon::app;
using rubrikon::app::test::ProgramFixture;

namespace {
const char* const kBases[] = {"udbasen.txt", "iatbasen.txt", "fbasen.txt",   "vbasen.txt",
                              "wbasen.txt",  "sbasen.txt",   "titbasen.txt", "titbase2.txt"};
}

class DatabaseDirTest : public QObject, protected ProgramFixture {
  Q_OBJECT

  QTemporaryDir data_;
  QByteArray old_xdg_;

  QString user_dir() const { return data_.filePath(QStringLiteral("rubrikon/base")); }

 private slots:
  void init() {
    old_xdg_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    QVERIFY(QDir().mkpath(user_dir()));
    for (const char* b : kBases) {
      QFile f(user_dir() + '/' + QLatin1String(b));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    prepare();
  }
  void cleanup() {
    stop();
    qputenv("XDG_DATA_HOME", old_xdg_);
  }

  void start_directory_with_bases_wins() {
    QVERIFY(launch());
    QCOMPARE(child<QLineEdit>("database_dir")->text(), QDir::toNativeSeparators(QDir::currentPath()));
    QCOMPARE(form().base_dir(), QDir::currentPath().toStdString() + "/");
  }

  void start_directory_without_bases_takes_the_users_database() {
    for (const char* b : kBases) QVERIFY(QFile::remove(dir().file(QLatin1String(b))));
    QVERIFY(launch());
    QCOMPARE(child<QLineEdit>("database_dir")->text(), QDir::toNativeSeparators(user_dir()));
    QCOMPARE(form().base_dir(), user_dir().toStdString() + "/");
    // Its bases were read at start-up: no file was missing.
    QVERIFY2(dialogs().errors.isEmpty(), qPrintable(dialogs().errors.join('\n')));
  }
};

QTEST_MAIN(DatabaseDirTest)
#include "test_database_dir.moc"
