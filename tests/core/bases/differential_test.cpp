// The indexed look-ups against the literal reference scanner, on generated
// bases full of what makes base files hard: duplicate keys in several cases,
// lines without a space or starting with one, malformed and out-of-range
// numbers, lone LFs, empty lines, and lines appended between look-ups.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "core/bases/base_test_util.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/lookups.h"
#include "rubrikon/error.h"

using namespace rubrikon;
using namespace rubrikon::bases;
namespace ref = rubrikon::test::reference;
using rubrikon::test::TempDir;

namespace {

// A tiny alphabet, both cases and a Latin look-alike, so that keys collide
// often and upper-casing matters.
const std::string kLetters = "\xE0\xC0\xEE\xCE\xF4\xD4\xE5oO";  // а А о О ф Ф е o O

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string word(int max_len) {
    std::string w;
    const int n = 1 + pick(max_len);
    for (int i = 0; i < n; ++i) w.push_back(kLetters[static_cast<std::size_t>(pick(int(kLetters.size())))]);
    return w;
  }
  std::string number() {
    switch (pick(12)) {
      case 0:
        return "";
      case 1:
        return "x";
      case 2:
        return "1 ";
      case 3:
        return "-1";
      case 4:
        return " 2";
      case 5:
        return "9";
      default:
        return std::to_string(pick(5));
    }
  }
  std::string line(int key_len, bool three_fields) {
    switch (pick(20)) {
      case 0:
        return "";
      case 1:
        return word(key_len);  // no space
      case 2:
        return " " + number();  // empty key
      case 3:
        return word(key_len) + "\n" + word(2) + " 1";  // a lone LF: two lines
      default:
        break;
    }
    std::string l = word(key_len) + " " + number();
    if (three_fields) l += " " + std::string(pick(2) ? "Acute" : "CircumflexLong");
    return l;
  }
  std::string base(int lines, int key_len, bool three_fields) {
    std::string data;
    for (int i = 0; i < lines; ++i) data += line(key_len, three_fields) + (pick(15) ? "\r\n" : "\r");
    return data;
  }

 private:
  std::mt19937 rng_;
};

template <class T, class F>
ref::Outcome<T> outcome_of(F&& f) {
  try {
    return {f(), "", 0};
  } catch (const Error& e) {
    return {std::nullopt, e.message(), e.line()};
  }
}

}  // namespace

TEST(LookupDifferential, AgreesWithTheLiteralScanOnGeneratedBases) {
  // How often each kind of answer came up, so the test shows it is not
  // comparing misses with misses.
  int accent_hits = 0, iat_hits = 0, letter_hits = 0, errors = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator gen(seed);
    TempDir db;
    db.write_raw("udbasen.txt", gen.base(150, 3, true));
    db.write_raw("iatbasen.txt", gen.base(150, 3, false));
    db.write_raw("fbasen.txt", gen.base(60, 3, false));
    const Database& dir = db.database();

    for (int round = 0; round < 300; ++round) {
      const std::string w = gen.word(6);
      const auto accent = outcome_of<ref::Accent>([&] {
        const auto h = in_base(dir, w);
        return ref::Accent{h.position, h.type};
      });
      ASSERT_EQ(accent, ref::in_base(db.file("udbasen.txt"), w)) << "in_base round " << round;

      const auto iat = outcome_of<std::int32_t>([&] { return in_iat_base(dir, w); });
      ASSERT_EQ(iat, ref::in_iat_base(db.file("iatbasen.txt"), w)) << "in_iat_base round " << round;

      const auto letter = outcome_of<std::pair<std::int32_t, std::int32_t>>([&] {
        const auto h = in_bukva_base(dir, w, 0xF4);
        return std::pair{h.fragment_pos, h.letter_pos};
      });
      ASSERT_EQ(letter, ref::in_bukva_base(db.file("fbasen.txt"), w)) << "in_bukva_base round " << round;
      accent_hits += accent.value && accent.value->position != 0;
      iat_hits += iat.value && *iat.value != -1;
      letter_hits += letter.value && letter.value->first != 0;
      errors += !accent.value + !iat.value + !letter.value;

      // Bases grow while they are in use: through our writer, and by hand.
      if (round % 37 == 0) append_lines(db.file("udbasen.txt"), {gen.line(3, true), gen.line(3, true)});
      if (round % 41 == 0) db.append_raw("iatbasen.txt", gen.line(3, false) + "\r\n");
      if (round % 29 == 0) append_lines(db.file("fbasen.txt"), {gen.line(2, false)});
    }
  }
  EXPECT_GT(accent_hits, 200);
  EXPECT_GT(iat_hits, 200);
  EXPECT_GT(letter_hits, 200);
  EXPECT_GT(errors, 100);
  std::printf("hits: accent %d, iat %d, letter %d; errors %d\n", accent_hits, iat_hits, letter_hits, errors);
}
