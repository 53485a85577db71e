#include "rubrikon/accents/auto_accents.h"

#include "accents/word_scan.h"
#include "passes/face_match.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/bases/lookups.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/file_io.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/typed_text.h"

namespace rubrikon {

namespace {

bool is_space(std::uint8_t b) { return b == ' ' || b == 0xA0 || b == '\t'; }

// The word that follows the one ending before `end`, when only its hard sign
// and blanks stand between them; empty otherwise.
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

// True when a letter of [s, e) already carries an accent face: an earlier
// stage (a title line that accents its titled word) or an earlier run settled
// the word, and a second accent from the line of some other word with the
// same letters would only add a wrong one.
bool carries_accent(grabber::FaceAccents& faces, int s, int e) {
  for (int p = s; p < e; ++p)
    if (faces.at(p) != grabber::FaceAccent::None) return true;
  return false;
}

}  // namespace

std::string_view typed_accent_type(bool ends_word, std::string_view next_word_upper) {
  if (!ends_word) return "Acute";
  // The words that lean on the one before them: же бо мя тя ти ми ны ли бы.
  static constexpr std::string_view kLeaning[] = {"\xC6\xC5", "\xC1\xCE", "\xCC\xDF", "\xD2\xDF", "\xD2\xC8",
                                                  "\xCC\xC8", "\xCD\xDB", "\xCB\xC8", "\xC1\xDB"};
  for (std::string_view w : kLeaning)
    if (next_word_upper == w) return "Acute";
  return "Grave";
}

void auto_accents(WorkingText& text, const PassContext& ctx, AccentStats* stats_out) {
  AccentStats stats;
  text.drop_notes(StageId::accents_auto);
  const bases::LookupPass pass;  // the bases are examined once per pass, not per word
  const int text_len = text.length();
  // The list is written whole when the stage ends, so that a stage that
  // fails halfway leaves the list of the last run as it was.
  std::string prom;
  const bool use_marks = !ctx.settings || ctx.settings->stress_marks;
  accents_detail::WordScan scan(text);
  accents_detail::Numerals numerals(text);
  grabber::FaceAccents faces(text);
  std::string face;  // one buffer for the faces given, not a string per word
  passes_detail::FaceContains is_titled{"TITLE"};
  std::string titled_key;
  while (scan.next()) {
    const std::string& word = scan.word();
    const int s = scan.start(), e = scan.end();
    ctx.report(e);
    if (accents_detail::is_thousands_numeral(word) || numerals.overlaps(s, e)) {
      if (e >= text_len || ctx.should_stop()) break;
      continue;
    }
    if (carries_accent(faces, s, e)) {
      // Settled before (a title line's accent, or an earlier run).
      text.add_note({s, e - s, StageId::accents_auto, review::Reason::base, 0});
      if (e >= text_len || ctx.should_stop()) break;
      continue;
    }
    const int mark = use_marks ? first_stress_mark(text, s, e) : 0;
    review::Reason why = review::Reason::base;
    bases::AccentHit hit;
    if (mark) {
      // The base's form with its accent on a marked letter wins over the first
      // line; without one, the mark places the accent, of the type usage gives.
      const auto forms = bases::accent_forms(ctx.db(), word);
      const bases::AccentHit* chosen = nullptr;
      for (const auto& f : forms)
        if (f.position >= 1 && f.position <= e - s && text.stress_mark_at(s + f.position - 1) && f.type != "none" &&
            !f.type.empty()) {
          chosen = &f;
          break;
        }
      if (chosen) {
        hit = *chosen;
        why = review::Reason::mark;
        if (chosen != &forms.front()) ++stats.base_form_by_mark;
        // On the word's last letter acute and grave are decided by what
        // follows, not by the word: the base line holds only the word.
        if (hit.position == e - s && (hit.type == "Acute" || hit.type == "Grave"))
          hit.type = std::string(typed_accent_type(true, following_word(text, e)));
      } else {
        hit.position = mark - s + 1;
        hit.type = std::string(typed_accent_type(mark == e - 1, following_word(text, e)));
        why = review::Reason::rule;
        ++stats.by_mark;
      }
    } else {
      bool titled = false;
      for (int p = s; p < e && !titled; ++p) titled = is_titled(text, p);
      if (titled) {
        titled_key.assign(word).push_back(bases::kTitledAccentMark);
        hit = bases::in_base(ctx.db(), titled_key);
      }
      if (!titled || hit.position < 1) hit = bases::in_base(ctx.db(), word);
    }
    // A position outside the word would accent a letter of some other word;
    // such a line settles nothing, like position 0.
    const bool placed = hit.position >= 1 && hit.position <= static_cast<int>(word.size());
    // An empty type (an answer given with no accent chosen) would name the
    // face "Irmologion " that no font has; it marks nothing, like "none".
    const bool marks = hit.type != "none" && !hit.type.empty();
    text.add_note({s, e - s, StageId::accents_auto, placed ? why : review::Reason::unplaced, 0});
    if (placed && marks) {
      face.assign(hit.position == 1 ? "Irmologion Brth" : "Irmologion ");
      face.append(hit.type);
      text.set_face(s + hit.position - 1, 1, face);
      ++stats.accented;
    } else if (!placed && word.size() >= 2 && e <= text_len) {
      prom.append(word + " " + std::to_string(s) + "\r\n");
      ++stats.listed;
    }
    if (e >= text_len || ctx.should_stop()) break;
  }
  if (ctx.unplaced) {
    ctx.unplaced->accents = std::move(prom);
  } else {
    // A working file of the database: written under its lock, through a
    // temporary that the next writer removes should this one be killed.
    const bases::WriteLock lock(ctx.db(), "automatic accents");
    write_file_atomically(ctx.db().path(bases::kAccentUnplaced), prom, bases::kLockedTempPrefix);
  }
  if (stats_out) *stats_out = stats;
}

}  // namespace rubrikon
