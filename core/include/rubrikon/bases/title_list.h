#pragma once
// The title list: both title bases held in memory for the titles pass.
//
// "titbasen.txt" then "titbase2.txt", every line one entry of four fields:
// `word` SP `replacement` SP `face_pos` SP `face`, the face being the rest of
// the line (face names have spaces). A line whose titla holds a superscript
// letter says so after its face: TAB and the page letter whose small form it
// is ("... 2 Irmologion SimplexTitled<TAB>с" for гдⷭ҇ь); face names have no
// tab, so a line without one reads as it always has. The first main_count entries come from
// "titbasen.txt" and match anywhere inside a word; the others match whole
// words (the titles pass says how).
//
// The list has no fixed capacity: every line of both files is kept, however
// many there are.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rubrikon/bases/title_shares.h"
#include "rubrikon/title_usage.h"

namespace rubrikon {
class Database;
}

namespace rubrikon::bases {

struct TitleEntry {
  std::string word;
  std::string replacement;
  std::int32_t face_pos = 0;  // 1-based within replacement
  std::string face;
  char32_t superscript = 0;  // the superscript letter over face_pos, or 0
  friend bool operator==(const TitleEntry&, const TitleEntry&) = default;
};

// The neighbour choice between a word's titled and spelt-out forms, for the
// words the books of a usage write both ways (дух / дх҃ъ, отче / ѻ҆́ч҃е):
// "titctx.txt" for the service books, "titbctx.txt" for the Bible's, written
// by scripts/build-titles. Code page 1251, one record a line, fields
// separated by single spaces:
//
//   WORD TITLED SPELT = FORM POS FACE   the counts of the word, and the
//                                       letters of its commonest titled form,
//                                       its titla's place (from 1) and face
//   WORD TITLED SPELT after PREVIOUS    the counts directly after PREVIOUS
//   WORD TITLED SPELT before NEXT       ... directly before NEXT
//   WORD SECOND OTHER + FORM POS FACE   of the word's titled occurrences,
//                                       those in a second form (other
//                                       letters: хрⷭ҇тѣ̀ beside хрⷭ҇тѐ) and the
//                                       others; the second form's letters,
//                                       titla place and face
//
// The neighbour lines after a `+` line count the second form against the
// other titled forms. FACE may end in a TAB and the page letter of the
// superscript letter over the titla, as in the title bases.
// WORD is the word as typed, in small modern letters, without a final hard
// sign; a neighbour is a word so written (a titled one by its spelt-out
// word), `#` for a numeral, the first character other than a blank between
// the two words when there is one, or `$` for the edge of a paragraph. The
// word line comes before the word's neighbour lines.
struct TitleNear {
  struct Counts {
    int titled = 0, spelt = 0;
  };
  struct Word {
    Counts all;
    TitleEntry form;  // word: the word's key as typed; face_pos, face: the titla's
    std::unordered_map<std::string, Counts> after, before;
  };
  std::unordered_map<std::string, Word> words;
  // The `+` records: `all.titled` counts the second form, `all.spelt` the
  // other titled ones, `form` is the second form.
  std::unordered_map<std::string, Word> forms;

  // How much likelier the titled form is than the spelt-out one beside these
  // neighbours, as a natural log of the odds: the word's own odds, times for
  // each neighbour with a record the odds of its share beside it (smoothed
  // towards the word's share by kSmoothing occurrences) against the word's.
  static constexpr double kSmoothing = 2;
  static double log_odds(const Word& w, std::string_view previous, std::string_view next);
};

struct TitleList {
  std::vector<TitleEntry> entries;  // what the titles pass uses: all of them
  std::size_t main_count = 0;       // entries from "titbasen.txt"
  TitleNear near;                   // empty when the database has none
  // How often the usage's books title the words they title only sometimes
  // ("titshare.txt"; empty when the database has none): the review notes them.
  TitleShares shares;
  TitleUsage usage = TitleUsage::Service;
};

// Reloads `title_list` from the bases of `db`: first reads "sbasen.txt"
// through once, so that a missing zelo base fails here, then the two title
// bases of `usage`: "titbasen.txt" and "titbase2.txt" for the service books,
// "titbible.txt" and "titbible2.txt" for the Bible (the first of each pair
// in the part of the list that matches inside words; a database made before
// the Bible's pair existed fails on its first file, "File not found"). Every
// line is converted; a third field that is not an integer (so also an empty
// line, or one with fewer than three spaces) throws the conversion error with
// path and line.
//
// Then the neighbour records of the usage ("titctx.txt" or "titbctx.txt"),
// when the database has them: a line that is none of the three forms above,
// or a count that is no number, throws the base error with path and line.
// Then the title shares (read_title_shares), which throw as it says.
//
// The list is emptied first and each file's entries take effect only once the
// file has been read to its end: after a failure in "sbasen.txt" or
// "titbasen.txt" the list is empty; after one in "titbase2.txt" main_count
// holds the first file's count but no entry is in use.
void slova_init(const Database& db, TitleList& title_list, TitleUsage usage = TitleUsage::Service);

}  // namespace rubrikon::bases
