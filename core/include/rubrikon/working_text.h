#pragma once
// The working text: the document every pass reads and rewrites.
//
// Positions count from 1; a line end is CR LF and takes two positions; every
// character carries one format (face, size, style, colour). The passes see the
// text as page-1251 bytes; a character the page lacks is kept as its Unicode
// code point and shows to the passes as cp1251::kForeign.
//
// The store is a gap buffer. Reading a character is O(1) and an edit costs the
// distance from the previous edit plus its own size, so a pass that walks
// forward and edits as it goes (inserting a hard sign, writing a numeral longer
// or shorter than its digits) does all its work in one linear sweep.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/char_format.h"
#include "rubrikon/pod_buffer.h"
#include "rubrikon/review/notes.h"

namespace rubrikon {

class WorkingText {
 public:
  WorkingText();

  // --- the editor's operations -------------------------------------------
  std::string text() const;  // a fresh copy of the whole text as page bytes
  int length() const { return static_cast<int>(buf_.size() - gap_size()); }
  void select(int start0, int length);  // start counted from 0, as an editor does
  void select_all();
  int selection_start() const { return sel_start_; }
  int selection_length() const { return sel_len_; }
  std::string selected_text() const;
  // New characters take the format of the selection's first character (for an
  // empty selection: the character before it, else the typing format). Nothing
  // is selected afterwards; the caret stands after the new text.
  void replace_selection(std::string_view bytes);
  std::string selection_face() const;
  void set_selection_face(const std::string& face);
  void clear();

  // --- direct access for passes (positions from 1) ----------------------
  std::uint8_t at(int pos) const {
    // The passes read every character several times: ASCII and the Cyrillic
    // alphabet (А..я, the page's 0xC0..0xFF) without a call.
    const char32_t ch = cell(pos - 1).ch;
    if (ch < 0x80) return static_cast<std::uint8_t>(ch);
    if (ch - 0x410u < 0x40u) return static_cast<std::uint8_t>(ch - 0x350);
    return cp1251_byte(ch);
  }
  char32_t unicode_at(int pos) const { return cell(pos - 1).ch; }
  FormatId format_id_at(int pos) const { return cell(pos - 1).format; }
  const CharFormat& format_at(int pos) const { return formats_.get(format_id_at(pos)); }
  const std::string& face_at(int pos) const { return format_at(pos).face; }
  void set_face(int pos, int count, const std::string& face);
  // Replaces `count` characters at `pos` by page bytes; the new characters take
  // the format of the first replaced one (or of `pos - 1` for an insertion).
  void replace(int pos, int count, std::string_view bytes);

  // --- building and reading whole documents -----------------------------
  FormatTable& formats() { return formats_; }
  const FormatTable& formats() const { return formats_; }
  void append(char32_t ch, FormatId format);
  // Room for `chars` characters in all, so that a reader that knows how long
  // the text will be fills it without growing it step by step.
  void reserve(std::size_t chars);
  // The bytes the text's characters take (8 per character and the gap; the
  // part of the gap never written takes no memory).
  std::size_t memory_bytes() const { return buf_.capacity() * sizeof(Cell); }
  void append_bytes(std::string_view bytes, FormatId format);
  // The format given to text typed into an empty editor ("System" after reroll).
  FormatId typing_format() const { return typing_format_; }
  void set_typing_format(FormatId id) { typing_format_ = id; }
  void set_typing_face(const std::string& face);

  // Calls f(first_pos, count, format_id) for each maximal run of equal formats.
  template <class F>
  void for_each_run(F&& f) const {
    const int n = length();
    int start = 1;
    for (int p = 2; p <= n + 1; ++p) {
      if (p == n + 1 || format_id_at(p) != format_id_at(start)) {
        f(start, p - start, format_id_at(start));
        start = p;
      }
    }
  }

  std::u32string unicode_text() const;

  // --- stress marks typed in the source text --------------------------------
  // A stress mark the reader found after a vowel is not a character: it is a
  // flag on the vowel it followed. The flag travels with its character through
  // every edit (an edit that writes as many characters as it replaces keeps
  // the flags cell by cell, and so does an edit that leaves a character as it
  // was), and goes with it when the character is deleted.
  bool stress_mark_at(int pos) const { return (cell(pos - 1).mark & 1u) != 0; }
  void set_stress_mark(int pos, bool on) { cell(pos - 1).mark = (cell(pos - 1).mark & ~1u) | (on ? 1u : 0u); }
  bool has_stress_marks() const;

  // --- superscript letters under a titla -------------------------------------
  // A titled letter may hold a superscript letter (гдⷭ҇и: the ⷭ over д), which
  // the 8-bit page cannot say: it is kept beside the character as its stress
  // flag is, travels with it through edits the same way, and is written by
  // every Unicode output (with the pokrytie in place of the titla); the
  // Irmologion faces draw the plain titla. 0 for none.
  char32_t superscript_at(int pos) const;
  // `letter` must be a superscript letter (is_superscript_letter) or 0;
  // any other character is taken as 0.
  void set_superscript(int pos, char32_t letter);
  static bool is_superscript_letter(char32_t c);

  // What reading the source dropped or turned into a stress mark.
  struct ReadCounts {
    int stress_marks = 0;            // U+0301 / U+0300 after a vowel, ѐ ѝ: flags on their vowel
    int yo = 0;                      // ё Ё read as е Е with a stress mark
    int stray_marks = 0;             // U+0301 / U+0300 after a Cyrillic letter that is no vowel: dropped
    int soft_hyphens = 0;            // U+00AD, dropped
    int zero_width_spaces = 0;       // U+200B, dropped
    int zero_width_non_joiners = 0;  // U+200C, dropped
    int zero_width_joiners = 0;      // U+200D, dropped
    int byte_order_marks = 0;        // U+FEFF inside the text, dropped
    int dropped() const {
      return stray_marks + soft_hyphens + zero_width_spaces + zero_width_non_joiners + zero_width_joiners +
             byte_order_marks;
    }
    friend bool operator==(const ReadCounts&, const ReadCounts&) = default;
  };
  const ReadCounts& read_counts() const { return read_counts_; }
  ReadCounts& read_counts() { return read_counts_; }

  // --- what the stages noted about the words they wrote (review/notes.h) ---
  // Kept in order of their start. A note moves with its word when an edit
  // before it changes the text's length, grows or shrinks with an edit inside
  // the word, and goes when an edit runs across the word's edge. clear() and
  // a reader starting a new text drop them all.
  void add_note(const review::Note& note);
  // The same for many notes at once.
  void add_notes(const std::vector<review::Note>& notes) {
    for (const review::Note& n : notes) add_note(n);
  }
  std::span<const review::Note> notes() const {
    settle_notes();
    return {notes_.data(), notes_.size()};
  }
  // Drops the notes `stage` made (before it runs again).
  void drop_notes(StageId stage);
  // Drops the notes for which `gone` is true: one maker's within a stage (the
  // guess notes its words within the context stage, review/notes.h).
  void drop_notes_if(const std::function<bool(const review::Note&)>& gone);
  void clear_notes() {
    notes_.clear();
    sorted_notes_ = 0;
    longest_note_ = 0;
  }

 private:
  // 24 bits hold every code point, so the flag costs no memory.
  struct Cell {
    char32_t ch : 24;
    char32_t mark : 8;
    FormatId format;
  };
  static std::uint8_t cp1251_byte(char32_t ch);
  std::size_t gap_size() const { return gap_end_ - gap_begin_; }
  const Cell& cell(int index0) const {
    const auto i = static_cast<std::size_t>(index0);
    return buf_[i < gap_begin_ ? i : i + gap_size()];
  }
  Cell& cell(int index0) {
    const auto i = static_cast<std::size_t>(index0);
    return buf_[i < gap_begin_ ? i : i + gap_size()];
  }
  void move_gap(std::size_t index0);
  enum class Growth { Amortized, Exact };
  void ensure_gap(std::size_t needed, Growth growth = Growth::Amortized);
  // Replaces [index0, index0 + count) by cells of `bytes` in `format`.
  void splice(std::size_t index0, std::size_t count, std::string_view bytes, FormatId format);
  FormatId format_for_insert(std::size_t index0) const;

  // Grown by realloc(): growing a large text never holds two copies of it.
  PodBuffer<Cell> buf_;
  std::size_t gap_begin_ = 0, gap_end_ = 0;
  FormatTable formats_;
  FormatId typing_format_ = 0;
  int sel_start_ = 0, sel_len_ = 0;
  ReadCounts read_counts_;
  // A stage that runs after another has noted the whole text adds its notes
  // among the earlier ones: they are appended, and merged into their places
  // (sorted_notes_ is the length of the sorted part) only when the notes are
  // read or an edit must move them, so that a stage's notes cost a sort of
  // its own and one merge instead of an insertion each into the middle.
  mutable PodBuffer<review::Note> notes_;
  mutable std::size_t sorted_notes_ = 0;
  void settle_notes() const;
  int longest_note_ = 0;
  void shift_notes(std::size_t index0, std::size_t count, std::size_t added);
};

}  // namespace rubrikon
