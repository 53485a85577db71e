// The fragment automaton against a plain search, on many small random
// pattern sets over a tiny alphabet, where patterns overlap, nest, repeat
// and are prefixes and suffixes of one another: the smallest id with its
// first occurrence, and every occurrence in the order it reports them.

#include "bases/aho_corasick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using rubrikon::bases_detail::AhoCorasick;

namespace {

struct Occurrence {
  std::int32_t id, start;
  friend bool operator==(const Occurrence&, const Occurrence&) = default;
};

// Every occurrence, by end position, the longest first at one end.
std::vector<Occurrence> plain_occurrences(const std::vector<std::string>& patterns, const std::string& text) {
  std::vector<std::tuple<std::size_t, std::size_t, std::int32_t>> found;  // end, -length, id
  for (std::size_t id = 0; id < patterns.size(); ++id) {
    const auto& p = patterns[id];
    for (std::size_t at = text.find(p); at != std::string::npos; at = text.find(p, at + 1))
      found.emplace_back(at + p.size(), text.size() - p.size(), static_cast<std::int32_t>(id));
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
  });
  std::vector<Occurrence> out;
  for (const auto& [end, neg, id] : found)
    out.push_back({id, static_cast<std::int32_t>(end - patterns[static_cast<std::size_t>(id)].size())});
  return out;
}

}  // namespace

TEST(FragmentAutomaton, AgreesWithAPlainSearch) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // Three letters make shared prefixes and fail chains; the fourth byte is
  // one with the high bit set, as Cyrillic letters are in the page.
  const std::string alphabet = "ab\xE0\xFF";
  auto random_string = [&](int max_len) {
    std::string s;
    for (int n = 1 + pick(max_len); n > 0; --n) s.push_back(alphabet[static_cast<std::size_t>(pick(3 + (pick(4) == 0)))]);
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    AhoCorasick ac;
    std::vector<std::string> patterns;  // by id
    const int count = 1 + pick(round < 150 ? 8 : 40);
    for (int i = 0; i < count; ++i) {
      const std::string p = random_string(5);
      const auto [id, added] = ac.add(p);
      const auto known = std::find(patterns.begin(), patterns.end(), p);
      ASSERT_EQ(added, known == patterns.end());
      if (added) {
        ASSERT_EQ(id, static_cast<std::int32_t>(patterns.size()));
        patterns.push_back(p);
      } else {
        ASSERT_EQ(id, known - patterns.begin()) << "an equal pattern keeps its first id";
      }
    }
    ac.finish();
    ASSERT_EQ(ac.pattern_count(), static_cast<std::int32_t>(patterns.size()));
    for (int t = 0; t < 20; ++t) {
      const std::string text = t == 0 ? std::string() : random_string(12);
      SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
      const auto expected = plain_occurrences(patterns, text);
      std::vector<Occurrence> seen;
      ac.for_each_match(text, [&](std::int32_t id, std::int32_t start) { seen.push_back({id, start}); });
      ASSERT_EQ(seen, expected);

      const auto hit = ac.smallest(text);
      const auto best = std::min_element(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return a.id != b.id ? a.id < b.id : a.start < b.start;
      });
      if (best == expected.end()) {
        ASSERT_EQ(hit.id, AhoCorasick::kNone);
      } else {
        ASSERT_EQ(hit.id, best->id);
        ASSERT_EQ(hit.start, best->start) << "the first occurrence of the smallest id";
      }
    }
  }
}

TEST(FragmentAutomaton, EmptyAutomatonFindsNothing) {
  AhoCorasick ac;
  ac.finish();
  EXPECT_EQ(ac.smallest("abc").id, AhoCorasick::kNone);
  int calls = 0;
  ac.for_each_match("abc", [&](std::int32_t, std::int32_t) { ++calls; });
  EXPECT_EQ(calls, 0);
}
