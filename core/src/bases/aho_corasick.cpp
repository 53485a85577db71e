#include "bases/aho_corasick.h"

#include <algorithm>
#include <numeric>

namespace rubrikon::bases_detail {

std::pair<std::int32_t, bool> AhoCorasick::add(std::string_view pattern) {
  std::int32_t node = 0;
  for (char ch : pattern) {
    const auto sym = static_cast<std::uint8_t>(ch);
    const std::uint64_t key = (static_cast<std::uint64_t>(node) << 8) | sym;
    auto [it, added] = edge_of_.try_emplace(key, static_cast<std::int32_t>(own_.size()));
    if (added) {
      own_.push_back(kNone);
      parent_.push_back(node);
      sym_.push_back(sym);
    }
    node = it->second;
  }
  auto& own = own_[static_cast<std::size_t>(node)];
  if (own != kNone) return {own, false};
  own = static_cast<std::int32_t>(lengths_.size());
  lengths_.push_back(static_cast<std::int32_t>(pattern.size()));
  return {own, true};
}

std::int32_t AhoCorasick::child(std::int32_t n, std::uint8_t sym) const {
  const auto b = child_sym_.begin() + child_begin_[static_cast<std::size_t>(n)];
  const auto e = child_sym_.begin() + child_begin_[static_cast<std::size_t>(n) + 1];
  const auto it = std::lower_bound(b, e, sym);
  if (it == e || *it != sym) return -1;
  return child_node_[static_cast<std::size_t>(it - child_sym_.begin())];
}

void AhoCorasick::finish() {
  const std::size_t nodes = own_.size();
  // Node k (k >= 1) was created with parent_[k-1] and sym_[k-1].
  std::vector<std::int32_t> order(nodes - 1);
  std::iota(order.begin(), order.end(), 1);
  std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    const auto pa = parent_[static_cast<std::size_t>(a - 1)], pb = parent_[static_cast<std::size_t>(b - 1)];
    return pa != pb ? pa < pb : sym_[static_cast<std::size_t>(a - 1)] < sym_[static_cast<std::size_t>(b - 1)];
  });
  child_begin_.assign(nodes + 1, 0);
  for (std::int32_t k : order) ++child_begin_[static_cast<std::size_t>(parent_[static_cast<std::size_t>(k - 1)]) + 1];
  for (std::size_t n = 0; n < nodes; ++n) child_begin_[n + 1] += child_begin_[n];
  child_sym_.reserve(order.size());
  child_node_.reserve(order.size());
  for (std::int32_t k : order) {
    child_sym_.push_back(sym_[static_cast<std::size_t>(k - 1)]);
    child_node_.push_back(k);
  }
  edge_of_ = {};
  parent_ = {};
  sym_ = {};

  // Links breadth first: every fail target is shallower, so already done.
  fail_.assign(nodes, 0);
  dict_.assign(nodes, 0);
  best_ = own_;
  std::fill(std::begin(root_next_), std::end(root_next_), 0);
  std::vector<std::int32_t> queue;
  queue.reserve(nodes);
  for (std::int32_t k = child_begin_[0]; k < child_begin_[1]; ++k) {
    const std::int32_t c = child_node_[static_cast<std::size_t>(k)];
    root_next_[child_sym_[static_cast<std::size_t>(k)]] = c;
    queue.push_back(c);
  }
  for (std::size_t qi = 0; qi < queue.size(); ++qi) {
    const auto u = static_cast<std::size_t>(queue[qi]);
    for (std::int32_t k = child_begin_[u]; k < child_begin_[u + 1]; ++k) {
      const auto c = static_cast<std::size_t>(child_node_[static_cast<std::size_t>(k)]);
      const std::int32_t f = step(fail_[u], child_sym_[static_cast<std::size_t>(k)]);
      const auto fs = static_cast<std::size_t>(f);
      fail_[c] = f;
      dict_[c] = own_[fs] != kNone ? f : dict_[fs];
      best_[c] = std::min(best_[c], best_[fs]);
      queue.push_back(static_cast<std::int32_t>(c));
    }
  }
}

AhoCorasick::Hit AhoCorasick::smallest(std::string_view text) const {
  Hit hit;
  std::int32_t node = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    node = step(node, static_cast<std::uint8_t>(text[i]));
    const std::int32_t b = best_[static_cast<std::size_t>(node)];
    // Strictly smaller: the first end of the winner, so its first occurrence, is kept.
    if (b < hit.id) {
      hit.id = b;
      hit.start = static_cast<std::int32_t>(i + 1) - lengths_[static_cast<std::size_t>(b)];
    }
  }
  return hit;
}

}  // namespace rubrikon::bases_detail
