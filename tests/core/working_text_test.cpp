#include "rubrikon/working_text.h"

#include <gtest/gtest.h>

#include "rubrikon/cp1251.h"

using namespace rubrikon;
using rubrikon::cp1251::operator""_cp;

namespace {

WorkingText make(std::string_view bytes, const std::string& face = "Times") {
  WorkingText t;
  CharFormat f;
  f.face = face;
  t.append_bytes(bytes, t.formats().intern(f));
  return t;
}

std::string faces(const WorkingText& t) {
  std::string s;
  for (int p = 1; p <= t.length(); ++p) s += (p > 1 ? "|" : "") + t.face_at(p);
  return s;
}

}  // namespace

TEST(WorkingText, LineEndsTakeTwoPositions) {
  auto t = make("ab\r\ncd");
  ASSERT_EQ(t.length(), 6);
  EXPECT_EQ(t.at(1), 'a');
  EXPECT_EQ(t.at(3), '\r');
  EXPECT_EQ(t.at(4), '\n');
  EXPECT_EQ(t.at(5), 'c');
  t.select(4, 1);  // the first letter of the second line
  EXPECT_EQ(t.selected_text(), "c");
  EXPECT_EQ(t.text(), "ab\r\ncd");
}

TEST(WorkingText, ReplaceSelectionShiftsLaterTextAndKeepsTheFace) {
  auto t = make("abcde");
  t.set_face(3, 1, "Irmologion Acute");
  t.select(2, 1);
  t.replace_selection("XY");
  EXPECT_EQ(t.text(), "abXYde");
  EXPECT_EQ(faces(t), "Times|Times|Irmologion Acute|Irmologion Acute|Times|Times");
  EXPECT_EQ(t.selection_length(), 0);
  EXPECT_EQ(t.selection_start(), 4);
}

TEST(WorkingText, ReplacementTakesTheFaceJustGivenToTheSelection) {
  auto t = make("abc");
  t.select(0, 2);
  t.set_selection_face("Irmologion");
  t.replace_selection("xyz");
  EXPECT_EQ(t.text(), "xyzc");
  EXPECT_EQ(faces(t), "Irmologion|Irmologion|Irmologion|Times");
}

TEST(WorkingText, SelectionFaceIsTheFirstCharactersAndSettingItTouchesOnlyTheSelection) {
  auto t = make("abcd");
  t.set_face(2, 1, "B");
  t.select(1, 3);
  EXPECT_EQ(t.selection_face(), "B");
  t.select(2, 1);
  t.set_selection_face("C");
  EXPECT_EQ(faces(t), "Times|B|C|Times");
}

TEST(WorkingText, OtherFormattingSurvivesAFaceChange) {
  WorkingText t;
  CharFormat red;
  red.face = "Times";
  red.color = Rgb{255, 0, 0};
  red.bold = true;
  red.half_points = 32;
  t.append_bytes("ab", t.formats().intern(red));
  t.set_face(1, 1, "Irmologion Breathing");
  EXPECT_EQ(t.format_at(1).face, "Irmologion Breathing");
  EXPECT_EQ(t.format_at(1).color, (Rgb{255, 0, 0}));
  EXPECT_TRUE(t.format_at(1).bold);
  EXPECT_EQ(t.format_at(1).half_points, 32);
}

TEST(WorkingText, ForeignCharactersSurviveEditsAroundThem) {
  WorkingText t;
  const FormatId f = t.typing_format();
  for (char32_t ch : std::u32string(U"а\u0301б")) t.append(ch, f);
  EXPECT_EQ(t.text(), "\xE0\x98\xE1");
  t.replace(3, 1, "\xE1\xFA");  // б -> бъ
  EXPECT_EQ(t.unicode_text(), U"а\u0301бъ");
}

TEST(WorkingText, EmptyTextAndTypingFace) {
  WorkingText t;
  t.set_selection_face("System");
  EXPECT_EQ(t.selection_face(), "System");
  t.replace_selection("x");
  EXPECT_EQ(t.face_at(1), "System");
  t.clear();
  EXPECT_EQ(t.length(), 0);
  EXPECT_EQ(t.text(), "");
}

// A forward sweep that edits as it goes, checked against the same edits on a
// plain string: the gap buffer must agree with a naive model at every step.
TEST(WorkingText, ForwardSweepOfInsertionsAgreesWithANaiveModel) {
  std::string naive;
  for (int i = 0; i < 2000; ++i) naive += "бог и день "_cp;
  auto t = make(naive);
  for (int p = 1; p <= t.length(); ++p) {
    if (t.at(p) == ' ' && p > 1 && t.at(p - 1) == "г"_cp[0]) {
      t.replace(p - 1, 1, "гъ"_cp);
      naive.replace(static_cast<std::size_t>(p - 2), 1, "гъ"_cp);
      ++p;
    }
    if (t.at(p) == "и"_cp[0]) {  // a shrinking and a growing edit
      t.replace(p, 1, "");
      naive.erase(static_cast<std::size_t>(p - 1), 1);
      t.replace(p, 0, "ii");
      naive.insert(static_cast<std::size_t>(p - 1), "ii");
      ++p;
    }
  }
  EXPECT_EQ(t.text(), naive);
  EXPECT_EQ(t.length(), static_cast<int>(naive.size()));
}

TEST(WorkingText, RunsGroupEqualFormats) {
  auto t = make("aabbb");
  t.set_face(3, 3, "X");
  std::vector<std::pair<int, int>> runs;
  t.for_each_run([&](int pos, int n, FormatId) { runs.emplace_back(pos, n); });
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{1, 2}, {3, 3}}));
}

TEST(WorkingText, PageBytesOfEveryCharacterAreTheCodePages) {
  // at() reads the common characters without the code page's table; every
  // character must still read as the table says, the edges of the Cyrillic
  // block and characters the page lacks included.
  WorkingText t;
  const FormatId f = t.formats().intern(CharFormat{});
  for (char32_t ch = 0; ch < 0x2200; ++ch) t.append(ch, f);
  for (const char32_t ch : std::u32string(U"\U0001F600\uFFFD\u040F\u0450")) t.append(ch, f);
  for (int p = 1; p <= t.length(); ++p)
    ASSERT_EQ(t.at(p), cp1251::byte_for(t.unicode_at(p)))
        << "U+" << std::hex << static_cast<std::uint32_t>(t.unicode_at(p));
}

// with_face remembers its last answers: asked in turn for more pairs of
// format and face than it keeps, from formats that differ only in what is no
// face, it still answers what interning the changed format gives.
TEST(FormatTableFaces, RememberedAnswersAgreeWithInterning) {
  FormatTable table;
  CharFormat plain, red;
  plain.face = red.face = "Times";
  red.color = Rgb{255, 0, 0};
  const FormatId from[] = {table.intern(plain), table.intern(red)};
  for (int round = 0; round < 3; ++round)
    for (int k = 0; k < 12; ++k)
      for (const FormatId id : from) {
        const std::string face = "Irmologion " + std::to_string(k);
        CharFormat want = table.get(id);
        want.face = face;
        EXPECT_EQ(table.with_face(id, face), table.intern(want)) << "round " << round << ", face " << face;
      }
}

// A superscript letter sits beside its character's stress flag, in the same
// cell, and travels with it as the flag does; neither clobbers the other.
TEST(WorkingText, SuperscriptLettersTravelWithTheirCharacter) {
  WorkingText t;
  const FormatId f = t.formats().intern(CharFormat{});
  t.append_bytes(cp1251::from_utf8("гди бцы"), f);
  t.set_superscript(2, U'\u2DED');
  t.set_superscript(6, U'\u2DE3');
  t.set_stress_mark(6, true);
  EXPECT_EQ(t.superscript_at(2), U'\u2DED');
  EXPECT_FALSE(t.stress_mark_at(2));
  EXPECT_TRUE(t.stress_mark_at(6));
  t.set_stress_mark(6, false);
  EXPECT_EQ(t.superscript_at(6), U'\u2DE3') << "clearing the flag keeps the letter";
  t.set_stress_mark(6, true);

  struct Edit {
    const char* label;
    int pos, count;
    const char* bytes;
    int at2, at6;  // where the two letters are afterwards (0: gone)
  };
  const Edit edits[] = {
      {"as many characters as go keep theirs", 1, 3, "ГДИ", 2, 6},
      {"an insertion before moves them", 1, 0, "и ", 4, 8},
      {"a longer edit: a character left as it was keeps its letter", 7, 2, "бцц", 4, 8},
      {"deleting the character takes the letter with it", 4, 1, "", 0, 7},
  };
  for (const Edit& e : edits) {
    t.replace(e.pos, e.count, cp1251::from_utf8(e.bytes));
    int seen_s = 0, seen_d = 0;
    for (int p = 1; p <= t.length(); ++p) {
      if (t.superscript_at(p) == U'\u2DED') seen_s = p;
      if (t.superscript_at(p) == U'\u2DE3') seen_d = p;
    }
    EXPECT_EQ(seen_s, e.at2) << e.label;
    EXPECT_EQ(seen_d, e.at6) << e.label;
    if (seen_d) {
      EXPECT_TRUE(t.stress_mark_at(seen_d)) << e.label;
    }
  }
  t.set_superscript(1, U'x');
  EXPECT_EQ(t.superscript_at(1), 0u) << "a letter that is no superscript letter is none";
  EXPECT_TRUE(WorkingText::is_superscript_letter(U'\uA69F'));
  EXPECT_FALSE(WorkingText::is_superscript_letter(U'\u0483'));
}

// A copy owns its characters and notes: growing and editing one leaves the
// other as it was, and assigning gives back the same text.
TEST(WorkingText, ACopyIsIndependentOfItsOriginal) {
  WorkingText original = make("мир всем"_cp);
  original.add_note({1, 3, StageId::accents_auto, review::Reason::base, 2, 0, false});
  WorkingText copy = original;
  copy.replace(4, 1, std::string(100000, 'x'));  // grows its store many times over
  copy.add_note({100005, 4, StageId::context, review::Reason::context, 1, 0, true});
  EXPECT_EQ(original.text(), "мир всем"_cp);
  ASSERT_EQ(original.notes().size(), 1u);
  EXPECT_EQ(copy.length(), 100007);
  EXPECT_EQ(copy.notes().size(), 2u);
  original = copy;
  EXPECT_EQ(original.text(), copy.text());
  EXPECT_EQ(original.notes().size(), 2u);
  copy.clear();
  EXPECT_EQ(original.length(), 100007);
  EXPECT_EQ(original.notes().back().start, 100005);
}
