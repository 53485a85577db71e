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
  // one with the high bit set, as Cyrillic letters are in the page, and the
  // rare fifth a zero byte, which pads short patterns where the build packs
  // their first eight bytes into one number ("a" against "a\0").
  const std::string alphabet("ab\xE0\xFF\0", 5);
  auto random_string = [&](int max_len) {
    std::string s;
    for (int n = 1 + pick(max_len); n > 0; --n) {
      const int letters = pick(4) != 0 ? 3 : pick(4) != 0 ? 4 : 5;
      s.push_back(alphabet[static_cast<std::size_t>(pick(letters))]);
    }
    return s;
  };
  for (int round = 0; round < 350; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    AhoCorasick ac;
    std::vector<std::string> patterns;  // by id
    // The last rounds: patterns longer than eight bytes that share their
    // first eight, and enough of them that the table of equal patterns grows
    // several times.
    const int count = 1 + pick(round < 150 ? 8 : round < 300 ? 40 : 400);
    for (int i = 0; i < count; ++i) {
      const std::string p = random_string(round < 300 ? 5 : 11);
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
      // Long patterns are rarely met by chance: half the texts of the last
      // rounds are built around one of them.
      std::string text = t == 0 ? std::string() : random_string(12);
      if (round >= 300 && t % 2 == 1)
        text = random_string(3) + patterns[static_cast<std::size_t>(pick(static_cast<int>(patterns.size())))] +
               random_string(3);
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

// The build sorts patterns by their first eight bytes taken as one number and
// compares the rest only between equal numbers: patterns that share those
// bytes, and short ones that a zero byte would pad alike, added against their
// sorted order, are each found where they stand.
TEST(FragmentAutomaton, PatternsSharingTheirFirstEightBytes) {
  const std::string shared = "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7";
  const std::vector<std::string> patterns = {
      shared + "\xFF", shared + "b", shared + "a\xFF", shared + "a", std::string("a\0", 2), "a", shared};
  AhoCorasick ac;
  for (const auto& p : patterns) ASSERT_TRUE(ac.add(p).second);
  ac.finish();
  std::vector<std::string> texts = patterns;
  texts.push_back("x" + shared + "a\xFF" + "y" + std::string("a\0", 2));
  for (const auto& text : texts) {
    SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
    std::vector<Occurrence> seen;
    ac.for_each_match(text, [&](std::int32_t id, std::int32_t start) { seen.push_back({id, start}); });
    EXPECT_EQ(seen, plain_occurrences(patterns, text));
  }
}
