#include "rubrikon/guess/guess_stage.h"

#include <algorithm>
#include <filesystem>

#include "accents/word_scan.h"
#include "passes/face_match.h"
#include "rubrikon/accents/auto_accents.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/bases/lookups.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/context/context_base.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/file_io.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/guess/guess_base.h"
#include "rubrikon/review/notes.h"
#include "rubrikon/typed_text.h"

namespace rubrikon {

namespace {

bool is_space(std::uint8_t b) { return b == ' ' || b == 0xA0 || b == '\t'; }

// The word that follows the one ending before `end`, upper-cased, when only
// its hard sign and blanks stand between them; empty otherwise (as the
// accent stage reads it for a typed stress mark).
std::string following_word(const WorkingText& text, int end) {
  const int n = text.length();
  int p = end;
  while (p <= n && text.at(p) == 0xFA) ++p;  // ъ
  const int blanks = p;
  while (p <= n && is_space(text.at(p))) ++p;
  std::string word;
  if (p == blanks) return word;
  while (p <= n && accents_detail::is_letter(text.at(p)))
    word.push_back(static_cast<char>(cp1251::upper(text.at(p++))));
  return word;
}

// The lines of a working list ("word start" lines, in text order) without
// those of the words at `dropped`, and with `added` ("word start", in text
// order) at their places.
std::string relisted(const std::vector<std::string_view>& old, const std::vector<int>& dropped,
                     const std::vector<std::pair<std::string, int>>& added) {
  std::vector<std::pair<int, std::string>> lines;
  for (const std::string_view line : old) {
    if (line.empty()) continue;
    const std::size_t sp = line.rfind(' ');
    int start = 0;
    if (sp != std::string_view::npos) {
      const std::string_view digits = line.substr(sp + 1);
      if (!digits.empty() && digits.size() < 10 &&
          std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        start = std::stoi(std::string(digits));
    }
    if (start > 0 && std::binary_search(dropped.begin(), dropped.end(), start)) continue;
    lines.emplace_back(start, std::string(line));
  }
  for (const auto& [word, start] : added) lines.emplace_back(start, word + ' ' + std::to_string(start));
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string data;
  for (const auto& l : lines) data.append(l.second).append("\r\n");
  return data;
}

// The same on a list a run keeps until it ends, or on the file.
void relist(std::optional<std::string>& list, const std::vector<int>& dropped,
            const std::vector<std::pair<std::string, int>>& added) {
  if (!list) return;
  *list = relisted(bases::split_lines(*list), dropped, added);
}
void relist(const Database& db, std::string_view name, const std::vector<int>& dropped,
            const std::vector<std::pair<std::string, int>>& added) {
  const std::string path = db.path(name);
  std::error_code ec;
  // Made in place: the lines look into the file's bytes, which a move of a
  // short file's string would leave behind.
  const bases::FileLines file = std::filesystem::exists(path, ec) ? bases::read_lines(path) : bases::FileLines{};
  const std::vector<std::string_view>& old = file.lines;
  // A working file of the database: written under its lock, through a
  // temporary that the next writer removes should this one be killed.
  const bases::WriteLock lock(db, "guess");
  write_file_atomically(path, relisted(old, dropped, added), bases::kLockedTempPrefix);
}

}  // namespace

void guess_unknown(WorkingText& text, const PassContext& ctx, GuessStats* stats_out) {
  GuessStats stats;
  // A guess run again, or turned off, leaves no note of the last one.
  text.drop_notes_if([](const review::Note& n) { return review::guess_note(n); });
  if (ctx.settings && !ctx.settings->guess_unknown) {
    if (stats_out) *stats_out = stats;
    return;
  }
  const std::shared_ptr<const guess::GuessModel> base = guess::guess_base(ctx.db());
  // The words no base knows: in prom.txt as they stand after the guess (the
  // accent stage listed those it found unaccented as they stood before it),
  // in prom2.txt none of them, the guess having written their letters.
  std::vector<int> unknown;
  std::vector<std::pair<std::string, int>> listed;
  std::vector<review::Note> notes;
  if (!base->empty()) {
    const bases::LookupPass pass;
    // The context base knows the words it holds in several forms, whether or
    // not its stage runs.
    const std::shared_ptr<const context::ContextWords> forms = context::context_words(ctx.db());
    const int text_len = text.length();
    accents_detail::WordScan scan(text);
    grabber::FaceAccents faces(text);
    passes_detail::FaceContains is_titled{"TITLE"};
    std::string modern;
    std::shared_ptr<const guess::StemIndex> stems;
    while (scan.next()) {
      const std::string word = scan.word();
      const int s = scan.start(), e = scan.end();
      ctx.report(e);
      const bool last = e >= text_len || ctx.should_stop();
      bool titled = false, accented = false;
      for (int p = s; p < e; ++p) {
        titled |= is_titled(text, p);
        accented |= faces.at(p) != grabber::FaceAccent::None;
      }
      modern.clear();
      for (std::size_t i = 0; i < word.size(); ++i)
        modern.push_back(static_cast<char>(guess::modern_letter(static_cast<std::uint8_t>(word[i]),
                                                                i > 0 ? static_cast<std::uint8_t>(word[i - 1]) : 0)));
      if (word.size() < 2 || titled || bases::in_base(ctx.db(), word).position >= 1 || forms->has(modern)) {
        if (last) break;
        continue;
      }
      const bool by_mark = accented && accent_fixed_by_mark(text, s, e, ctx.settings);
      // The accent base's words by their stems, read at the first word guessed.
      if (!stems) stems = guess::stem_index(ctx.db());
      const std::optional<guess::Guess> g = base->guess(modern, stems.get());
      // An accent that neither a typed mark nor the guess placed (an earlier
      // run, a text already in Church Slavonic) says the word was settled:
      // it keeps its letters, but for the omegas, zelos and igicsas the
      // letter bases wrote again where the guess had taken them back, and is
      // offered like the words guessed.
      const bool settled = accented && !by_mark;
      if (!g || g->letters.size() != word.size()) {
        if (settled) {
          unknown.push_back(s);
          if (e <= text_len) listed.emplace_back(word, s);
        }
        if (last) break;
        continue;
      }
      GuessedWord record{s, e - s};
      std::string now_word = word;
      for (std::size_t i = 0; i < word.size(); ++i) {
        const auto now = static_cast<std::uint8_t>(word[i]);
        const std::uint8_t small = cp1251::lower(now);
        const bool written = guess::modern_letter(small, i > 0 ? static_cast<std::uint8_t>(word[i - 1]) : 0) != small;
        // A letter the passes wrote stays, but for an omega, zelo or igicsa
        // after the first letter: the fragments of the letter bases that
        // write those are learnt from whole words and, in a word the corpus
        // lacks, are wrong more often than not (held out: 259 omegas wrong,
        // 52 right), where the decimal i before a vowel and the hand-written
        // fitas of names are right (346 of 349; 3 of 3). The first letter is
        // an initial form, by rule.
        // The first letter's ѻ or ѡ is taken from a stem whose words write it.
        const bool stem_first = i == 0 && g->first_from_stem && (small == 'o' || small == 'w');
        if (written && !stem_first && (i == 0 || (small != 'w' && small != 's' && small != 'v'))) continue;
        if (settled && !written) continue;
        std::uint8_t want = static_cast<std::uint8_t>(g->letters[i]);
        if (want == small) continue;
        if (small != now) want = cp1251::upper(want);
        text.replace(s + static_cast<int>(i), 1, std::string(1, static_cast<char>(want)));
        now_word[i] = static_cast<char>(want);
        if (!settled) ++stats.letters;
      }
      if (settled) {
        unknown.push_back(s);
        if (e <= text_len) listed.emplace_back(now_word, s);
        if (last) break;
        continue;
      }
      if (!accented && g->accent >= 0) {
        const int pos = s + g->accent;
        std::string type = g->type;
        if (pos == e - 1 && (type == "Acute" || type == "Grave"))
          type = std::string(typed_accent_type(true, following_word(text, e)));
        text.set_face(pos, 1, (g->accent == 0 ? "Irmologion Brth" : "Irmologion ") + type);
        record.accented = true;
      }
      record.accent_agree = g->accent_support.agree;
      record.accent_of = g->accent_support.of;
      record.letter_agree = g->letter_support.agree;
      record.letter_of = g->letter_support.of;
      // For the review: the share of the words behind the guess, of its
      // least sure part.
      double share = 1;
      if (record.accent_of > 0)
        share = static_cast<double>(record.accent_agree) / static_cast<double>(record.accent_of);
      if (record.letter_of > 0)
        share = std::min(share, static_cast<double>(record.letter_agree) / static_cast<double>(record.letter_of));
      notes.push_back({s, e - s, review::kGuessStage, review::Reason::guessed, static_cast<float>(share)});
      stats.words.push_back(record);
      ++stats.guessed;
      unknown.push_back(s);
      if (!by_mark && e <= text_len) listed.emplace_back(now_word, s);
      if (last) break;
    }
  }
  text.add_notes(std::move(notes));
  if (!unknown.empty()) {
    if (ctx.unplaced) {
      relist(ctx.unplaced->accents, unknown, listed);
      relist(ctx.unplaced->iat, unknown, {});
    } else {
      relist(ctx.db(), bases::kAccentUnplaced, unknown, listed);
      relist(ctx.db(), bases::kIatUnplaced, unknown, {});
    }
  }
  if (stats_out) *stats_out = std::move(stats);
}

}  // namespace rubrikon
