#pragma once
// Aho–Corasick automaton over byte strings, for the bases whose lines match
// anywhere inside a word (letter-base fragments, title words). A word is
// walked once, whatever the number of patterns.
//
// Pattern ids are given in the order patterns are first added, so a caller
// that adds lines in file order can ask for "the earliest line that occurs in
// this word" as the smallest id, which every node keeps precomputed.
//
// Layout: the nodes are numbered breadth first with the children of a node
// side by side in symbol order, so a node's children are a range of node
// numbers and their symbols a range of one byte array. A step reads one node
// record and a few bytes of that array; nodes with many children (the root
// and the first levels) have a full table instead, with an entry for each
// byte that some pattern holds. Every word
// of a text is walked through one of these, and scattered per-field arrays
// cost a cache miss each.

#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bases/base_image.h"

namespace rubrikon::bases_detail {

class AhoCorasick {
 public:
  static constexpr std::int32_t kNone = INT_MAX;

  // Returns the pattern's id and whether it is new; an equal pattern added
  // before keeps its id. Only before finish().
  std::pair<std::int32_t, bool> add(std::string_view pattern);
  // Builds the automaton; no add() afterwards.
  void finish();

  std::int32_t pattern_count() const { return static_cast<std::int32_t>(lengths_v_.size()); }
  std::int32_t pattern_length(std::int32_t id) const { return lengths_v_[static_cast<std::size_t>(id)]; }

  AhoCorasick() = default;
  AhoCorasick(AhoCorasick&&) = default;
  AhoCorasick& operator=(AhoCorasick&&) = default;

  struct Hit {
    std::int32_t id = kNone;  // kNone: no pattern occurs
    std::int32_t start = 0;   // 0-based start of its first occurrence
  };
  // The smallest id among the patterns occurring in `text`.
  Hit smallest(std::string_view text) const;

  // The finished automaton as the compiled image keeps it, and back (false:
  // the payload does not hold a whole automaton). A loaded automaton reads
  // its tables where they stand in the payload, which must outlive it.
  void save(ImageWriter& w) const;
  bool load(ImageReader& r);

  // f(id, start0) for every occurrence of every pattern, by end position, and
  // at one end position from the longest pattern to the shortest.
  template <class F>
  void for_each_match(std::string_view text, F&& f) const {
    if (nodes_v_.empty()) return;
    std::int32_t node = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      node = step(node, static_cast<std::uint8_t>(text[i]));
      const Out& o = out_v_[static_cast<std::size_t>(node)];
      for (std::int32_t n = o.own != kNone ? node : o.dict; n > 0; n = out_v_[static_cast<std::size_t>(n)].dict) {
        const std::int32_t id = out_v_[static_cast<std::size_t>(n)].own;
        f(id, static_cast<std::int32_t>(i + 1) - lengths_v_[static_cast<std::size_t>(id)]);
      }
    }
  }

 private:
  // What a step reads, in 16 bytes.
  struct Node {
    std::int32_t first_child = 0;  // children are nodes first_child .. first_child + count - 1
    std::int32_t fail = 0;
    std::int32_t best = kNone;  // smallest id ending here, through fail links
    std::int32_t shape = 0;     // >= 0: the number of children; < 0: -1 - the index of its full table
  };
  // What reporting every match reads.
  struct Out {
    std::int32_t own = kNone;  // the pattern ending exactly here
    std::int32_t dict = 0;     // nearest node on the fail chain with a pattern; 0: none
  };

  std::int32_t child(const Node& n, std::uint8_t sym) const {
    if (n.shape < 0) return dense_v_[static_cast<std::size_t>(-1 - n.shape) * width_ + classes_[sym]];
    const std::uint8_t* s = sym_v_.data() + n.first_child;
    for (std::int32_t k = 0; k < n.shape; ++k) {
      if (s[k] == sym) return n.first_child + k;
      if (s[k] > sym) break;
    }
    return -1;
  }
  std::int32_t step(std::int32_t n, std::uint8_t sym) const {
    for (;;) {
      const Node& nd = nodes_v_[static_cast<std::size_t>(n)];
      const std::int32_t c = child(nd, sym);
      if (c >= 0) return c;
      if (n == 0) return 0;
      n = nd.fail;
    }
  }

  static std::uint32_t hash_of(std::string_view s);
  std::string_view pattern_bytes(std::int32_t id) const;

  // The steps of finish(). A pattern's id with its first eight bytes as one
  // number, by which the patterns are sorted.
  struct SortedPattern {
    std::uint64_t prefix;
    std::int32_t id;
  };
  std::vector<SortedPattern> sorted_patterns() const;
  // Makes nodes_, out_ and sym_; gives each node's number of children.
  std::vector<std::int32_t> build_trie(std::vector<SortedPattern> sorted);
  void build_full_tables(const std::vector<std::int32_t>& children);
  void link_failures(const std::vector<std::int32_t>& children);

  // While adding: the patterns and their ids.
  std::string bytes_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;  // per id: offset, length in bytes_
  std::vector<std::uint32_t> hashes_;                           // per id
  std::vector<std::int32_t> ids_;                               // open addressing by hash: an id, or -1

  std::vector<std::int32_t> lengths_;         // per pattern
  std::vector<Node> nodes_;                   // after finish(); node 0 is the root
  std::vector<Out> out_;                      // per node
  std::vector<std::uint8_t> sym_;             // per node: the symbol on the edge into it
  std::vector<std::int32_t> dense_;           // full tables, width_ entries each, by class; -1: no child
  std::array<std::uint16_t, 256> classes_{};  // byte -> class; 0: in no pattern
  std::size_t width_ = 1;                     // the number of classes
  // What a search reads: the tables above, or the same where they stand in
  // the compiled image (vectors keep their bytes when the automaton moves).
  std::span<const std::int32_t> lengths_v_;
  std::span<const Node> nodes_v_;
  std::span<const Out> out_v_;
  std::span<const std::uint8_t> sym_v_;
  std::span<const std::int32_t> dense_v_;
  void bind() {
    lengths_v_ = lengths_;
    nodes_v_ = nodes_;
    out_v_ = out_;
    sym_v_ = sym_;
    dense_v_ = dense_;
  }
};

}  // namespace rubrikon::bases_detail
