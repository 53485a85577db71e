// Stress marks and invisible characters in typed Russian: how they are read,
// how the marks travel through the passes to the accent stage, and what the
// accent stage makes of them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/support/fixtures.h"
#include "rubrikon/accents/auto_accents.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/context/context_stage.h"
#include "rubrikon/conversion.h"
#include "rubrikon/document.h"
#include "rubrikon/typed_text.h"
#include "rubrikon/utf8.h"

using namespace rubrikon;
using rubrikon::test::TempDir;

namespace {

// The positions of the marked letters, blank-separated.
std::string marked(const WorkingText& t) {
  std::string s;
  for (int p = 1; p <= t.length(); ++p)
    if (t.stress_mark_at(p)) s += (s.empty() ? "" : " ") + std::to_string(p);
  return s;
}

// The characters of `t` as UTF-8, those the page lacks included.
std::string unicode_utf8(const WorkingText& t) {
  std::string s;
  for (char32_t ch : t.unicode_text()) utf8::append(s, ch);
  return s;
}

// "pos=face" for every character not in the plain face.
std::string accents(const WorkingText& t) {
  std::string s;
  for (int p = 1; p <= t.length(); ++p)
    if (t.face_at(p) != "Irmologion") s += (s.empty() ? "" : " ") + std::to_string(p) + "=" + t.face_at(p);
  return s;
}

// Typed UTF-8 read as a plain-text file is, every character in the plain face.
WorkingText typed(const std::string& utf8) {
  WorkingText t = read_plain_text(utf8);
  if (t.length() > 0) t.set_face(1, t.length(), "Irmologion");
  return t;
}

}  // namespace

TEST(TypedText, MarksBecomeFlagsAndInvisibleCharactersGo) {
  using C = WorkingText::ReadCounts;
  struct Case {
    const char* label;
    std::string in, text, marked;
    C counts;
  } cases[] = {
      {"acute after a vowel", "Го\u0301споди воззва\u0301х", "Господи воззвах", "2 14", {.stress_marks = 2}},
      {"grave after a vowel", "тебе\u0300", "тебе", "4", {.stress_marks = 1}},
      {"precomposed е и with grave", "ѐ Ѝ", "е И", "1 3", {.stress_marks = 2}},
      {"ё is е with the mark", "Ёлка её", "Елка ее", "1 7", {.yo = 2}},
      {"a mark after a consonant is dropped", "бог\u0301", "бог", "", {.stray_marks = 1}},
      {"two marks on one vowel: one flag", "а\u0301\u0300", "а", "1", {.stress_marks = 2}},
      {"a mark after no Cyrillic letter stays", "cafe\u0301", "cafe\u0301", "", {}},
      {"soft hyphen", "бла\u00ADго", "благо", "", {.soft_hyphens = 1}},
      {"zero-width space and joiners",
       "с\u200Bл\u200Co\u200Dво",
       "слoво",
       "",
       {.zero_width_spaces = 1, .zero_width_non_joiners = 1, .zero_width_joiners = 1}},
      {"a byte-order mark inside the text", "бла\uFEFFго", "благо", "", {.byte_order_marks = 1}},
      {"a leading byte-order mark is the encoding's", "\uFEFFбла\uFEFFго", "благо", "", {.byte_order_marks = 1}},
      {"the no-break space stays", "и\u00A0о\u0301н", "и\u00A0он", "3", {.stress_marks = 1}},
      {"a mark keeps its vowel across a dropped character",
       "бла\u00ADго\u0301",
       "благо",
       "5",
       {.stress_marks = 1, .soft_hyphens = 1}},
      {"line ends count two positions before a mark", "а\nо\u0301", "а\r\nо", "4", {.stress_marks = 1}},
  };
  for (const auto& c : cases) {
    // Read as Russian: a short text with a grave could pass for Church Slavonic.
    const WorkingText t = read_plain_text(c.in, PlainReading::Modern);
    EXPECT_EQ(unicode_utf8(t), c.text) << c.label;
    EXPECT_EQ(marked(t), c.marked) << c.label;
    EXPECT_EQ(t.read_counts(), c.counts) << c.label;
  }
}

TEST(TypedText, WindowsPageTextReadsYoAsStressedE) {
  const WorkingText t = read_plain_text(std::string("\xE5\xB8 \xF1\xF2", 5));  // её ст
  EXPECT_EQ(test::utf8_of(t), "ее ст");
  EXPECT_EQ(marked(t), "2");
  EXPECT_EQ(t.read_counts().yo, 1);
}

// Го́с-поди with the mark as \u769 and a soft hyphen as \u173, as a word
// processor writes them; in an Irmologion face (converted text) or with no
// font at all the characters are kept as they are.
TEST(TypedText, RichTextWithUnicodeMarksAsWordWritesThem) {
  struct Case {
    const char* label;
    std::string font;
    std::string text, marked;
  } cases[] = {
      {"a word processor's font", "Times New Roman", "Господи", "2"},
      {"an Irmologion face", "Irmologion", "Го\u0301с\u00ADподи", ""},
  };
  for (const auto& c : cases) {
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1251\\uc1{\\fonttbl{\\f0\\fcharset204 " + c.font +
                            ";}}\\f0 \\'c3\\'ee\\u769?\\'f1\\u173-\\'ef\\'ee\\'e4\\'e8\\par}";
    WorkingText t = read_rtf(rtf, "typed.rtf");
    read_as_typed(t);
    EXPECT_EQ(unicode_utf8(t), c.text + "\r\n") << c.label;
    EXPECT_EQ(marked(t), c.marked) << c.label;
  }
  TempDir dir;
  dir.write_raw("typed.rtf", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'e5\\u769?\\u8203?\\'b8}");
  const WorkingText t = load_document(dir.file("typed.rtf"));
  EXPECT_EQ(test::utf8_of(t), "ее");
  EXPECT_EQ(t.read_counts(), (WorkingText::ReadCounts{.stress_marks = 1, .yo = 1, .zero_width_spaces = 1}));
}

// Saved before conversion, a marked text keeps its marks: as U+0301 (\u769 in
// rich text) after the letter, which reading takes back as the flag. In an
// Irmologion face the face draws the accent and nothing is added.
TEST(TypedText, SavingKeepsTheMarksForTheNextReading) {
  for (const char* face : {"Times New Roman", "Irmologion"}) {
    WorkingText t = read_plain_text("Го\u0301споди, воззва\u0301х", PlainReading::Modern);
    t.set_face(1, t.length(), face);
    const bool typed = std::string(face) != "Irmologion";
    const std::string plain = write_plain_text(t, TextEncoding::Utf8);
    EXPECT_EQ(plain, typed ? "Го\u0301споди, воззва\u0301х" : "Господи, воззвах") << face;
    const std::string rtf = write_rtf(t);
    EXPECT_EQ(rtf.find("\\u769?") != std::string::npos, typed) << face;
    WorkingText back = read_rtf(rtf, "saved.rtf");
    read_as_typed(back);
    EXPECT_EQ(unicode_utf8(back), "Господи, воззвах") << face;
    EXPECT_EQ(marked(back), typed ? "2 15" : "") << face;
  }
}

// The flag belongs to its character: edits before it move it, an edit of the
// same length keeps it, an edit that rewrites the letters drops it.
TEST(TypedText, MarksTravelWithTheirLetters) {
  struct Case {
    const char* label;
    int pos, count;
    std::string bytes;  // page bytes
    std::string marked;
  } cases[] = {
      {"insertion before", 1, 0, "xy", "4 9"},
      {"a consonant becomes consonant and hard sign", 3, 1, "\xE3\xFA", "2 8"},  // г -> гъ
      {"a letter replaced one for one", 2, 1, "\xEE", "2 7"},
      {"a longer rewrite of the marked letters", 1, 3, "\xE3\xE4\xFC\xF1", "8"},
      {"deletion of the marked letter", 2, 1, "", "6"},
      {"deletion before", 1, 2, "", "5"},
  };
  for (const auto& c : cases) {
    WorkingText t = read_plain_text("бо\u0301г сло\u0301во");
    ASSERT_EQ(marked(t), "2 7");
    t.replace(c.pos, c.count, c.bytes);
    EXPECT_EQ(marked(t), c.marked) << c.label;
  }
}

// Converted letters beside typed ones (the editor's text after the user typed
// a marked word into it): taking the typed marks in rebuilds the text, and the
// superscript letters of the converted words stay over their letters, the
// marks' flags on theirs, wherever the dropped characters were.
TEST(TypedText, SuperscriptLettersSurviveTheTypedMarksBeingTakenIn) {
  WorkingText t;
  CharFormat converted;
  converted.face = "Irmologion";
  CharFormat typed_face;
  typed_face.face = "Times New Roman";
  const FormatId cs = t.formats().intern(converted), ru = t.formats().intern(typed_face);
  auto add = [&t](std::u32string_view s, FormatId f) {
    for (char32_t ch : s) t.append(ch, f);
  };
  add(U"гди ", cs);                  // д titled
  add(U"сло\u0301во ", ru);          // typed, the mark a character of its own
  add(U"бце", cs);                   // ц titled
  t.set_superscript(2, U'\u2DED');   // ⷭ
  t.set_superscript(13, U'\u2DE3');  // ⷣ
  read_as_typed(t);
  EXPECT_EQ(unicode_utf8(t), "гди слово бце");
  EXPECT_EQ(marked(t), "7");
  std::string held;
  for (int p = 1; p <= t.length(); ++p)
    if (t.superscript_at(p)) held += std::to_string(p) + " ";
  EXPECT_EQ(held, "2 12 ");
  EXPECT_EQ(t.superscript_at(2), U'\u2DED');
  EXPECT_EQ(t.superscript_at(12), U'\u2DE3');
}

TEST(TypedAccents, TheUsageGivesTheTypeOnTheLastLetter) {
  struct Case {
    const char* label;
    bool ends_word;
    std::string next;  // page bytes, upper case
    std::string_view type;
  } cases[] = {
      {"inside the word", false, "", "Acute"},
      {"a consonant follows in the word", false, "\xC8", "Acute"},
      {"the word ends before another word", true, "\xC8", "Grave"},
      {"the word ends before a stop", true, "", "Grave"},
      {"before же", true, "\xC6\xC5", "Acute"},
      {"before мя", true, "\xCC\xDF", "Acute"},
      {"before ли", true, "\xCB\xC8", "Acute"},
      {"a longer word that starts like one", true, "\xC6\xC5\xCD\xC0", "Grave"},
  };
  for (const auto& c : cases) EXPECT_EQ(typed_accent_type(c.ends_word, c.next), c.type) << c.label;
}

TEST(TypedAccents, TheMarkedLetterTakesTheAccent) {
  struct Case {
    const char* label;
    std::vector<std::string> base;
    std::string text, accents, prom;
    int by_mark, base_form;
  } cases[] = {
      {"a word the base lacks", {}, "воззва\u0301х нам.", "6=Irmologion Acute", "нам 9\r\n", 1, 0},
      {"grave on the last letter before a word", {}, "тебе\u0301 ныне.", "4=Irmologion Grave", "ныне 6\r\n", 1, 0},
      {"and before a stop", {}, "тебе\u0301.", "4=Irmologion Grave", "", 1, 0},
      {"acute before a word that leans on it", {}, "спаси\u0301 мя.", "5=Irmologion Acute", "мя 7\r\n", 1, 0},
      {"the first letter has the breathing too", {}, "о\u0301ни.", "1=Irmologion BrthAcute", "", 1, 0},
      {"the base's form on the mark wins over the first line",
       {"замок 2 Acute", "замок 4 Acute"},
       "замо\u0301к.",
       "4=Irmologion Acute",
       "",
       0,
       1},
      {"the first line when it is on the mark, with its type",
       {"дома 4 Circumflex", "дома 2 Acute"},
       "дома\u0301.",
       "4=Irmologion Circumflex",
       "",
       0,
       0},
      {"the mark beats a base with no form on it", {"замок 2 Acute"}, "замо\u0301к.", "4=Irmologion Acute", "", 1, 0},
      {"a none line on the mark does not settle it", {"замок 4 none"}, "замо\u0301к.", "4=Irmologion Acute", "", 1, 0},
      {"the base's grave on the last letter becomes acute before a word that leans on it",
       {"спаси 5 Grave"},
       "спаси\u0301 мя.",
       "5=Irmologion Acute",
       "мя 7\r\n",
       0,
       0},
      {"and its acute grave before any other word",
       {"спаси 5 Acute"},
       "спаси\u0301 нас.",
       "5=Irmologion Grave",
       "нас 7\r\n",
       0,
       0},
      {"a circumflex stays what the base says",
       {"моя 3 Circumflex"},
       "моя\u0301 мя.",
       "3=Irmologion Circumflex",
       "мя 5\r\n",
       0,
       0},
      {"ё accents its е", {}, "её.", "2=Irmologion Grave", "", 1, 0},
      {"an unmarked word as before",
       {"бог 2 Acute"},
       "бог сло\u0301во.",
       "2=Irmologion Acute 7=Irmologion Acute",
       "",
       1,
       0},
  };
  for (const auto& c : cases) {
    TempDir db;
    db.write("udbasen.txt", c.base);
    WorkingText text = typed(c.text);
    AccentStats stats;
    auto_accents(text, test::context_for(db), &stats);
    EXPECT_EQ(accents(text), c.accents) << c.label;
    EXPECT_EQ(db.read_utf8("prom.txt"), c.prom) << c.label;
    EXPECT_EQ(stats.by_mark, c.by_mark) << c.label;
    EXPECT_EQ(stats.base_form_by_mark, c.base_form) << c.label;
  }
}

TEST(TypedAccents, TheSettingTurnsTheMarksOff) {
  TempDir db;
  db.write("udbasen.txt", {"замок 2 Acute"});
  Settings settings;
  settings.stress_marks = false;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  WorkingText text = typed("замо\u0301к воззва\u0301х.");
  AccentStats stats;
  auto_accents(text, ctx, &stats);
  EXPECT_EQ(accents(text), "2=Irmologion Acute");
  EXPECT_EQ(db.read_utf8("prom.txt"), "воззвах 7\r\n");
  EXPECT_EQ(stats.by_mark, 0);
  EXPECT_EQ(test::utf8_of(text), "замок воззвах.");
  EXPECT_FALSE(accent_fixed_by_mark(text, 1, 6, &settings));
  settings.stress_marks = true;
  EXPECT_TRUE(accent_fixed_by_mark(text, 1, 6, &settings));
}

// The passes before the accents insert and rewrite characters (the hard sign,
// numerals, titles): the mark still lands on its letter.
TEST(TypedAccents, MarksSurviveThePassesBeforeTheAccents) {
  TempDir db;
  for (const char* name : {"udbasen.txt", "iatbasen.txt", "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt",
                           "titbase2.txt", "korbasen.txt", "sufbasen.txt"})
    db.write(name, {});
  db.write("titbasen.txt", {"господ гд 2 Irmologion SimplexTitled"});
  bases::TitleList titles;
  bases::slova_init(db.database(), titles);
  WorkingText text = typed("господи 12 воззва\u0301х к тебе\u0301, услы\u0301ши.\r\n");
  ConversionStats stats;
  Settings settings;
  PassContext ctx = test::context_for(db);
  ctx.settings = &settings;
  convert_automatic(text, ctx, titles, &stats);
  EXPECT_EQ(stats.accents.by_mark, 3);
  const std::string out = test::utf8_of(text);
  // Every accent face stands on the letter that carried the mark.
  std::string accented;
  for (int p = 1; p <= text.length(); ++p) {
    if (text.face_at(p).find("Acute") != std::string::npos || text.face_at(p).find("Grave") != std::string::npos) {
      EXPECT_TRUE(text.stress_mark_at(p)) << "accent without a mark at " << p << " in " << out;
      accented += text.face_at(p).substr(11) + " ";
    }
  }
  EXPECT_EQ(accented, "Acute Grave Acute ") << out;
}

// The context stage changes a word whose accent came from the user's mark
// only by a form with its accent on the marked letter; on a letter that ends
// the word it keeps the accent stage's acute or grave (what follows decided
// it) and takes only a circumflex. With the marks turned off it works as on
// any word.
TEST(TypedAccents, TheContextStageKeepsTheMarkedAccent) {
  struct Case {
    const char* label;
    std::string line;  // of the context base
    bool marks;
    std::string text, faces;  // page text in UTF-8 and its faces; the mark on the word's last letter
    std::string want;
  } cases[] = {
      {"a form with the accent elsewhere is not taken", "тебе те'бе 4", true, "к тебе", ".....A", ".....A"},
      {"but is without the marks", "тебе те'бе 4", false, "к тебе", ".....A", "...A.."},
      {"grave or acute on the last letter stay", "мя мя` 4", true, "спаси мя", "....A..A", "....A..A"},
      {"but not without the marks", "мя мя` 4", false, "спаси мя", "....A..A", "....A..G"},
      {"a circumflex on the marked letter is taken", "мя мя^ 4", true, "спаси мя", "....A..A", "....A..C"},
  };
  for (const auto& c : cases) {
    TempDir db;
    db.write("ctxbasen.txt", {c.line});
    WorkingText t = test::make_text(c.text, c.faces);
    t.set_stress_mark(t.length(), true);
    Settings settings;
    settings.stress_marks = c.marks;
    PassContext ctx = test::context_for(db);
    ctx.settings = &settings;
    context_forms(t, ctx);
    EXPECT_EQ(test::face_map(t), c.want) << c.label;
  }
}

// The form of a marked word is chosen among those with an accent on the
// marked letter: the commonest form, stressed elsewhere, does not stop a
// rarer one that agrees with the mark.
TEST(TypedAccents, TheContextStageChoosesAmongTheFormsTheMarkAllows) {
  TempDir db;
  db.write("ctxbasen.txt", {"тебе те'бе 40", "тебе тебэ` 4"});
  for (const bool marks : {true, false}) {
    SCOPED_TRACE(marks ? "with the marks" : "without them");
    WorkingText t = test::make_text("к тебе", ".....A");
    t.set_stress_mark(t.length(), true);
    Settings settings;
    settings.stress_marks = marks;
    PassContext ctx = test::context_for(db);
    ctx.settings = &settings;
    context_forms(t, ctx);
    EXPECT_EQ(test::utf8_of(t), marks ? "к тебэ" : "к тебе");
    EXPECT_EQ(test::face_map(t), marks ? ".....A" : "...A..");
  }
}
