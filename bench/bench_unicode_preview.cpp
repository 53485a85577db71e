// bench_unicode_preview: what the Unicode preview costs after a pause in
// typing on a document of 1 MB (1,048,576 characters): drawing it whole, as
// the first showing does, against bringing it up to date after one edit,
// which draws only the paragraphs that changed. The document is the corpus's
// accented psalter and gospels, repeated up to the size; without the corpus,
// a generated text with a face change every few letters stands in.
//
// Each figure is one pause: the copy of the text the window takes, the
// update of its document and the events processed right after it, with the
// view shown on the offscreen platform. Between pauses the view is left to
// finish laying out (see settle()), as it does while the user reads or types.
// Prints the best and the worst of five per kind of edit.
//
// Target: at most 50 ms per pause, every kind of edit, worst of five.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "preview_document.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/working_text.h"
#include "support/sample_document.h"
#include "unicode_preview.h"

using namespace rubrikon;
using rubrikon::app::PreviewDocument;
using rubrikon::app::UnicodePreview;

namespace {

constexpr double kTargetMs = 50;

double ms_since(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// A position inside a paragraph near the middle of the text.
int middle_letter(const WorkingText& t) {
  int p = t.length() / 2;
  while (p < t.length() && (t.unicode_at(p) == U'\r' || t.unicode_at(p) == U'\n')) ++p;
  return p;
}

// The event loop runs until the view's document has been laid out to its end:
// Qt lays out a new document in steps in the background, and an edit past
// the part laid out so far first waits for the rest of that work. Gives up
// after ten seconds.
void settle(QTextEdit& view) {
  QElapsedTimer waited, still;
  waited.start();
  still.start();
  QSizeF size = view.document()->documentLayout()->documentSize();
  while (still.elapsed() < 500 && waited.elapsed() < 10000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QSizeF now = view.document()->documentLayout()->documentSize();
    if (now != size) {
      size = now;
      still.restart();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string source;
  WorkingText text = bench::sample_document(source);
  int paragraphs = 0;
  for (int p = 1; p <= text.length(); ++p) paragraphs += text.unicode_at(p) == U'\n';
  std::printf("document: %s, %d characters, about %d paragraphs\n", source.c_str(), text.length(), paragraphs);

  QTextEdit view;
  view.setReadOnly(true);
  view.setFont(UnicodePreview::page_font());
  view.resize(640, 480);
  view.show();
  PreviewDocument shown(UnicodePreview::char_format);

  // Drawing whole, as the first showing does (and as every pause did before).
  double whole_best = 1e18, whole_worst = 0;
  for (int i = 0; i < 3; ++i) {
    QElapsedTimer t;
    t.start();
    const WorkingText copy = text;
    auto* doc = new QTextDocument(&view);
    doc->setDefaultFont(UnicodePreview::page_font());
    doc->setUndoRedoEnabled(false);
    shown.draw_all(*doc, copy);
    // Documents of earlier rounds are ours to free, after the clock; the
    // view's first one is its own, and setDocument() deletes it.
    QTextDocument* old = view.document();
    const bool ours = old->parent() == &view;
    view.setDocument(doc);
    QApplication::processEvents();
    const double ms = ms_since(t);
    if (ours) delete old;
    whole_best = std::min(whole_best, ms);
    whole_worst = std::max(whole_worst, ms);
  }
  std::printf("drawn whole              best %8.1f ms, worst %8.1f ms\n", whole_best, whole_worst);
  settle(view);

  const std::string letter = cp1251::from_utf8("\xD0\xB0");  // а
  struct Kind {
    const char* name;
    std::function<void(WorkingText&, int)> edit;  // the int: which of the five
  };
  const Kind kinds[] = {
      {"insert a letter, middle", [&](WorkingText& t, int i) { t.replace(middle_letter(t) + i, 0, letter); }},
      {"delete a letter, middle", [&](WorkingText& t, int i) { t.replace(middle_letter(t) + i, 1, ""); }},
      {"face change, middle",
       [&](WorkingText& t, int i) {
         t.set_face(middle_letter(t) + i, 1, i % 2 ? "Irmologion Acute" : "Irmologion Grave");
       }},
      {"split a line, middle", [&](WorkingText& t, int i) { t.replace(middle_letter(t) + i, 0, "\r\n"); }},
      {"join two lines, middle",
       [&](WorkingText& t, int) {
         int p = middle_letter(t);
         while (p < t.length() && t.unicode_at(p) != U'\r') ++p;
         t.replace(p, t.unicode_at(p + 1) == U'\n' ? 2 : 1, "");
       }},
      {"insert at the start", [&](WorkingText& t, int) { t.replace(1, 0, letter); }},
      {"insert at the end", [&](WorkingText& t, int) { t.replace(t.length() + 1, 0, letter); }},
      {"paste 2 KB across lines",
       [&](WorkingText& t, int i) {
         std::string block;
         for (int k = 0; k < 64; ++k)
           block += cp1251::from_utf8(
               "\xD0\xB1\xD0\xBB\xD0\xB0\xD0\xB6\xD0\xB5\xD0\xBD\xD1\x8A \xD0\xBC\xD1\x83\xD0\xB6\xD1\x8A\r\n");
         t.replace(middle_letter(t) + i * 7, 40, block);
       }},
  };
  double worst_all = 0;
  for (const Kind& k : kinds) {
    double best = 1e18, worst = 0;
    int drawn = 0;
    for (int i = 0; i < 5; ++i) {
      k.edit(text, i);
      QElapsedTimer t;
      t.start();
      WorkingText copy = text;  // the window takes a copy of the text it shows
      drawn = shown.update(*view.document(), std::move(copy));
      QApplication::processEvents();
      const double ms = ms_since(t);
      if (getenv("BENCH_VERBOSE")) std::printf("    %.1f\n", ms);
      settle(view);
      best = std::min(best, ms);
      worst = std::max(worst, ms);
    }
    worst_all = std::max(worst_all, worst);
    std::printf("%-24s best %8.1f ms, worst %8.1f ms (%d paragraphs drawn)\n", k.name, best, worst, drawn);
  }

  // The document must be what drawing the final text whole gives.
  QTextDocument check;
  PreviewDocument(UnicodePreview::char_format).draw_all(check, text);
  if (check.toPlainText() != view.document()->toPlainText()) {
    std::printf("the updated document differs from the text drawn whole\n");
    return 1;
  }
  std::printf("per pause: worst %.1f ms (target at most %.0f ms): %s\n", worst_all, kTargetMs,
              worst_all <= kTargetMs ? "met" : "NOT met");
  return worst_all <= kTargetMs ? 0 : 1;
}
