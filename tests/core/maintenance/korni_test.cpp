#include "rubrikon/maintenance/korni.h"

#include <gtest/gtest.h>

#include "core/maintenance/maintenance_test_util.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/error.h"

namespace rubrikon::maintenance {
namespace {

using cp1251::operator""_cp;
using test::TempDir;

std::vector<std::string> cp(std::initializer_list<const char*> utf8) {
  std::vector<std::string> v;
  for (const char* s : utf8) v.push_back(cp1251::from_utf8(s));
  return v;
}

TEST(Korni, InKorniOrdersRootsLongestFirstThenByBase) {
  struct Row {
    const char* name;
    std::vector<std::string> roots;
    const char* word;
    std::vector<std::string> found;
  };
  const Row rows[] = {
      {"longer root first", cp({"ТЕ", "ТЕС"}), "тесто", cp({"ТЕС", "ТЕ"})},
      {"equal length keeps base order", cp({"ГД", "А", "БВ"}), "бвгд", cp({"ГД", "БВ"})},
      {"empty root never matches", cp({"", "Х"}), "ход", cp({"Х"})},
      {"a root listed twice is found twice", cp({"ТЕ", "ТЕ"}), "те", cp({"ТЕ", "ТЕ"})},
      {"nothing contained", cp({"ХОД"}), "бог", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(in_korni(cp1251::from_utf8(r.word), r.roots), r.found) << r.name;

  // More than 50 roots in one word: all kept, equal lengths in base order.
  std::vector<std::string> many, want;
  auto root = [](int len, int i) { return std::string(len, '-') + static_cast<char>('A' + i); };
  for (int len = 1; len <= 3; ++len)
    for (int i = 0; i < 20; ++i) many.push_back(root(len, i));
  for (int len = 3; len >= 1; --len)
    for (int i = 0; i < 20; ++i) want.push_back(root(len, i));
  std::string word;
  for (int i = 0; i < 20; ++i) word += root(3, i);
  EXPECT_EQ(in_korni(word, many), want);
}

TEST(Korni, AnalysisMessages) {
  struct Row {
    const char* name;
    std::vector<std::string> roots, suffixes;
    const char* word;
    const char* message;  // UTF-8, lines separated by \r
  };
  const Row rows[] = {
      {"longest root", cp({"ТЕ", "ТЕС"}), cp({"НЫЙ"}), "тесный", "\r\rТЕС\rНЫЙ\r\r\r"},
      {"equal length: earlier in the base", cp({"ЛО", "СЛ"}), {}, "слово", "с\r\rЛО\rВО\r\r"},
      {"no root", cp({"ХОД"}), cp({"ОСТ", "Ь"}), "Радость", "\r\r\rОСТ\rЬ\rРАД\r\r"},
      {"prefix in the word's own case", cp({"ХОД"}), {}, "ПриХодит", "При\r\rХОД\rИТ\r\r"},
      {"long suffix shown cut, taken out whole", cp({"РИС"}), cp({"ОВАНИЕМ"}), "рисованием", "\r\rРИС\rОВАНИ\r\r\r"},
      {"suffix anywhere, once, its first occurrence", cp({"БАР"}), cp({"А"}), "барабан", "\r\rБАР\rА\rБАН\r\r"},
      {"suffixes tried in base order", {}, cp({"НА", "АН"}), "ана", "\r\r\rНА\rА\r\r"},
      {"first occurrence of the root", cp({"ДА"}), {}, "дада", "\r\rДА\rДА\r\r"},
      {"empty suffix never matches", {}, cp({"", "Ы"}), "мы", "\r\r\rЫ\rМ\r\r"},
      {"digits and hard sign are letters of the word", cp({"БОГ"}), {}, "12богъ", "12\r\rБОГ\rЪ\r\r"},
      {"more than ten suffixes",
       {},
       cp({"А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "Й", "К", "Л"}),
       "лкйизжедгвба",
       "\r\r\rА\rБ\rВ\rГ\rД\rЕ\rЖ\rЗ\rИ\rЙ\rК\rЛ\r\r\r"},
  };
  for (const Row& r : rows) {
    const KorniTables tables{r.roots, r.suffixes};
    const Sostav s = analyse_word(cp1251::from_utf8(r.word), tables);
    EXPECT_EQ(cp1251::to_utf8(format_sostav(s)), r.message) << r.name;
    EXPECT_TRUE(s.spare1.empty() && s.spare2.empty()) << r.name;
  }
}

TEST(Korni, LoadsTheBasesUpperCasedAndCut) {
  TempDir d;
  std::string roots = "тес\r\n\r\nабвгдежзийклмнопрстуфх\r\n"_cp;  // 23 letters
  for (int i = 0; i < 600; ++i) roots += "к"_cp + std::to_string(i) + "\r\n";
  d.write_raw("korbasen.txt", roots);
  std::string sufs = "ость\r\nабвгдежзийкл"_cp;  // 12 letters, no final line end
  for (int i = 0; i < 60; ++i) sufs += "\r\nс"_cp + std::to_string(i);
  d.write_raw("sufbasen.txt", sufs);
  const KorniTables t = load_korni_tables(d.database());
  ASSERT_EQ(t.korni_list.size(), 603u);
  EXPECT_EQ(t.korni_list[0], "ТЕС"_cp);
  EXPECT_EQ(t.korni_list[1], "");
  EXPECT_EQ(t.korni_list[2], "АБВГДЕЖЗИЙКЛМНОПРСТУ"_cp);
  EXPECT_EQ(t.korni_list[602], "К599"_cp);
  ASSERT_EQ(t.suf_list.size(), 62u);
  EXPECT_EQ(t.suf_list[0], "ОСТЬ"_cp);
  EXPECT_EQ(t.suf_list[1], "АБВГДЕЖЗИЙ"_cp);
  // The long root matches by its first 20 letters alone.
  EXPECT_EQ(analyse_word("xабвгдежзийклмнопрстуz"_cp, t).root, "АБВГДЕЖЗИЙКЛМНОПРСТУ"_cp);
}

struct Seen {
  std::vector<std::string> words, messages;
  std::vector<int> progress;
};

Seen run_korni(const TempDir& d, const char* utf8_text, std::function<bool()> stop = {}) {
  WorkingText text = test::text_in_face(utf8_text);
  Seen seen;
  PassContext ctx = test::context_for(d);
  ctx.progress = [&](int p) { seen.progress.push_back(p); };
  ctx.stop_requested = std::move(stop);
  korni(text, ctx, [&](std::string_view word, const Sostav& s) {
    seen.words.push_back(cp1251::to_utf8(word));
    seen.messages.push_back(cp1251::to_utf8(format_sostav(s)));
  });
  return seen;
}

TEST(Korni, AnalysesEveryWordOfTheText) {
  TempDir d;
  d.write_raw("korbasen.txt", "бог\r\nтес\r\nход\r\n"_cp);
  d.write_raw("sufbasen.txt", "ный\r\n"_cp);
  // The text ends in a one-letter word after one delimiter.
  const Seen seen = run_korni(d, "12бог, тесный\r\nХод.x тесъ и");
  EXPECT_EQ(seen.words, (std::vector<std::string>{"12бог", "тесный", "Ход", "тесъ", "и"}));
  EXPECT_EQ(seen.messages, (std::vector<std::string>{"12\r\rБОГ\r\r\r", "\r\rТЕС\rНЫЙ\r\r\r", "\r\rХОД\r\r\r",
                                                     "\r\rТЕС\rЪ\r\r", "\r\r\rИ\r\r"}));
  ASSERT_FALSE(seen.progress.empty());
  EXPECT_EQ(seen.progress.front(), 1);
  EXPECT_EQ(seen.progress.back(), 0);
}

TEST(Korni, StopsWhenAsked) {
  TempDir d;
  d.write_raw("korbasen.txt", "");
  d.write_raw("sufbasen.txt", "");
  EXPECT_EQ(run_korni(d, "раз два три", [] { return true; }).words, std::vector<std::string>{"раз"});
}

TEST(Korni, BasesAreLoadedBeforeAnyWordEvenForAnEmptyText) {
  struct Row {
    const char* name;
    bool roots, suffixes;
    const char* text;
    const char* missing;  // nullptr: no error
  };
  const Row rows[] = {
      {"empty text, both bases", true, true, "", nullptr},
      {"empty text, no root base", false, true, "", "korbasen.txt"},
      {"no suffix base", true, false, "бог", "sufbasen.txt"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir d;
    if (r.roots) d.write_raw("korbasen.txt", "бог\r\n"_cp);
    if (r.suffixes) d.write_raw("sufbasen.txt", "");
    try {
      const Seen seen = run_korni(d, r.text);
      EXPECT_EQ(r.missing, nullptr);
      EXPECT_TRUE(seen.words.empty());
    } catch (const Error& e) {
      ASSERT_NE(r.missing, nullptr) << e.what();
      EXPECT_EQ(e.message(), "File not found");
      EXPECT_EQ(e.path(), d.file(r.missing));
    }
  }
}

}  // namespace
}  // namespace rubrikon::maintenance
