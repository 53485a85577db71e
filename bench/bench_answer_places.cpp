// bench_answer_places: one answer of a manual stage in a big document. The
// document is 5 MB (5,242,880 characters) of Latin filler, which no stage
// asks about, with one Russian word at 2,504 places; the database is empty,
// so the manual accent stage asks that word first. The program is the real
// one on the offscreen platform: Start, wait for the question, click the
// word's second letter, and wait until the editor shows every place accented.
//
// Prints: how long the run took to reach the question, how long the answer
// took to reach all places in the editor, the longest time the window's
// event loop was held meanwhile (what a click made during the answer waits),
// the longest hold in the second after (the editor lays its text out again
// on later turns of the loop) and how much of that layout was left then;
// then how long Cancel takes, pressed half a second into a second run, to
// stop it and put the text back.
//
// Target: the answer reaches its places in under 1000 ms, and the event loop
// is never held for more than 200 ms at a time.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "dialogs.h"
#include "main_window.h"
#include "manual_panel.h"
#include "program.h"

using namespace rubrikon::app;

namespace {

const int kSize = qEnvironmentVariableIntValue("RUBRIKON_BENCH_MB") > 0
                      ? qEnvironmentVariableIntValue("RUBRIKON_BENCH_MB") * 1024 * 1024
                      : 5 * 1024 * 1024;
constexpr int kPlaces = 2504;
constexpr double kAnswerTargetMs = 1000, kHeldTargetMs = 200;

class NoDialogs final : public Dialogs {
 public:
  std::optional<QString> open_file(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> open_folder(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> save_file(QWidget*) override { return std::nullopt; }
  Answer confirm(QWidget*, const QString&) override { return Answer::No; }
  void message(QWidget*, const QString&) override {}
  void error(QWidget*, const QString& text) override { std::printf("error: %s\n", qPrintable(text)); }
};

// Runs the event loop until `done` holds or `limit_ms` passes; returns the
// time it took and records the longest gap between two turns of the loop.
template <class Done>
double run_until(Done done, int limit_ms, double* longest_gap_ms) {
  QElapsedTimer total, gap;
  total.start();
  gap.start();
  QTimer tick;
  tick.setInterval(0);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (longest_gap_ms) *longest_gap_ms = std::max(*longest_gap_ms, gap.nsecsElapsed() / 1e6);
    gap.restart();
  });
  tick.start();
  while (!done() && total.elapsed() < limit_ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return total.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  QTemporaryDir dir;
  for (const char* name : {"udbasen.txt", "iatbasen.txt", "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt",
                           "titbasen.txt", "titbase2.txt"}) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    if (!f.open(QIODevice::WriteOnly)) return 1;
  }
  QDir::setCurrent(dir.path());

  // The word at even intervals through the filler, one line of filler each.
  const QString word = QString::fromUtf8("слово");
  const QString filler = QStringLiteral("lorem ipsum dolor sit amet ");
  QString text;
  text.reserve(kSize + 64);
  const int per_place = kSize / kPlaces;
  for (int i = 0; i < kPlaces; ++i) {
    QString line = word + QLatin1Char(' ');
    while (line.size() < per_place - 1) line += filler;
    line.truncate(per_place - 1);
    text += line + QLatin1Char('\n');
  }

  NoDialogs dialogs;
  Program program(dialogs);
  MainWindow& window = program.main_window();
  window.show();
  window.editor().setPlainText(text);
  std::printf("document: %lld characters, the word at %d places\n", static_cast<long long>(text.size()), kPlaces);

  // The letters the answer changes, counted as the window takes them in (the
  // counter is connected after the window); the editor shows them all once
  // its steps are done too.
  int shown = 0;
  QObject counter;
  QObject::connect(&window.chain(), &StageChain::charsChanged, &counter,
                   [&](const CharChanges& changes) { shown += static_cast<int>(changes.size()); });
  auto accented_places = [&] { return shown; };

  window.findChild<QPushButton*>(QStringLiteral("start"))->click();
  double run_held = 0;
  const double to_question =
      run_until([&] { return window.panel().position_button(2)->text() == QString(word[1]); }, 600000, &run_held);
  std::printf("run until the question     %9.1f ms, the loop held at most %.1f ms meanwhile\n", to_question, run_held);
  run_until([] { return false; }, 300, nullptr);  // the stage waits for the answer

  // RUBRIKON_BENCH_SHOT=DIR: pictures of the window as the answer's first
  // step is shown and once all are, for a person to look at.
  const QString shots = qEnvironmentVariable("RUBRIKON_BENCH_SHOT");
  window.resize(1088, 737);
  bool shot = false;
  QObject::connect(&window.chain(), &StageChain::charsChanged, &counter, [&] {
    if (shots.isEmpty() || shot) return;
    shot = true;
    window.grab().save(shots + QStringLiteral("/answer_under_way.png"));
  });

  double held = 0;
  window.panel().position_button(3)->click();  // the first о
  const double answer = run_until([&] { return accented_places() == kPlaces; }, 600000, &held);
  if (!shots.isEmpty()) window.grab().save(shots + QStringLiteral("/answer_done.png"));
  std::printf("answer reaches %d places  %9.1f ms (%d shown)\n", kPlaces, answer, accented_places());
  std::printf("event loop held at most    %9.1f ms\n", held);
  // The editor lays the text out again on later turns of the loop. After a
  // second of that, what is left of the layout is done at once and timed
  // (QTextDocument::size() finishes it).
  double layout_held = 0;
  run_until([] { return false; }, 1000, &layout_held);
  QElapsedTimer rest;
  rest.start();
  const double laid_out_height = window.editor().document()->size().height();
  std::printf("the loop held at most      %9.1f ms in the second after, while the editor lays out again\n",
              layout_held);
  std::printf("layout left after it       %9.1f ms (the text %.0f px high)\n", rest.nsecsElapsed() / 1e6,
              laid_out_height);
  held = std::max(held, layout_held);
  std::printf("target: answer under %.0f ms: %s; loop held under %.0f ms: %s\n", kAnswerTargetMs,
              answer < kAnswerTargetMs ? "met" : "NOT met", kHeldTargetMs, held < kHeldTargetMs ? "met" : "NOT met");

  // Cancel: the rest of the run is missed, the text put back as it was, and a
  // second run on it cancelled half a second in, inside the automatic stages.
  window.findChild<QPushButton*>(QStringLiteral("miss_step"))->click();
  run_until([&] { return !window.chain().running(); }, 600000, nullptr);
  window.findChild<QPushButton*>(QStringLiteral("start"))->click();
  run_until([] { return false; }, 500, nullptr);
  const bool automatic = !window.chain().manual_stage_current();
  const QString stage = window.status_text(1);
  double cancel_held = 0;
  QElapsedTimer cancel;
  cancel.start();
  window.findChild<QPushButton*>(QStringLiteral("cancel_run"))->click();
  const double cancelled = cancel.nsecsElapsed() / 1e6;
  run_until([] { return false; }, 1000, &cancel_held);
  std::printf("Cancel in %s stage (%s) %9.1f ms until the text is back (%s), the loop held %.1f ms after\n",
              automatic ? "an automatic" : "a manual", qPrintable(stage), cancelled,
              window.chain().running() ? "STILL RUNNING" : "the run stopped", cancel_held);
  return 0;
}
