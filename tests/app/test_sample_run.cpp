// The bundled sample document converted with the tests' small database, as
// a user does it: Load, Start, the manual stages, Save. The automatic part of
// the run must give exactly what the core's batch conversion gives.

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "app_test_util.h"
#include "main_window.h"
#include "manual_panel.h"
#include "program.h"
#include "rubrikon/conversion.h"
#include "rubrikon/database.h"
#include "rubrikon/document.h"

using namespace rubrikon;
using namespace rubrikon::app;

namespace {

const QString kSource = QStringLiteral(RUBRIKON_SOURCE_DIR);

// A copy of the tests' small database (tests/data/base) in a folder of its own.
std::unique_ptr<QTemporaryDir> sample_base() {
  auto dir = std::make_unique<QTemporaryDir>();
  const QDir from(kSource + QStringLiteral("/tests/data/base"));
  for (const QString& name : from.entryList({"*.txt"}, QDir::Files))
    QFile::copy(from.filePath(name), dir->filePath(name));
  return dir;
}

QStringList lines_of(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<missing>")};
  const QByteArray b = f.readAll();
  return QString::fromStdString(cp1251::to_utf8(std::string_view(b.constData(), b.size())))
      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

class SampleRunTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> base_;
  QString old_cwd_;
  std::unique_ptr<test::ScriptedDialogs> dialogs_;
  std::unique_ptr<Program> program_;

  MainWindow& form() { return program_->main_window(); }
  void click(const char* name) {
    QTest::mouseClick(form().findChild<QPushButton*>(QString::fromUtf8(name)), Qt::LeftButton);
  }
  QString buttons_word() {
    QString w;
    for (int k = 1; k <= 15; ++k) w += form().panel().position_button(k)->text();
    return w.trimmed();
  }
  bool idle() { return !form().chain().running(); }
  // "Miss this step", as soon as the stage has enabled it.
  void miss_this_step() {
    auto* b = form().findChild<QPushButton*>(QStringLiteral("miss_step"));
    QTRY_VERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
  }

  void load_sample() {
    const QString sample = kSource + QStringLiteral("/data/sample/sample.txt");
    if (!QFile::exists(sample) || !QFile::exists(kSource + QStringLiteral("/tests/data/base/udbasen.txt")))
      QSKIP("the sample document or database is missing");
    dialogs_->open_answers.push_back(sample);
    click("load");
    QVERIFY(dialogs_->errors.isEmpty());
    QVERIFY(form().text_saved());
    QVERIFY(form().working_text().length() > 1000);
  }

 private slots:
  void init() {
    base_ = sample_base();
    old_cwd_ = QDir::currentPath();
    QDir::setCurrent(base_->path());
    dialogs_ = std::make_unique<test::ScriptedDialogs>();
    program_ = std::make_unique<Program>(*dialogs_);
    form().show();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    QVERIFY2(dialogs_->errors.isEmpty(), qPrintable(dialogs_->errors.join("; ")));
  }
  void cleanup() {
    program_.reset();
    dialogs_.reset();
    QDir::setCurrent(old_cwd_);
    base_.reset();
  }

  void automatic_stages_agree_with_the_batch_conversion() {
    load_sample();
    WorkingText batch = load_document((kSource + QStringLiteral("/data/sample/sample.txt")).toStdString());
    auto batch_base = sample_base();
    PassContext ctx;
    Settings settings;
    ctx.settings = &settings;
    ctx.database = Database::open(batch_base->path().toStdString() + "/");
    bases::TitleList titles;
    bases::slova_init(ctx.db(), titles);
    convert_automatic(batch, ctx, titles);

    click("start");
    QTRY_COMPARE(form().status_text(1), QStringLiteral("Placing accents manual"));
    miss_this_step();
    // The iat stage asks only when prom2.txt lists a word: the guess writes
    // the letters of the words the database lacks.
    if (!lines_of(batch_base->filePath("prom2.txt")).isEmpty()) {
      QTRY_COMPARE(form().status_text(1), QStringLiteral("Placing iat manual"));
      miss_this_step();
    }
    QTRY_VERIFY(idle());
    QVERIFY(dialogs_->errors.isEmpty());

    const WorkingText& gui = form().working_text();
    QCOMPARE(QString::fromStdString(cp1251::to_utf8(gui.text())),
             QString::fromStdString(cp1251::to_utf8(batch.text())));
    for (int p = 1; p <= gui.length(); ++p) {
      if (gui.at(p) == 0x0A) continue;  // a line end's LF shows the format of its CR
      if (gui.face_at(p) != batch.face_at(p))
        QFAIL(qPrintable(QStringLiteral("face at %1: %2, batch %3")
                             .arg(p)
                             .arg(QString::fromStdString(gui.face_at(p)), QString::fromStdString(batch.face_at(p)))));
    }
    QCOMPARE(lines_of(base_->filePath("prom.txt")), lines_of(batch_base->filePath("prom.txt")));
    QCOMPARE(lines_of(base_->filePath("prom2.txt")), lines_of(batch_base->filePath("prom2.txt")));
  }

  void every_word_asked_is_the_word_marked_in_the_editor() {
    // Without the guess, which would write the letters of the words the iat
    // stage is to ask.
    program_->settings().guess_unknown = false;
    load_sample();
    const int accent_lines = lines_of(base_->filePath("udbasen.txt")).size();
    const int iat_lines = lines_of(base_->filePath("iatbasen.txt")).size();
    // A stage marks the word's first letter once it is ready for the answer.
    test::QueuedCounter shown(&form().chain(), &StageChain::letterMarked);
    click("start");

    int accents = 0, iats = 0;
    qsizetype seen = 0;
    for (int guard = 0; guard < 5000 && !idle(); ++guard) {
      // Wait for the stage to ask its next word, and let the window take in
      // what the stage asked for.
      QTRY_VERIFY_WITH_TIMEOUT(idle() || shown.size() > seen, 10000);
      QCoreApplication::processEvents();
      seen = shown.size();
      if (idle() || buttons_word().isEmpty()) continue;
      // The marked letter is the word's first letter, wherever the line ends put it.
      QCOMPARE(form().editor().textCursor().selectedText(), buttons_word().left(1));
      if (form().status_text(1) == QLatin1String("Placing accents manual")) {
        // The first vowel: only vowels' buttons are enabled.
        int k = 1;
        while (k < 15 && !form().panel().position_button(k)->isEnabled()) ++k;
        QVERIFY(form().panel().position_button(k)->isEnabled());
        QTest::mouseClick(form().panel().position_button(k), Qt::LeftButton);
        ++accents;
      } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
        ++iats;
      }
    }
    QTRY_VERIFY(idle());
    QVERIFY(accents > 0);
    QVERIFY(iats > 0);
    // With iat checking on, an accent answer may also record iat forms.
    QVERIFY(lines_of(base_->filePath("udbasen.txt")).size() >= accent_lines + accents);
    QCOMPARE(lines_of(base_->filePath("iatbasen.txt")).size(), iat_lines + iats);
    QCOMPARE(lines_of(base_->filePath("iatbasen.txt")).constLast().section(' ', 1), QStringLiteral("0"));

    dialogs_->save_answers.push_back(base_->filePath("converted.rtf"));
    click("save");
    QVERIFY(form().text_saved());
    const WorkingText saved = load_document(base_->filePath("converted.rtf").toStdString());
    QCOMPARE(saved.text(), form().working_text().text());
    int accented = 0;
    for (int p = 1; p <= saved.length(); ++p)
      if (saved.face_at(p).ends_with("Acute")) ++accented;
    QVERIFY(accented >= accents);
  }
};

QTEST_MAIN(SampleRunTest)
#include "test_sample_run.moc"
