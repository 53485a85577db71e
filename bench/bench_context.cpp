// How well the context base chooses a word's form, measured on text it has
// not learnt from: the documents' paragraphs are cut into blocks of 40, every
// fifth block is held out, the rest is learnt, and every untitled word of
// the held-out blocks is decided by each rule. "right" counts the words whose
// chosen form is exactly the written one; "changed" the words where the rule
// differs from the commonest form (what one form per word gives), and how
// many of those it made right and wrong. The base lines each variant would
// ship are counted too. CONTEXT_ONLY=TEXT,... runs only the variants whose
// name holds one of them.
//
// Usage: bench_context [DOCUMENT...]; without arguments the psalter and
// gospels document of the corpus.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "rubrikon/context/context_base.h"
#include "rubrikon/document.h"

using namespace rubrikon;
using namespace rubrikon::context;

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// A form's letters without their marks.
std::string letters_of(const std::string& form) {
  std::string out;
  for (const char c : form)
    if (c != '\'' && c != '`' && c != '^' && c != ')' && c != '~') out.push_back(c);
  return out;
}

bool held_out(int paragraph) { return (paragraph / 40) % 5 == 2; }

struct Variant {
  const char* name;
  Rule rule;
  std::int64_t min_neighbour;
  std::int64_t min_confirming;
  double smooth, margin;
  int classes = 0;  // back-off classes of word neighbours (ContextModel::set_classes)
  bool hierarchical = false;
  double inner = 10;
  std::int64_t min_class = 1;
  bool prune_by_classes = false;
  bool stops = false;  // the stops as one class (ContextModel::set_stops)
  double class_margin = -1;
  bool pairs = false;  // neighbour pairs (ContextModel::set_pairs)
  double pair_inner = 10;
  std::int64_t pair_confirming = 1000000000, min_pair = 1;
  double left_weight = 1, right_weight = 1;
  double direct = -1, pair_margin = -1;
  double keep_margin = 0;
  int coarse = 0;                          // the coarser classes (ContextModel::set_coarse_classes)
  double final_k = 0, final_margin = 0.7;  // the last letter's accent by the next neighbour (0: off)
  bool final_prev = false;                 // ... and by the previous one
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> docs;
  for (int i = 1; i < argc; ++i) docs.emplace_back(argv[i]);
  if (docs.empty()) docs.push_back(std::string(RUBRIKON_CORPUS_DIR) + "/psalter-gospels.rtf");

  std::vector<Occurrence> test, train;
  long long learnt_words = 0;
  const double t0 = now();
  for (const auto& path : docs) {
    if (!std::filesystem::exists(path)) {
      std::printf("skipped: %s not found\n", path.c_str());
      return 0;
    }
    const WorkingText text = load_document(path);
    // CONTEXT_HOLDOUT=NAME,NAME...: the documents whose file name holds one
    // of them are held out whole, the others learnt whole.
    int whole = -1;  // -1: blocks; 0: learnt; 1: held out
    if (const char* names = std::getenv("CONTEXT_HOLDOUT")) {
      whole = 0;
      const std::string file = std::filesystem::path(path).filename().string(), list = names;
      for (std::size_t from = 0; from <= list.size();) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        if (comma > from && file.find(list.substr(from, comma - from)) != std::string::npos) whole = 1;
        from = comma + 1;
      }
    }
    for (Occurrence& o : occurrences(text)) {
      if (whole == 1 || (whole < 0 && held_out(o.paragraph)))
        test.push_back(std::move(o));
      else
        train.push_back(std::move(o));
    }
  }
  learnt_words = static_cast<long long>(train.size());
  // One model learnt per setting of the classes, when a variant needs it.
  std::map<int, ContextModel> learnt;
  auto model_for = [&](int classes, bool stops, bool pairs, int coarse) -> ContextModel& {
    const int key = coarse * 1000 + classes * 4 + (stops ? 1 : 0) + (pairs ? 2 : 0);
    auto it = learnt.find(key);
    if (it == learnt.end()) {
      it = learnt.emplace(key, ContextModel{}).first;
      it->second.set_classes(classes);
      it->second.set_stops(stops);
      it->second.set_pairs(pairs);
      it->second.set_coarse_classes(coarse);
      const double l0 = now();
      it->second.learn(train);
      std::printf("learnt from %lld words (%zu distinct) in %.2f s, classes %d\n", learnt_words, it->second.words(),
                  now() - l0, classes);
    }
    return it->second;
  };
  std::printf("read in %.2f s; %zu held-out words\n", now() - t0, test.size());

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
      {"stronger side k=1 m0.5 dec/10", Rule::StrongerSide, 1, 10, 1, 0.5},
      {"stronger side k=3 m0.5 dec/10", Rule::StrongerSide, 1, 10, 3, 0.5},
      {"stronger side k=10 m0.5 dec/10", Rule::StrongerSide, 1, 10, 10, 0.5},
      {"stronger side k=3 m1 dec/10", Rule::StrongerSide, 1, 10, 3, 1},
      {"stronger side k=3 m0 dec/10", Rule::StrongerSide, 1, 10, 3, 0},
      {"NB k=10 m0.5 dec/10, classes 3 nested k2=10", Rule::NaiveBayes, 1, 10, 10, 0.5, 3, true, 10},
      {"NB k=5 m0.5 dec/10, classes 3 nested", Rule::NaiveBayes, 1, 10, 5, 0.5, 3, true, 10},
      {"NB k=20 m0.5 dec/10, classes 3 nested", Rule::NaiveBayes, 1, 10, 20, 0.5, 3, true, 10},
      {"NB k=3 m0.5 dec/10, classes 3 nested", Rule::NaiveBayes, 1, 10, 3, 0.5, 3, true, 10},
      {"NB k=5 m0.7 dec/10, classes 3 nested", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10},
      {"NB k=5 m0.5 dec/3, classes 3 nested", Rule::NaiveBayes, 1, 3, 5, 0.5, 3, true, 10},
      {"NB k=5 m0.7 dec/10, classes 3 nested, classes >= 3", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3},
      {"NB k=5 m0.7 dec/10 classes>=3, stops as one class", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false,
       true},
      {"NB k=5 m0.7 dec/10 classes>=3 stops, classes alone m1", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false,
       true, 1.0},
      {"NB k=5 m0.7 dec/10 classes>=3 stops, classes alone m1.5", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3,
       false, true, 1.5},
      {"NB k=5 m0.7 dec/10 classes>=3 stops, classes alone m2", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false,
       true, 2.0},
      {"NB k=5 m0.7 dec/10 classes>=3 stops, classes alone m3", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false,
       true, 3.0},
      {"NB k=5 m0.7 dec/10 classes>=3 stops, classes alone m0.4", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3,
       false, true, 0.4},
      {"NB k=5 m0.7 dec/5 classes>=3, stops as one class", Rule::NaiveBayes, 1, 5, 5, 0.7, 3, true, 10, 3, false, true},
      {"NB k=5 m0.7 dec/3 classes>=3, stops as one class", Rule::NaiveBayes, 1, 3, 5, 0.7, 3, true, 10, 3, false, true},
      {"NB k=5 m0.7 dec/10 by classes, classes 3 nested, >= 3", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, true},
      {"NB k=5 m0.7 dec/3 by classes, classes 3 nested, >= 3", Rule::NaiveBayes, 1, 3, 5, 0.7, 3, true, 10, 3, true},
      {"NB k=5 m0.7 dec/30 by classes, classes 3 nested, >= 3", Rule::NaiveBayes, 1, 30, 5, 0.7, 3, true, 10, 3, true},
      {"NB k=5 m0.7 dec/10 by classes, seen >= 2", Rule::NaiveBayes, 2, 10, 5, 0.7, 3, true, 10, 3, true},
      {"NB k=5 m0.7 dec/10, classes 3 nested, classes >= 5", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 5},
      {"NB k=5 m0.7 dec/10, classes 3 nested, classes >= 10", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 10},
      {"NB k=5 m0.7 dec/10, classes 3 nested, classes >= 30", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 30},
      {"NB k=5 m0.5 dec/10, classes 3 nested k2=3", Rule::NaiveBayes, 1, 10, 5, 0.5, 3, true, 3},
      {"NB k=5 m0.5 dec/10, classes 3 nested k2=5", Rule::NaiveBayes, 1, 10, 5, 0.5, 3, true, 5},
      {"NB k=5 m0.5 dec/10, classes 4 nested", Rule::NaiveBayes, 1, 10, 5, 0.5, 4, true, 10},
      {"NB k=10 m0.3 dec/10, classes 3 nested", Rule::NaiveBayes, 1, 10, 10, 0.3, 3, true, 10},
      {"NB k=10 m0.7 dec/10, classes 3 nested", Rule::NaiveBayes, 1, 10, 10, 0.7, 3, true, 10},
      {"NB k=10 m1 dec/10, classes 3 nested", Rule::NaiveBayes, 1, 10, 10, 1.0, 3, true, 10},
      {"NB k=10 m0.5 dec/3, classes 3 nested", Rule::NaiveBayes, 1, 3, 10, 0.5, 3, true, 10},
      {"NB k=10 m0.5 dec/30, classes 3 nested", Rule::NaiveBayes, 1, 30, 10, 0.5, 3, true, 10},
      {"NB k=10 m0.5 dec/10, classes 3 nested k2=3", Rule::NaiveBayes, 1, 10, 10, 0.5, 3, true, 3},
      {"NB k=10 m0.5 dec/10, classes 3 nested k2=30", Rule::NaiveBayes, 1, 10, 10, 0.5, 3, true, 30},
      {"NB k=10 m0.5 dec/10, classes 2 nested k2=10", Rule::NaiveBayes, 1, 10, 10, 0.5, 2, true, 10},
      {"NB k=10 m0.5 dec/10, classes 4 nested k2=10", Rule::NaiveBayes, 1, 10, 10, 0.5, 4, true, 10},
      {"NB k=10 m0.5 all, classes 3 nested k2=10", Rule::NaiveBayes, 1, 0, 10, 0.5, 3, true, 10},
      {"NB k=10 m0.5 dec/10, back-off 4 letters", Rule::NaiveBayes, 1, 10, 10, 0.5, 4},
      {"NB k=10 m0.5 dec/10, back-off any word", Rule::NaiveBayes, 1, 10, 10, 0.5, -1},
      {"NB k=10 m0.5 dec/10, back-off last letter", Rule::NaiveBayes, 1, 10, 10, 0.5, 1},
      {"NB k=10 m0.5 dec/10, back-off 2 letters", Rule::NaiveBayes, 1, 10, 10, 0.5, 2},
      {"NB k=10 m0.5 dec/10, back-off 3 letters", Rule::NaiveBayes, 1, 10, 10, 0.5, 3},
      {"NB k=10 m0 dec/10, back-off 2 letters", Rule::NaiveBayes, 1, 10, 10, 0, 2},
      {"before pairs: k=5 m0.7 dec/10 classes>=3 stops m2", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false,
       true, 2.0},
      {"pairs, k=5, k2=10", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, true, 10},
      {"pairs, k=5, k2=5", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, true, 5},
      {"pairs, k=5, k2=20", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, true, 20},
      {"pairs, k=5, k2=10 seen>=2", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, true, 10,
       1000000000, 2},
      {"pairs, k=5, k2=10 seen>=3", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, true, 10,
       1000000000, 3},
      {"pairs, k=5, or >= 20 k2=10", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, true, 10, 20},
      {"pairs, k=5, k2=40", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, true, 40},
      {"pairs, k=5, k2=20 seen>=2", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, true, 20,
       1000000000, 2},
      {"pairs, k=5, k2=20 m0.5", Rule::NaiveBayes, 1, 10, 5, 0.5, 3, true, 10, 3, false, true, 2.0, true, 20},
      {"pairs, k=5, k2=20 m1", Rule::NaiveBayes, 1, 10, 5, 1.0, 3, true, 10, 3, false, true, 2.0, true, 20},
      {"pairs, k=5, k2=20 cm1.5", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 1.5, true, 20},
      {"pairs k2=20, k=3 for all neighbours", Rule::NaiveBayes, 1, 10, 3, 0.7, 3, true, 10, 3, false, true, 2.0, true,
       20},
      {"pairs, k=5, k2=20 k8", Rule::NaiveBayes, 1, 10, 8, 0.7, 3, true, 10, 3, false, true, 2.0, true, 20},
      {"pairs, k=5, k2=20 inner5", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 5, 3, false, true, 2.0, true, 20},
      {"pairs, k=5, k2=20 inner20", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 20, 3, false, true, 2.0, true, 20},
      {"pairs, k2=40 k3", Rule::NaiveBayes, 1, 10, 3, 0.7, 3, true, 10, 3, false, true, 2.0, true, 40},
      {"pairs, k2=20 k2", Rule::NaiveBayes, 1, 10, 2, 0.7, 3, true, 10, 3, false, true, 2.0, true, 20},
      {"pairs, k2=20 k3 inner5", Rule::NaiveBayes, 1, 10, 3, 0.7, 3, true, 5, 3, false, true, 2.0, true, 20},
      {"pairs, k2=20 k3 seen>=2", Rule::NaiveBayes, 1, 10, 3, 0.7, 3, true, 10, 3, false, true, 2.0, true, 20,
       1000000000, 2},
      {"pairs, k2=20 k3 m0.6", Rule::NaiveBayes, 1, 10, 3, 0.6, 3, true, 10, 3, false, true, 2.0, true, 20},
      {"pairs, k2=20 k3 m0.8", Rule::NaiveBayes, 1, 10, 3, 0.8, 3, true, 10, 3, false, true, 2.0, true, 20},
      {"k=3 without pairs", Rule::NaiveBayes, 1, 10, 3, 0.7, 3, true, 10, 3, false, true, 2.0, false, 20},
      {"pairs k=3, other neighbours k=1",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       1,
       -1},
      {"pairs k=3, other neighbours k=10",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       10,
       -1},
      {"pairs k=3, other neighbours k=30",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       30,
       -1},
      {"pairs k=3, e^0.4 when a pair speaks",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       -1,
       0.4},
      {"pairs k=3, e^1 when a pair speaks",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       -1,
       1.0},
      {"pairs k=3, e^1.5 when a pair speaks",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       -1,
       1.5},
      {"pairs k=3, neighbours under 10 kept by e^0.3",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       -1,
       -1,
       0.3},
      {"pairs k=3, neighbours under 10 kept by e^0.7",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       -1,
       -1,
       0.7},
      {"pairs k=3, neighbours under 10 kept by e^0.2",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       -1,
       -1,
       0.2},
      {"pairs k=5, neighbours under 10 kept by e^0.7",
       Rule::NaiveBayes,
       1,
       10,
       5,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       -1,
       -1,
       0.7},
      {"pairs k2=20, endings and stops k=3, other neighbours k=5 (shipped)",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1},
      {"last accent by the next neighbour k=20 e^0.7",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0,
       0,
       20,
       0.7},
      {"last accent by the next neighbour k=5 e^0.7",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0,
       0,
       5,
       0.7},
      {"last accent by the next neighbour k=80 e^0.7",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0,
       0,
       80,
       0.7},
      {"last accent by the next neighbour k=20 e^0.3",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0,
       0,
       20,
       0.3},
      {"last accent by the next neighbour k=20 e^1.5",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0,
       0,
       20,
       1.5},
      {"last accent by both neighbours k=20 e^0.7",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0,
       0,
       20,
       0.7,
       true},
      {"last accent by both neighbours k=20 e^1.5",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0,
       0,
       20,
       1.5,
       true},
      {"pairs k2=20, endings k=3, others k=4",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       4,
       -1},
      {"shipped, neighbours under 10 kept only when they call for another form by e^0.7",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0.7},
      {"shipped, classes of the last 2 letters too",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0,
       2},
      {"shipped, classes of the last letter too",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0,
       1},
      {"shipped, endings used from 2",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       2,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0},
      {"shipped, endings used from 5",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       5,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0},
      {"shipped, classes alone e^1.5",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       1.5,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0},
      {"shipped, classes alone e^2.5",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.5,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0},
      {"shipped, pairs drawn by 30",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       10,
       3,
       false,
       true,
       2.0,
       true,
       30,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0},
      {"shipped, words within endings drawn by 5",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       5,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0},
      {"shipped, words within endings drawn by 20",
       Rule::NaiveBayes,
       1,
       10,
       3,
       0.7,
       3,
       true,
       20,
       3,
       false,
       true,
       2.0,
       true,
       20,
       1000000000,
       1,
       1,
       1,
       5,
       -1,
       0},
      {"side weights, k=5, no pairs, l1.2 r1", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, false,
       10, 1000000000, 1, 1.2, 1},
      {"side weights, k=5, no pairs, l1 r1.2", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, false,
       10, 1000000000, 1, 1, 1.2},
      {"side weights, k=5, no pairs, l0.8 r1", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, false,
       10, 1000000000, 1, 0.8, 1},
      {"side weights, k=5, no pairs, l1 r0.8", Rule::NaiveBayes, 1, 10, 5, 0.7, 3, true, 10, 3, false, true, 2.0, false,
       10, 1000000000, 1, 1, 0.8},
  };

  // CONTEXT_ERRORS=NAME prints the commonest wrong choices of that variant.
  const char* errors = std::getenv("CONTEXT_ERRORS");
  std::map<std::string, long long> wrong;
  // CONTEXT_ONLY=TEXT,TEXT...: only the variants whose name holds one of them.
  const char* only = std::getenv("CONTEXT_ONLY");
  for (const Variant& v : variants) {
    if (only) {
      bool hit = false;
      const std::string list = only, name = v.name;
      for (std::size_t from = 0; from <= list.size();) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        if (comma > from && name.find(list.substr(from, comma - from)) != std::string::npos) hit = true;
        from = comma + 1;
      }
      if (!hit) continue;
    }
    ContextModel& full = model_for(v.classes, v.stops, v.pairs, v.coarse);
    const double s0 = now();
    full.set_smoothing(v.smooth);
    full.set_classes(v.classes, v.hierarchical, v.inner, v.min_class);
    full.set_prune_by_classes(v.prune_by_classes);
    full.set_margin(v.margin);
    full.set_pairs(v.pairs, v.pair_inner, v.pair_confirming, v.min_pair);
    full.set_direct_smoothing(v.direct);
    full.set_pair_margin(v.pair_margin);
    full.set_keep_margin(v.keep_margin);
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
      if (f.size() == 6) f[4] += ' ' + f[5];
      if (f.size() == 3)
        shipped.add(f[0], f[1], n);
      else if (f[3] == "after")
        shipped.add(f[0], f[1], n, f[4], {});
      else
        shipped.add(f[0], f[1], n, {}, f[4]);
    }
    shipped.set_classes(v.classes, v.hierarchical, v.inner, v.min_class);
    shipped.set_stops(v.stops);
    shipped.set_class_margin(v.class_margin);
    shipped.set_final_accents(v.final_k > 0, v.final_k, v.final_margin, v.final_prev);
    shipped.finish();
    shipped.set_smoothing(v.smooth);
    shipped.set_margin(v.margin);
    shipped.set_weights(v.left_weight, v.right_weight);
    shipped.set_direct_smoothing(v.direct);
    shipped.set_pair_margin(v.pair_margin);
    shipped.set_coarse_classes(v.coarse);

    shipped.set_pairs(v.pairs, v.pair_inner, v.pair_confirming, v.min_pair);
    long long words = 0, known = 0, right = 0, changed = 0, made_right = 0, made_wrong = 0, letters_right = 0;
    // Wrong in the last letter's accent alone, and of those where no
    // neighbour of the word had a record.
    long long last_accent = 0, last_accent_silent = 0;
    for (const Occurrence& o : test) {
      if (o.form.empty()) continue;  // titled, numerals
      ++words;
      const std::string* majority = full.choose(o.word, {}, {}, Rule::Majority);
      if (!majority) continue;
      ++known;
      ChoiceInfo how;
      const std::string* pick = shipped.choose(o.word, o.prev, o.next, v.rule, 0, o.prev2, o.next2, -1, &how);
      if (!pick) pick = majority;
      if (*pick != o.form) {
        auto rest = [](const std::string& f) {
          std::size_t i = f.size();
          while (i > 0 && std::string_view("'`^)~").find(f[i - 1]) != std::string_view::npos) --i;
          return f.substr(0, i);
        };
        if (rest(*pick) == rest(o.form)) {
          ++last_accent;
          last_accent_silent += !how.neighbours;
        }
      }
      right += *pick == o.form;
      letters_right += letters_of(*pick) == letters_of(o.form);
      if (errors && *pick != o.form && v.name == std::string_view(errors))
        ++wrong[o.word + ' ' + o.form + " <- " + *pick + (*majority == o.form ? " (majority right)" : "")];
      if (*pick != *majority) {
        ++changed;
        made_right += *pick == o.form;
        made_wrong += *majority == o.form;
      }
    }
    std::printf(
        "%-40s right %6.2f %% of %lld untitled words (%6.2f %% of the %lld known); changed %lld: "
        "%lld made right, %lld made wrong; letters right %.2f %%; base %zu lines, %.1f MB (%.2f s)\n",
        v.name, 100.0 * right / words, words, 100.0 * right / known, known, changed, made_right, made_wrong,
        100.0 * letters_right / words, lines.size(), bytes / 1e6, now() - s0);
    std::printf("%-40s wrong in the last letter's accent alone: %lld, %lld of them with no neighbour record\n", "",
                last_accent, last_accent_silent);
  }
  std::vector<std::pair<long long, std::string>> top;
  for (const auto& [k, n] : wrong) top.emplace_back(n, k);
  std::sort(top.rbegin(), top.rend());
  for (std::size_t i = 0; i < top.size() && i < 60; ++i)
    std::printf("  %6lld  %s\n", top[i].first, top[i].second.c_str());
  return 0;
}
