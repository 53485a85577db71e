#include "rubrikon/maintenance/base_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/maintenance/maintenance_test_util.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

namespace rubrikon::maintenance {
namespace {

using cp1251::operator""_cp;
using test::TempDir;

std::vector<std::string> lines_of(const BaseCache& c) {
  std::vector<std::string> v;
  for (std::size_t i = 0; i < c.cache_count(); ++i) v.emplace_back(c.line(i));
  return v;
}

TEST(BaseCache, LoadsEveryLineUpperCased) {
  struct Row {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"case variants stay separate lines", "Abc\r\nabc\r\nABD\r\n", {"ABC", "ABC", "ABD"}},
      {"empty file", "", {}},
      {"Cyrillic and Latin mapping", "бог 1 Acute\r\nёж ic"_cp, {"БОГ 1 ACUTE"_cp, "ЁЖ IC"_cp}},
      {"empty lines count", "\r\n\r\nx", {"", "", "X"}},
      {"end-of-file byte", "a\r\n\x1A\r\n", {"A"}},
      {"lone LF ends a line", "a\nb\r\n", {"A", "B"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir d;
    d.write_raw("udbasen.txt", r.file);
    BaseCache c;
    c.cache_load_base(d.file("udbasen.txt"));
    EXPECT_EQ(lines_of(c), r.lines);
  }
}

TEST(BaseCache, FindsALineOnlyAmongTheFirstN) {
  TempDir d;
  d.write_raw("b.txt", "Abc\r\nabd\r\nXYZ\r\nabc\r\n");
  BaseCache c;
  c.cache_load_base(d.file("b.txt"));
  struct Row {
    const char* line;
    std::size_t n;
    bool found;
  };
  const Row rows[] = {
      {"abc", 0, false}, {"ABC", 1, true},  {"abd", 1, false}, {"aBd", 2, true},   {"xyz", 2, false},
      {"xyz", 3, true},  {"xyz", 99, true}, {"ab", 4, false},  {"abc ", 4, false}, {"", 4, false},
  };
  for (const Row& r : rows) EXPECT_EQ(c.cache_in_base(r.line, r.n), r.found) << '"' << r.line << "\" n=" << r.n;
}

TEST(BaseCache, ALaterLoadForgetsTheLinesOfAnEarlierOne) {
  TempDir d;
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "line" + std::to_string(i) + "\r\n";
  d.write_raw("ten.txt", ten);
  d.write_raw("two.txt", "line0\r\nother\r\n");
  BaseCache c;
  c.cache_load_base(d.file("ten.txt"));
  c.cache_load_base(d.file("two.txt"));
  EXPECT_EQ(c.cache_count(), 2u);
  EXPECT_TRUE(c.cache_in_base("line0", 2));
  for (int i = 2; i < 10; ++i) EXPECT_FALSE(c.cache_in_base("line" + std::to_string(i), 10)) << i;
}

TEST(BaseCache, AFailedLoadKeepsWhatWasLoaded) {
  TempDir d;
  d.write_raw("b.txt", "a\r\nb\r\n");
  BaseCache c;
  c.cache_load_base(d.file("b.txt"));
  const Error e = test::error_from([&] { c.cache_load_base(d.file("missing.txt")); });
  EXPECT_EQ(e.message(), "File not found");
  EXPECT_EQ(e.path(), d.file("missing.txt"));
  EXPECT_EQ(lines_of(c), (std::vector<std::string>{"A", "B"}));
}

TEST(BaseCache, WritesTheSameLinesInLowerCase) {
  TempDir d;
  d.write_raw("b.txt", "Бог 1 Acute\r\nIC 2 grave\r\nбог 1 acute\r\n\r\nЁЖ"_cp);
  BaseCache c;
  c.cache_load_base(d.file("b.txt"));
  c.cache_write(d.file("b.txt"));
  EXPECT_EQ(d.read_raw("b.txt"), "бог 1 acute\r\nic 2 grave\r\nбог 1 acute\r\n\r\nёж\r\n"_cp);
  EXPECT_EQ(d.names(), std::set<std::string>{"b.txt"});
}

// The hash index must answer exactly what a scan of lines 0..n-1 answers,
// whatever sequence of edits went before.
TEST(BaseCache, IndexAgreesWithAScanAfterAnyEdits) {
  const std::vector<std::string> words = {"a", "B", "c", "A", "b", "d", ""};
  std::mt19937 rng(7);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 200; ++round) {
    BaseCache c;
    std::vector<std::string> model;
    for (int step = 0; step < 40; ++step) {
      const std::size_t op = pick(10);
      if (op < 5 || model.size() < 2) {
        const std::string& w = words[pick(words.size())];
        c.add_line(w);
        model.push_back(cp1251::uc(w));
      } else if (op < 9) {
        const std::size_t from = pick(model.size()), to = pick(model.size());
        c.copy_line(from, to);
        model[to] = model[from];
      } else {
        const std::size_t n = pick(model.size() + 1);
        c.truncate(n);
        model.resize(n);
      }
      ASSERT_EQ(lines_of(c), model) << "round " << round << " step " << step;
      for (const auto& w : words)
        for (std::size_t n = 0; n <= model.size() + 1; ++n) {
          bool scan = false;
          for (std::size_t i = 0; i < std::min(n, model.size()); ++i) scan |= model[i] == cp1251::uc(w);
          ASSERT_EQ(c.cache_in_base(w, n), scan)
              << "round " << round << " step " << step << " line \"" << w << "\" n=" << n;
        }
    }
  }
}

// The same with hundreds of distinct lines, so that the index grows, its
// probe runs collide and entries are erased from the middle of runs.
TEST(BaseCache, LargeIndexAgreesWithAScanAfterAnyEdits) {
  std::vector<std::string> words;
  for (int i = 0; i < 500; ++i) words.push_back("w" + std::to_string(i * 7919 % 1000));
  std::mt19937 rng(11);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  BaseCache c;
  std::vector<std::string> model;
  for (int step = 0; step < 6000; ++step) {
    const std::size_t op = pick(20);
    if (op < 12 || model.size() < 2) {
      const std::string& w = words[pick(words.size())];
      c.add_line(w);
      model.push_back(cp1251::uc(w));
    } else if (op < 19) {
      const std::size_t from = pick(model.size()), to = pick(model.size());
      c.copy_line(from, to);
      model[to] = model[from];
    } else {
      const std::size_t n = model.size() - pick(std::min<std::size_t>(model.size(), 50));
      c.truncate(n);
      model.resize(n);
    }
    if (step % 100 != 99) continue;
    ASSERT_EQ(lines_of(c), model) << "step " << step;
    for (const auto& w : words)
      for (const std::size_t n : {std::size_t{0}, std::size_t{1}, model.size() / 2, model.size()}) {
        const bool scan = std::find(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(n), cp1251::uc(w)) !=
                          model.begin() + static_cast<std::ptrdiff_t>(n);
        ASSERT_EQ(c.cache_in_base(w, n), scan) << "step " << step << " line " << w << " n=" << n;
      }
  }
}

}  // namespace
}  // namespace rubrikon::maintenance
