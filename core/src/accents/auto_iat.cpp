#include "rubrikon/accents/auto_iat.h"

#include "accents/word_scan.h"
#include "passes/face_match.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/bases/lookups.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/database.h"
#include "rubrikon/file_io.h"

namespace rubrikon {

namespace {
constexpr char kSmallE = '\xE5';
constexpr std::string_view kEitherE = "\xE5\xC5";  // е Е
constexpr char kSmallIat = '\xFD', kCapitalIat = '\xDD';
}  // namespace

void auto_iat(WorkingText& text, const PassContext& ctx, IatStats* stats_out) {
  IatStats stats;
  text.drop_notes(StageId::iat_auto);
  const bases::LookupPass pass;  // the bases are examined once per pass, not per word
  const int text_len = text.length();
  // The list is written whole when the stage ends, so that a stage that
  // fails halfway leaves the list of the last run as it was.
  std::string prom2;
  accents_detail::WordScan scan(text);
  accents_detail::Numerals numerals(text);
  passes_detail::FaceContains is_titled{"TITLE"};
  std::string titled_key;
  while (scan.next()) {
    std::string& word = scan.word();
    const int s = scan.start(), e = scan.end();
    ctx.report(e);
    if (accents_detail::is_thousands_numeral(word) || numerals.overlaps(s, e)) {
      if (e >= text_len || ctx.should_stop()) break;
      continue;
    }
    bool titled = false;
    for (int p = s; p < e && !titled; ++p) titled = is_titled(text, p);
    for (;;) {
      std::int32_t k = bases::kNotInBase;
      if (titled) {
        titled_key.assign(word).push_back(bases::kTitledAccentMark);
        k = bases::in_iat_base(ctx.db(), titled_key);
      }
      if (k == bases::kNotInBase) k = bases::in_iat_base(ctx.db(), word);
      if (k >= 1 && k <= static_cast<int>(word.size())) {
        const char old = static_cast<char>(text.at(s + k - 1));
        // Naming a letter that is already iat would return the same line for
        // ever; it ends the chain instead.
        if (old == kSmallIat || old == kCapitalIat) break;
        const char now = old == kSmallE ? kSmallIat : kCapitalIat;
        text.replace(s + k - 1, 1, std::string_view(&now, 1));
        word[static_cast<std::size_t>(k - 1)] = now;
        ++stats.letters;
        continue;
      }
      if (k == bases::kNotInBase && word.find_first_of(kEitherE) != std::string::npos)
        text.add_note({s, e - s, StageId::iat_auto, review::Reason::iat, 0});
      if (k == bases::kNotInBase && word.size() >= 2 && e <= text_len &&
          word.find_first_of(kEitherE) != std::string::npos) {
        prom2.append(word + " " + std::to_string(s) + "\r\n");
        ++stats.listed;
      }
      break;
    }
    if (e >= text_len || ctx.should_stop()) break;
  }
  if (ctx.unplaced) {
    ctx.unplaced->iat = std::move(prom2);
  } else {
    // A working file of the database: written under its lock, through a
    // temporary that the next writer removes should this one be killed.
    const bases::WriteLock lock(ctx.db(), "automatic iat");
    write_file_atomically(ctx.db().path(bases::kIatUnplaced), prom2, bases::kLockedTempPrefix);
  }
  if (stats_out) *stats_out = stats;
}

}  // namespace rubrikon
