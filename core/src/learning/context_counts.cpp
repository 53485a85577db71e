/*
 * Collects word occurrences document by document and later turns them into context-base lines. A
 * ContextDocument interns its strings in tables of its own, learn() renumbers them into the shared
 * tables and appends the occurrences, and lines() groups those by word and has lines_of() count
 * each group. Nothing is counted before lines() is called. Its threads read the shared tables
 * without a lock, so learn() must not run at the same time.
 */
#include "learning/context_counts.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <tuple>

namespace rubrikon::learning_detail {

ContextDocument::ContextDocument(const std::vector<context::Occurrence>& words) {
  seen_.reserve(words.size());
  // An empty second neighbour becomes kNone, while an empty first neighbour is interned as the
  // empty string. lines_of() relies on the difference: it skips the first kind and counts the
  // second towards the form itself.
  auto second = [&](const std::string& s) { return s.empty() ? Interner::kNone : tokens_.intern(s); };
  for (const context::Occurrence& o : words) {
    if (o.form.empty()) continue;
    seen_.push_back({tokens_.intern(o.word), forms_.intern(o.form), tokens_.intern(o.prev), tokens_.intern(o.next),
                     second(o.prev2), second(o.next2)});
  }
}

void ContextCounts::learn(const ContextDocument& document) {
  // The document's numbers as the counts number the same strings.
  std::vector<std::uint32_t> token(document.tokens_.size()), form_of(document.forms_.size());
  // Each distinct string is hashed into the shared table once per document; the occurrences below
  // are then translated by plain indexing.
  for (std::uint32_t t = 0; t < token.size(); ++t) token[t] = tokens_.intern(document.tokens_.at(t));
  for (std::uint32_t f = 0; f < form_of.size(); ++f) form_of[f] = forms_.intern(document.forms_.at(f));
  // Neighbours get tokens too, so this table has an entry for tokens that may never be learnt as
  // words. It has to grow before the loop, which indexes it and holds a reference into it.
  if (tokens_.size() > word_of_token_.size()) word_of_token_.resize(tokens_.size(), Interner::kNone);
  auto second = [&](std::uint32_t t) { return t == Interner::kNone ? t : token[t]; };
  for (const SeenWord& s : document.seen_) {
    std::uint32_t& index = word_of_token_[token[s.word]];
    if (index == Interner::kNone) {
      index = static_cast<std::uint32_t>(words_.size());
      words_.push_back({token[s.word], {}});
    }
    WordEntry& w = words_[index];
    const std::uint32_t form_id = form_of[s.form];
    std::uint32_t form = 0;
    while (form < w.forms.size() && w.forms[form] != form_id) ++form;
    // What is stored is the form's position in this word's list, not its forms_ number: with forms
    // {7, 12}, form 12 is kept as 1. lines_of() can therefore count the forms in a small array.
    if (form == w.forms.size()) w.forms.push_back(form_id);
    seen_.push_back({index, form, token[s.prev], token[s.next], second(s.prev2), second(s.next2)});
  }
}

std::vector<std::string> ContextCounts::lines(std::int64_t min_neighbour, std::int64_t min_confirming,
                                              const context::ContextModel* already) const {
  // Only the words written in two forms or more have records to store.
  std::vector<std::uint32_t> multi;
  for (std::uint32_t k = 0; k < words_.size(); ++k)
    if (words_[k].forms.size() >= 2) multi.push_back(k);

  // Their occurrences, word by word, each word's in the order read.
  std::vector<std::uint32_t> slot(words_.size(), Interner::kNone);
  for (std::uint32_t m = 0; m < multi.size(); ++m) slot[multi[m]] = m;
  // A counting sort by word. With two words seen 2 and 3 times, start holds {0, 2, 3} after the
  // counting and {0, 2, 5} after the summing, so the second word owns order[2, 5).
  std::vector<std::size_t> start(multi.size() + 1, 0);
  for (const SeenWord& s : seen_)
    if (slot[s.word] != Interner::kNone) ++start[slot[s.word] + 1];
  for (std::size_t m = 0; m < multi.size(); ++m) start[m + 1] += start[m];
  std::vector<std::uint32_t> order(start.back());
  {
    // The write positions advance in a copy, because start is still needed as the groups' bounds.
    // Going through seen_ upwards is what keeps each word's occurrences in the order read.
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::uint32_t i = 0; i < seen_.size(); ++i)
      if (const std::uint32_t m = slot[seen_[i].word]; m != Interner::kNone) order[fill[m]++] = i;
  }

  // The classes of every neighbour, as the context model names them; a class
  // that is also a neighbour's own spelling is that neighbour's record.
  const context::ContextModel shape;
  Interner extra;
  // Class names not found among the tokens are numbered after them, since this const method cannot
  // add to tokens_. With 100 tokens the first new class is 100 and the second 101; name_of()
  // subtracts to get back.
  const std::uint32_t known = tokens_.size();
  auto class_token = [&](const std::string& name) {
    if (name.empty()) return Interner::kNone;
    const std::uint32_t t = tokens_.find(name);
    return t != Interner::kNone ? t : known + extra.intern(name);
  };
  std::vector<std::uint32_t> class_of(known), coarse_of(known);
  // Classes are worked out once per distinct token instead of once per occurrence. This also fills
  // `extra` completely before the threads start, so the views name_of() returns stay valid while
  // they run.
  for (std::uint32_t t = 0; t < known; ++t) {
    class_of[t] = class_token(shape.class_of(tokens_.at(t)));
    coarse_of[t] = class_token(shape.coarse_class_of(tokens_.at(t)));
  }
  auto name_of = [&](std::uint32_t t) { return t < known ? tokens_.at(t) : extra.at(t - known); };

  std::vector<std::vector<std::string>> out(multi.size());
  // The counter hands each word to exactly one worker, and each worker writes only that word's
  // element of `out`, which is already at full size. No lock is needed.
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t m; (m = next.fetch_add(1)) < multi.size();) {
      const std::vector<std::uint32_t> seen(order.begin() + static_cast<std::ptrdiff_t>(start[m]),
                                            order.begin() + static_cast<std::ptrdiff_t>(start[m + 1]));
      out[m] = lines_of(multi[m], seen, class_of, coarse_of, name_of, min_neighbour, min_confirming, already);
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  // The calling thread works as well, so one thread fewer is started than may run: with 8 allowed
  // and 3 words, two are started.
  for (unsigned t = 1; t < threads && t < multi.size(); ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();

  std::size_t total = 0;
  for (const auto& v : out) total += v.size();
  std::vector<std::string> all;
  all.reserve(total);
  for (auto& v : out)
    for (auto& line : v) all.push_back(std::move(line));
  return all;
}

// Writes one record per fact about an occurrence, sorts them so that equal ones lie together, and
// adds each run to a model with its length as the count.
std::vector<std::string> ContextCounts::lines_of(std::uint32_t word, const std::vector<std::uint32_t>& seen,
                                                 const std::vector<std::uint32_t>& class_of,
                                                 const std::vector<std::uint32_t>& coarse_of,
                                                 const std::function<std::string_view(std::uint32_t)>& name_of,
                                                 std::int64_t min_neighbour, std::int64_t min_confirming,
                                                 const context::ContextModel* already) const {
  const WordEntry& w = words_[word];
  const std::string_view key = tokens_.at(w.token);
  // One record: a neighbour (b == kNone) or a pair of them (a b), on one
  // side, for one form.
  struct Record {
    // Side 0 is before the word and 1 after it. Both operators must compare the same four fields,
    // or equal records would not end up in one run.
    std::uint32_t side, a, b, form;
    bool operator<(const Record& r) const { return std::tie(side, a, b, form) < std::tie(r.side, r.a, r.b, r.form); }
    bool operator==(const Record& r) const { return side == r.side && a == r.a && b == r.b && form == r.form; }
  };
  std::vector<std::int64_t> own(w.forms.size(), 0);
  std::vector<Record> records;
  // A starting size, not a limit: an occurrence whose two neighbours have both classes and which
  // has both pairs gives eight records.
  records.reserve(seen.size() * 6);
  // As ContextModel::learn adds one occurrence: an empty neighbour counts
  // the form on its own once more.
  auto neighbour = [&](std::uint32_t side, std::uint32_t t, std::uint32_t form) {
    // With both neighbours empty, one occurrence adds 3 to its form: one in the loop below and one
    // for each side.
    if (tokens_.at(t).empty()) {
      ++own[form];
      return;
    }
    records.push_back({side, t, Interner::kNone, form});
    if (class_of[t] != Interner::kNone) records.push_back({side, class_of[t], Interner::kNone, form});
    if (coarse_of[t] != Interner::kNone) records.push_back({side, coarse_of[t], Interner::kNone, form});
  };
  for (const std::uint32_t i : seen) {
    const SeenWord& s = seen_[i];
    ++own[s.form];
    neighbour(0, s.prev, s.form);
    neighbour(1, s.next, s.form);
    // Pairs are kept in reading order, the farther word first on the left and last on the right,
    // so the name built below reads as the text did.
    if (s.prev2 != Interner::kNone) records.push_back({0, s.prev2, s.prev, s.form});
    if (s.next2 != Interner::kNone) records.push_back({1, s.next, s.next2, s.form});
  }
  std::sort(records.begin(), records.end());

  context::ContextModel model;
  // The forms go in with their own totals first, in order of first appearance, before any
  // neighbour record.
  for (std::size_t f = 0; f < w.forms.size(); ++f) model.add(key, forms_.at(w.forms[f]), own[f]);
  std::string pair;
  for (std::size_t r = 0; r < records.size();) {
    std::size_t e = r + 1;
    while (e < records.size() && records[e] == records[r]) ++e;
    const Record& rec = records[r];
    std::string_view nb = name_of(rec.a);
    if (rec.b != Interner::kNone) {
      // `pair` is declared outside the loop because nb views it until the add below.
      pair.assign(nb);
      pair.push_back(' ');
      pair.append(name_of(rec.b));
      nb = pair;
    }
    const auto n = static_cast<std::int64_t>(e - r);
    const std::string_view form = forms_.at(w.forms[rec.form]);
    if (rec.side == 0)
      model.add(key, form, n, nb, {});
    else
      model.add(key, form, n, {}, nb);
    r = e;
  }
  return model.lines(min_neighbour, min_confirming, already);
}

}  // namespace rubrikon::learning_detail
