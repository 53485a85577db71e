// bench_editor_fill: how long filling the editor with a converted document of
// 1 MB (1,048,576 characters) takes, and reading it back. The document is the
// corpus's accented psalter and gospels, repeated up to the size; without the
// corpus, a generated text with a face change every few letters stands in.
//
// Prints one line per measurement: what, characters, format runs, milliseconds
// (best of five). Runs on the offscreen platform unless another is chosen.

#include <QApplication>
#include <QElapsedTimer>
#include <QTextEdit>
#include <cstdio>
#include <filesystem>
#include <string>

#include "editor_bridge.h"
#include "rubrikon/document.h"
#include "rubrikon/working_text.h"
#include "support/sample_document.h"

using namespace rubrikon;

namespace {

int runs_of(const WorkingText& t) {
  int runs = 0;
  t.for_each_run([&](int, int, FormatId) { ++runs; });
  return runs;
}

template <class F>
double best_ms(F&& f) {
  double best = 1e18;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer timer;
    timer.start();
    f();
    best = std::min(best, timer.nsecsElapsed() / 1e6);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string source;
  const WorkingText doc = bench::sample_document(source);
  std::printf("document: %s, %d characters, %d format runs\n", source.c_str(), doc.length(), runs_of(doc));

  QTextEdit editor;
  editor.resize(625, 249);
  editor.show();
  app::EditorBridge bridge(&editor);

  const double fill = best_ms([&] { bridge.fill(doc); });
  std::printf("fill                     %8.1f ms\n", fill);
  const double shown = best_ms([&] {
    bridge.fill(doc);
    QApplication::processEvents();
    editor.viewport()->repaint();
  });
  std::printf("fill, lay out and paint  %8.1f ms\n", shown);
  WorkingText back;
  const double read = best_ms([&] { back = bridge.read(); });
  std::printf("read back                %8.1f ms\n", read);
  if (back.unicode_text() != doc.unicode_text()) {
    std::printf("read back differs from the document\n");
    return 1;
  }
  std::printf("target: fill under 1000 ms: %s\n", shown < 1000 ? "met" : "NOT met");
  return 0;
}
