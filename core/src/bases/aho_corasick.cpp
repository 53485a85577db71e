#include "bases/aho_corasick.h"

#include <algorithm>
#include <numeric>

namespace rubrikon::bases_detail {

namespace {

// A node with this many children or more gets a full table: a scan of its
// symbols would cost more than the table's cache line.
constexpr std::int32_t kDenseChildren = 12;

}  // namespace

std::uint32_t AhoCorasick::hash_of(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : s) h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001b3ull;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

std::string_view AhoCorasick::pattern_bytes(std::int32_t id) const {
  const auto [off, len] = spans_[static_cast<std::size_t>(id)];
  return std::string_view(bytes_).substr(off, len);
}

std::pair<std::int32_t, bool> AhoCorasick::add(std::string_view pattern) {
  // Equal patterns by an open-addressing table of ids (linear probing, at
  // most half full): a node-based map of strings cost an allocation per line.
  if ((lengths_.size() + 1) * 2 > ids_.size()) {
    std::vector<std::int32_t> grown(std::max<std::size_t>(64, ids_.size() * 2), -1);
    const std::size_t m = grown.size() - 1;
    for (std::size_t id = 0; id < lengths_.size(); ++id) {
      std::size_t i = hashes_[id] & m;
      while (grown[i] >= 0) i = (i + 1) & m;
      grown[i] = static_cast<std::int32_t>(id);
    }
    ids_.swap(grown);
  }
  const std::uint32_t h = hash_of(pattern);
  const std::size_t m = ids_.size() - 1;
  std::size_t i = h & m;
  for (; ids_[i] >= 0; i = (i + 1) & m) {
    const std::int32_t other = ids_[i];
    if (hashes_[static_cast<std::size_t>(other)] == h && pattern_bytes(other) == pattern) return {other, false};
  }
  const auto id = static_cast<std::int32_t>(lengths_.size());
  ids_[i] = id;
  hashes_.push_back(h);
  spans_.emplace_back(static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(pattern.size()));
  bytes_.append(pattern);
  lengths_.push_back(static_cast<std::int32_t>(pattern.size()));
  return {id, true};
}

void AhoCorasick::finish() {
  ids_ = {};
  hashes_ = {};
  const std::vector<std::int32_t> children = build_trie(sorted_patterns());
  bytes_ = {};
  spans_ = {};
  build_full_tables(children);
  link_failures(children);
  bind();
}

std::vector<AhoCorasick::SortedPattern> AhoCorasick::sorted_patterns() const {
  const auto pattern = [&](std::int32_t id) { return pattern_bytes(id); };
  // Sorted by their first eight bytes as one number (big-endian, so that the
  // numbers sort as the bytes do), the rest compared only between equal
  // prefixes: comparing strings through their spans was most of the build.
  std::vector<SortedPattern> keyed(lengths_.size());
  for (std::size_t id = 0; id < keyed.size(); ++id) {
    const std::string_view p = pattern(static_cast<std::int32_t>(id));
    std::uint64_t prefix = 0;
    for (std::size_t k = 0; k < 8; ++k) prefix = (prefix << 8) | (k < p.size() ? static_cast<std::uint8_t>(p[k]) : 0u);
    keyed[id] = SortedPattern{prefix, static_cast<std::int32_t>(id)};
  }
  std::sort(keyed.begin(), keyed.end(), [&](const SortedPattern& a, const SortedPattern& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return pattern(a.id) < pattern(b.id);
  });
  return keyed;
}

std::vector<std::int32_t> AhoCorasick::build_trie(std::vector<SortedPattern> keyed) {
  // The trie, one level at a time. Among the patterns still longer than the
  // depth, in sorted order, the ones that share a prefix stand together, so a
  // node's children are made one after another and in symbol order. Each
  // such pattern is carried along with its first eight bytes and its node at
  // the depth, so that a level reads its patterns one after another instead
  // of each from where it was added.
  struct Active {
    std::uint64_t prefix;
    std::int32_t id;
    std::int32_t node;  // at the depth
    std::int32_t length;
  };
  nodes_.assign(1, Node{});
  out_.assign(1, Out{});
  sym_.assign(1, 0);
  std::vector<std::int32_t> counts(1, 0);  // children per node while building
  std::vector<Active> active, longer;      // patterns longer than the depth, sorted
  active.reserve(keyed.size());
  longer.reserve(keyed.size());
  for (const SortedPattern& k : keyed) {
    const std::int32_t length = lengths_[static_cast<std::size_t>(k.id)];
    if (length == 0)
      out_[0].own = k.id;
    else
      active.push_back(Active{k.prefix, k.id, 0, length});
  }
  keyed = {};
  for (std::size_t depth = 0; !active.empty(); ++depth) {
    longer.clear();
    std::int32_t last_parent = -1, last_node = -1;
    std::uint8_t last_sym = 0;
    for (Active a : active) {
      const auto sym = depth < 8 ? static_cast<std::uint8_t>(a.prefix >> (56 - 8 * depth))
                                 : static_cast<std::uint8_t>(pattern_bytes(a.id)[depth]);
      const std::int32_t parent = a.node;
      if (parent != last_parent || sym != last_sym) {
        last_node = static_cast<std::int32_t>(nodes_.size());
        if (counts[static_cast<std::size_t>(parent)]++ == 0)
          nodes_[static_cast<std::size_t>(parent)].first_child = last_node;
        nodes_.push_back(Node{});
        out_.push_back(Out{});
        counts.push_back(0);
        sym_.push_back(sym);
        last_parent = parent;
        last_sym = sym;
      }
      a.node = last_node;
      if (static_cast<std::size_t>(a.length) == depth + 1)
        out_[static_cast<std::size_t>(last_node)].own = a.id;
      else
        longer.push_back(a);
    }
    active.swap(longer);
  }
  return counts;
}

void AhoCorasick::build_full_tables(const std::vector<std::int32_t>& counts) {
  // The full tables are indexed by class rather than by byte: one class for
  // each byte some pattern holds and class 0 for all the others, which lead
  // nowhere. A table is then a few cache lines instead of a kilobyte, and the
  // tables of the first levels, which every word goes through, stay in the
  // nearest cache.
  classes_.fill(0);
  width_ = 1;
  for (std::size_t n = 1; n < nodes_.size(); ++n)
    if (classes_[sym_[n]] == 0) classes_[sym_[n]] = static_cast<std::uint16_t>(width_++);
  dense_.clear();
  for (std::size_t n = 0; n < nodes_.size(); ++n) {
    Node& nd = nodes_[n];
    const std::int32_t count = counts[n];
    nd.shape = count;
    if (n != 0 && count < kDenseChildren) continue;
    const auto table = static_cast<std::int32_t>(dense_.size() / width_);
    nd.shape = -1 - table;
    dense_.resize(dense_.size() + width_, -1);
    for (std::int32_t k = 0; k < count; ++k)
      dense_[static_cast<std::size_t>(table) * width_ + classes_[sym_[static_cast<std::size_t>(nd.first_child + k)]]] =
          nd.first_child + k;
  }
}

void AhoCorasick::link_failures(const std::vector<std::int32_t>& counts) {
  bind();  // the steps below read the tables as a search does
  // Links in node order, which is breadth first: every fail target is
  // shallower, so already done.
  nodes_[0].best = out_[0].own;
  for (std::size_t u = 0; u < nodes_.size(); ++u) {
    const Node parent = nodes_[u];
    for (std::int32_t k = 0; k < counts[u]; ++k) {
      const auto c = static_cast<std::size_t>(parent.first_child + k);
      const std::int32_t f = u == 0 ? 0 : step(parent.fail, sym_[c]);
      const auto fs = static_cast<std::size_t>(f);
      nodes_[c].fail = f;
      out_[c].dict = out_[fs].own != kNone ? f : out_[fs].dict;
      nodes_[c].best = std::min(out_[c].own, nodes_[fs].best);
    }
  }
}

AhoCorasick::Hit AhoCorasick::smallest(std::string_view text) const {
  Hit hit;
  if (nodes_v_.empty()) return hit;
  std::int32_t node = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    node = step(node, static_cast<std::uint8_t>(text[i]));
    const std::int32_t b = nodes_v_[static_cast<std::size_t>(node)].best;
    // Strictly smaller: the first end of the winner, so its first occurrence, is kept.
    if (b < hit.id) {
      hit.id = b;
      hit.start = static_cast<std::int32_t>(i + 1) - lengths_v_[static_cast<std::size_t>(b)];
    }
  }
  return hit;
}

void AhoCorasick::save(ImageWriter& w) const {
  w.put_array(lengths_v_.data(), lengths_v_.size());
  w.put_array(nodes_v_.data(), nodes_v_.size());
  w.put_array(out_v_.data(), out_v_.size());
  w.put_array(sym_v_.data(), sym_v_.size());
  w.put_array(dense_v_.data(), dense_v_.size());
  w.put(classes_);
  w.put(static_cast<std::uint64_t>(width_));
}

bool AhoCorasick::load(ImageReader& r) {
  AhoCorasick a;
  a.lengths_v_ = r.get_view<std::int32_t>();
  a.nodes_v_ = r.get_view<Node>();
  a.out_v_ = r.get_view<Out>();
  a.sym_v_ = r.get_view<std::uint8_t>();
  a.dense_v_ = r.get_view<std::int32_t>();
  a.classes_ = r.get<std::array<std::uint16_t, 256>>();
  a.width_ = static_cast<std::size_t>(r.get<std::uint64_t>());
  if (!r.ok()) return false;
  // Every index a step can follow stays inside the tables: a payload that
  // passed its hash but says otherwise is not an automaton of this program.
  const auto nodes = static_cast<std::int64_t>(a.nodes_v_.size());
  if (a.out_v_.size() != a.nodes_v_.size() || a.sym_v_.size() != a.nodes_v_.size() || a.width_ == 0) return false;
  for (const std::uint16_t c : a.classes_)
    if (c >= a.width_) return false;
  const auto patterns = static_cast<std::int64_t>(a.lengths_v_.size());
  const auto pattern_or_none = [&](std::int32_t id) { return id == kNone || (id >= 0 && id < patterns); };
  for (const Node& n : a.nodes_v_) {
    if (n.fail < 0 || n.fail >= nodes || !pattern_or_none(n.best)) return false;
    if (n.shape >= 0 && (n.first_child < 0 || n.first_child + static_cast<std::int64_t>(n.shape) > nodes)) return false;
    if (n.shape < 0 &&
        (static_cast<std::uint64_t>(-1 - static_cast<std::int64_t>(n.shape)) + 1) * a.width_ > a.dense_v_.size())
      return false;
  }
  for (const std::int32_t c : a.dense_v_)
    if (c < -1 || c >= nodes) return false;
  for (const Out& o : a.out_v_)
    if (!pattern_or_none(o.own) || o.dict < 0 || o.dict >= nodes) return false;
  *this = std::move(a);
  return true;
}

}  // namespace rubrikon::bases_detail
