// How well the context base chooses a word's form, measured on text it has
// not learnt from: the documents' paragraphs are cut into blocks of 40, every
// fifth block is held out, the rest is learnt, and every untitled word of
// the held-out blocks is decided by each rule. "right" counts the words whose
// chosen form is exactly the written one; "changed" the words where the rule
// differs from the commonest form (what one form per word gives), and how
// many of those it made right and wrong. The base lines each variant would
// ship are counted too.
//
// Usage: bench_context [DOCUMENT...]; without arguments the psalter and
// gospels document of the corpus.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "rubrikon/context/context_base.h"
#include "rubrikon/document.h"

using namespace rubrikon;
using namespace rubrikon::context;

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool held_out(int paragraph) { return (paragraph / 40) % 5 == 2; }

struct Variant {
  const char* name;
  Rule rule;
  std::int64_t min_neighbour;
  std::int64_t min_confirming;
  double smooth, margin;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> docs;
  for (int i = 1; i < argc; ++i) docs.emplace_back(argv[i]);
  if (docs.empty()) docs.push_back(std::string(RUBRIKON_CORPUS_DIR) + "/psalter-gospels.rtf");

  ContextModel full;
  std::vector<Occurrence> test;
  long long learnt_words = 0;
  const double t0 = now();
  for (const auto& path : docs) {
    if (!std::filesystem::exists(path)) {
      std::printf("skipped: %s not found\n", path.c_str());
      return 0;
    }
    const WorkingText text = load_document(path);
    std::vector<Occurrence> train;
    for (Occurrence& o : occurrences(text)) {
      if (held_out(o.paragraph))
        test.push_back(std::move(o));
      else
        train.push_back(std::move(o));
    }
    learnt_words += static_cast<long long>(train.size());
    full.learn(train);
  }
  std::printf("learnt from %lld words (%zu distinct) in %.2f s; %zu held-out words\n", learnt_words, full.words(),
              now() - t0, test.size());

  const Variant variants[] = {
      {"one form per word (commonest)", Rule::Majority, 1, 0, 10, 0},
      {"plain vote, word neighbours", Rule::PlainVote, 1, 0, 10, 0},
      {"vote, punctuation and edges too", Rule::Vote, 1, 0, 10, 0},
      {"naive Bayes k=1", Rule::NaiveBayes, 1, 0, 1, 0},
      {"naive Bayes k=3", Rule::NaiveBayes, 1, 0, 3, 0},
      {"naive Bayes k=10", Rule::NaiveBayes, 1, 0, 10, 0},
      {"naive Bayes k=30", Rule::NaiveBayes, 1, 0, 30, 0},
      {"naive Bayes k=10, word neighbours only", Rule::NaiveBayesWords, 1, 0, 10, 0},
      {"naive Bayes k=10, margin 0.5", Rule::NaiveBayes, 1, 0, 10, 0.5},
      {"naive Bayes k=10, margin 1", Rule::NaiveBayes, 1, 0, 10, 1},
      {"naive Bayes k=10, neighbours seen >= 2", Rule::NaiveBayes, 2, 0, 10, 0},
      {"naive Bayes k=10, neighbours seen >= 3", Rule::NaiveBayes, 3, 0, 10, 0},
      {"naive Bayes k=10, decisive neighbours", Rule::NaiveBayes, 1, 1000000000, 10, 0},
      {"naive Bayes k=10, decisive or seen >= 3", Rule::NaiveBayes, 1, 3, 10, 0},
      {"naive Bayes k=10, decisive or seen >= 5", Rule::NaiveBayes, 1, 5, 10, 0},
      {"naive Bayes k=10, decisive or seen >= 10", Rule::NaiveBayes, 1, 10, 10, 0},
      {"naive Bayes k=10, margin 0.5, decisive or >= 5", Rule::NaiveBayes, 1, 5, 10, 0.5},
      {"naive Bayes k=10, margin 0.5, decisive or >= 10", Rule::NaiveBayes, 1, 10, 10, 0.5},
      {"naive Bayes k=10, margin 0.5, decisive, seen >= 2", Rule::NaiveBayes, 2, 1000000000, 10, 0.5},
  };

  for (const Variant& v : variants) {
    const double s0 = now();
    full.set_smoothing(v.smooth);
    const std::vector<std::string> lines = full.lines(v.min_neighbour, v.min_confirming);
    ContextModel shipped;
    std::size_t bytes = 0;
    for (const auto& line : lines) {
      bytes += line.size() + 2;
      // Lines are WORD FORM COUNT [after|before NEIGHBOUR]; the reader's work
      // is repeated here without the file.
      std::vector<std::string> f;
      std::size_t from = 0;
      for (std::size_t sp; (sp = line.find(' ', from)) != std::string::npos; from = sp + 1)
        f.push_back(line.substr(from, sp - from));
      f.push_back(line.substr(from));
      const std::int64_t n = std::stoll(f[2]);
      if (f.size() == 3)
        shipped.add(f[0], f[1], n);
      else if (f[3] == "after")
        shipped.add(f[0], f[1], n, f[4], {});
      else
        shipped.add(f[0], f[1], n, {}, f[4]);
    }
    shipped.finish();
    shipped.set_smoothing(v.smooth);
    shipped.set_margin(v.margin);
    long long words = 0, known = 0, right = 0, changed = 0, made_right = 0, made_wrong = 0;
    for (const Occurrence& o : test) {
      if (o.form.empty()) continue;  // titled, numerals
      ++words;
      const std::string* majority = full.choose(o.word, {}, {}, Rule::Majority);
      if (!majority) continue;
      ++known;
      const std::string* pick = shipped.choose(o.word, o.prev, o.next, v.rule);
      if (!pick) pick = majority;
      right += *pick == o.form;
      if (*pick != *majority) {
        ++changed;
        made_right += *pick == o.form;
        made_wrong += *majority == o.form;
      }
    }
    std::printf("%-40s right %6.2f %% of %lld untitled words (%6.2f %% of the %lld known); changed %lld: "
                "%lld made right, %lld made wrong; base %zu lines, %.1f MB (%.2f s)\n",
                v.name, 100.0 * right / words, words, 100.0 * right / known, known, changed, made_right, made_wrong,
                lines.size(), bytes / 1e6, now() - s0);
  }
  return 0;
}
