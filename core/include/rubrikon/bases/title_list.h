#pragma once
// The title list: both title bases held in memory for the titles pass.
//
// "titbasen.txt" then "titbase2.txt", every line one entry of four fields:
// `word` SP `replacement` SP `face_pos` SP `face`, the face being the rest of
// the line (face names have spaces). The first main_count entries come from
// "titbasen.txt" and match anywhere inside a word; the others match whole
// words (the titles pass says how).
//
// The list has no fixed capacity: every line of both files is kept, however
// many there are.

#include <cstdint>
#include <string>
#include <vector>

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
  friend bool operator==(const TitleEntry&, const TitleEntry&) = default;
};

struct TitleList {
  std::vector<TitleEntry> entries;  // what the titles pass uses: all of them
  std::size_t main_count = 0;       // entries from "titbasen.txt"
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
// The list is emptied first and each file's entries take effect only once the
// file has been read to its end: after a failure in "sbasen.txt" or
// "titbasen.txt" the list is empty; after one in "titbase2.txt" main_count
// holds the first file's count but no entry is in use.
void slova_init(const Database& db, TitleList& title_list, TitleUsage usage = TitleUsage::Service);

}  // namespace rubrikon::bases
