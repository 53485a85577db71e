#pragma once
// Aho–Corasick automaton over byte strings, for the bases whose lines match
// anywhere inside a word (letter-base fragments, title words). A word is
// walked once, whatever the number of patterns.
//
// Pattern ids are given in the order patterns are first added, so a caller
// that adds lines in file order can ask for "the earliest line that occurs in
// this word" as the smallest id, which every node keeps precomputed.

#include <climits>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rubrikon::bases_detail {

class AhoCorasick {
 public:
  static constexpr std::int32_t kNone = INT_MAX;

  // Returns the pattern's id and whether it is new; an equal pattern added
  // before keeps its id. Only before finish().
  std::pair<std::int32_t, bool> add(std::string_view pattern);
  // Builds the links; no add() afterwards.
  void finish();

  std::int32_t pattern_count() const { return static_cast<std::int32_t>(lengths_.size()); }
  std::int32_t pattern_length(std::int32_t id) const { return lengths_[static_cast<std::size_t>(id)]; }

  struct Hit {
    std::int32_t id = kNone;  // kNone: no pattern occurs
    std::int32_t start = 0;   // 0-based start of its first occurrence
  };
  // The smallest id among the patterns occurring in `text`.
  Hit smallest(std::string_view text) const;

  // f(id, start0) for every occurrence of every pattern, by end position, and
  // at one end position from the longest pattern to the shortest.
  template <class F>
  void for_each_match(std::string_view text, F&& f) const {
    std::int32_t node = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      node = step(node, static_cast<std::uint8_t>(text[i]));
      for (std::int32_t n = own_[static_cast<std::size_t>(node)] != kNone ? node : dict_[static_cast<std::size_t>(node)];
           n > 0; n = dict_[static_cast<std::size_t>(n)]) {
        const std::int32_t id = own_[static_cast<std::size_t>(n)];
        f(id, static_cast<std::int32_t>(i + 1) - lengths_[static_cast<std::size_t>(id)]);
      }
    }
  }

 private:
  std::int32_t child(std::int32_t n, std::uint8_t sym) const;
  std::int32_t step(std::int32_t n, std::uint8_t sym) const {
    for (;;) {
      if (n == 0) return root_next_[sym];
      const std::int32_t c = child(n, sym);
      if (c >= 0) return c;
      n = fail_[static_cast<std::size_t>(n)];
    }
  }

  // While adding: the trie as edges.
  std::unordered_map<std::uint64_t, std::int32_t> edge_of_;  // parent << 8 | sym -> child
  std::vector<std::int32_t> parent_;
  std::vector<std::uint8_t> sym_;

  std::vector<std::int32_t> lengths_;  // per pattern
  std::vector<std::int32_t> own_{kNone};  // per node: the pattern ending exactly here
  // After finish(): children of n are child_sym_/child_node_[child_begin_[n] .. child_begin_[n+1]).
  std::vector<std::int32_t> child_begin_;
  std::vector<std::uint8_t> child_sym_;
  std::vector<std::int32_t> child_node_;
  std::vector<std::int32_t> fail_;
  std::vector<std::int32_t> dict_;  // nearest node on the fail chain with a pattern; 0: none
  std::vector<std::int32_t> best_;  // smallest id ending at the node, through fail links
  std::int32_t root_next_[256] = {};
};

}  // namespace rubrikon::bases_detail
