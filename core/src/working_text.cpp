#include "rubrikon/working_text.h"

#include <array>
#include <iterator>

#include <algorithm>
#include <cstring>

#include "rubrikon/cp1251.h"

namespace rubrikon {

WorkingText::WorkingText() { typing_format_ = formats_.intern(CharFormat{}); }

std::uint8_t WorkingText::cp1251_byte(char32_t ch) { return cp1251::byte_for(ch); }

std::string WorkingText::text() const {
  std::string out;
  out.resize(static_cast<std::size_t>(length()));
  for (int i = 0; i < length(); ++i) out[i] = static_cast<char>(cp1251_byte(cell(i).ch));
  return out;
}

std::u32string WorkingText::unicode_text() const {
  std::u32string out;
  out.resize(static_cast<std::size_t>(length()));
  for (int i = 0; i < length(); ++i) out[i] = cell(i).ch;
  return out;
}

void WorkingText::select(int start0, int len) {
  const int n = length();
  sel_start_ = std::clamp(start0, 0, n);
  sel_len_ = std::clamp(len, 0, n - sel_start_);
}

void WorkingText::select_all() { select(0, length()); }

std::string WorkingText::selected_text() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(sel_len_));
  for (int i = sel_start_; i < sel_start_ + sel_len_; ++i) out.push_back(static_cast<char>(cp1251_byte(cell(i).ch)));
  return out;
}

FormatId WorkingText::format_for_insert(std::size_t index0) const {
  if (index0 < static_cast<std::size_t>(length())) return cell(static_cast<int>(index0)).format;
  if (index0 > 0) return cell(static_cast<int>(index0) - 1).format;
  return typing_format_;
}

void WorkingText::replace_selection(std::string_view bytes) {
  const auto start = static_cast<std::size_t>(sel_start_);
  FormatId f;
  if (sel_len_ > 0) {
    f = cell(sel_start_).format;
  } else if (start > 0) {
    f = cell(sel_start_ - 1).format;  // typing continues the character before the caret
  } else {
    f = length() > 0 ? cell(0).format : typing_format_;
  }
  splice(start, static_cast<std::size_t>(sel_len_), bytes, f);
  sel_start_ += static_cast<int>(bytes.size());
  sel_len_ = 0;
}

std::string WorkingText::selection_face() const {
  if (sel_len_ > 0) return face_at(sel_start_ + 1);
  return formats_.get(format_for_insert(static_cast<std::size_t>(sel_start_))).face;
}

void WorkingText::set_selection_face(const std::string& face) {
  if (sel_len_ == 0) {
    if (length() == 0) set_typing_face(face);
    return;
  }
  set_face(sel_start_ + 1, sel_len_, face);
}

void WorkingText::set_typing_face(const std::string& face) {
  typing_format_ = formats_.with_face(typing_format_, face);
}

namespace {

// The superscript letters a cell can hold, numbered from 1 in the bits above
// its stress flag.
constexpr char32_t kSuperscripts[] = {
    0x2DE0, 0x2DE1, 0x2DE2, 0x2DE3, 0x2DE4, 0x2DE5, 0x2DE6, 0x2DE7, 0x2DE8, 0x2DE9, 0x2DEA, 0x2DEB, 0x2DEC, 0x2DED,
    0x2DEE, 0x2DEF, 0x2DF0, 0x2DF1, 0x2DF2, 0x2DF3, 0x2DF4, 0x2DF5, 0x2DF6, 0x2DF7, 0x2DF8, 0x2DF9, 0x2DFA, 0x2DFB,
    0x2DFC, 0x2DFD, 0x2DFE, 0x2DFF, 0xA674, 0xA675, 0xA676, 0xA677, 0xA678, 0xA679, 0xA67A, 0xA67B, 0xA69E, 0xA69F,
};
static_assert(std::size(kSuperscripts) < 128, "seven bits number them");

unsigned superscript_index(char32_t c) {
  for (unsigned i = 0; i < std::size(kSuperscripts); ++i)
    if (kSuperscripts[i] == c) return i + 1;
  return 0;
}

}  // namespace

bool WorkingText::is_superscript_letter(char32_t c) { return superscript_index(c) != 0; }

char32_t WorkingText::superscript_at(int pos) const {
  const unsigned i = cell(pos - 1).mark >> 1;
  return i == 0 || i > std::size(kSuperscripts) ? 0 : kSuperscripts[i - 1];
}

void WorkingText::set_superscript(int pos, char32_t letter) {
  Cell& c = cell(pos - 1);
  c.mark = (c.mark & 1u) | (superscript_index(letter) << 1);
}

bool WorkingText::has_stress_marks() const {
  for (int i = 0; i < length(); ++i)
    if (cell(i).mark & 1u) return true;
  return false;
}

void WorkingText::clear() {
  read_counts_ = {};
  notes_.clear();
  sorted_notes_ = 0;
  longest_note_ = 0;
  buf_.clear();
  gap_begin_ = gap_end_ = 0;
  sel_start_ = sel_len_ = 0;
}

void WorkingText::set_face(int pos, int count, const std::string& face) {
  // Runs of one format are common, so remember the last mapping.
  FormatId from = 0, to = 0;
  bool have = false;
  for (int i = pos - 1; i < pos - 1 + count; ++i) {
    Cell& c = cell(i);
    if (!have || c.format != from) {
      from = c.format;
      to = formats_.with_face(from, face);
      have = true;
    }
    c.format = to;
  }
}

void WorkingText::replace(int pos, int count, std::string_view bytes) {
  const auto index0 = static_cast<std::size_t>(pos - 1);
  const FormatId f = count > 0 ? cell(pos - 1).format : index0 > 0 ? cell(pos - 2).format : format_for_insert(0);
  splice(index0, static_cast<std::size_t>(count), bytes, f);
}

void WorkingText::append(char32_t ch, FormatId format) {
  move_gap(static_cast<std::size_t>(length()));
  ensure_gap(1);
  buf_[gap_begin_++] = Cell{ch, 0, format};
}

void WorkingText::append_bytes(std::string_view bytes, FormatId format) {
  move_gap(static_cast<std::size_t>(length()));
  ensure_gap(bytes.size());
  for (char c : bytes) buf_[gap_begin_++] = Cell{cp1251::to_unicode(static_cast<std::uint8_t>(c)), 0, format};
}

void WorkingText::move_gap(std::size_t index0) {
  if (index0 < gap_begin_) {
    const std::size_t n = gap_begin_ - index0;
    std::memmove(&buf_[gap_end_ - n], &buf_[index0], n * sizeof(Cell));
    gap_begin_ -= n;
    gap_end_ -= n;
  } else if (index0 > gap_begin_) {
    const std::size_t n = index0 - gap_begin_;
    std::memmove(&buf_[gap_begin_], &buf_[gap_end_], n * sizeof(Cell));
    gap_begin_ += n;
    gap_end_ += n;
  }
}

void WorkingText::reserve(std::size_t chars) {
  const std::size_t n = static_cast<std::size_t>(length());
  if (chars > n) ensure_gap(chars - n, Growth::Exact);
}

// The buffer grows by an eighth: a text of 100 MB characters would take
// twice its 800 MB for a gap of one insertion if it doubled. An eighth keeps
// the cost of growing linear in the characters added all the same.
void WorkingText::ensure_gap(std::size_t needed, Growth growth) {
  if (gap_size() >= needed) return;
  const std::size_t tail = buf_.size() - gap_end_;
  const std::size_t least = buf_.size() - gap_size() + needed;
  const std::size_t new_size = growth == Growth::Exact ? least : std::max(buf_.size() + buf_.size() / 8, least + 64);
  buf_.reserve(new_size);
  buf_.resize_uninitialized(new_size);  // the gap's cells are never read
  const std::size_t new_gap_end = new_size - tail;
  if (tail) std::memmove(&buf_[new_gap_end], &buf_[gap_end_], tail * sizeof(Cell));
  gap_end_ = new_gap_end;
}

void WorkingText::splice(std::size_t index0, std::size_t count, std::string_view bytes, FormatId format) {
  // Stress marks of the replaced cells that keep their place: all of them
  // when as many characters come as go, else those whose character stays.
  const std::size_t kept = std::min(count, bytes.size());
  // The superscript letters travel the same way, in the same byte.
  std::array<std::uint8_t, 64> marks{};  // a byte per kept cell; edits here are a word or less
  for (std::size_t k = 0; k < kept && k < 64; ++k) {
    const Cell& old = cell(static_cast<int>(index0 + k));
    if (old.mark && (count == bytes.size() || old.ch == cp1251::to_unicode(static_cast<std::uint8_t>(bytes[k]))))
      marks[k] = static_cast<std::uint8_t>(old.mark);
  }
  move_gap(index0);
  gap_end_ += count;  // the replaced cells fall into the gap
  ensure_gap(bytes.size());
  for (std::size_t k = 0; k < bytes.size(); ++k)
    buf_[gap_begin_++] =
        Cell{cp1251::to_unicode(static_cast<std::uint8_t>(bytes[k])), k < 64 ? char32_t{marks[k]} : 0u, format};
  if (!notes_.empty()) shift_notes(index0, count, bytes.size());
  const int n = length();
  if (sel_start_ > n) sel_start_ = n;
  if (sel_start_ + sel_len_ > n) sel_len_ = n - sel_start_;
}

void WorkingText::add_note(const review::Note& note) {
  // The stages walk forward: a note almost always goes at the end.
  if (sorted_notes_ == notes_.size() && (notes_.empty() || notes_.back().start <= note.start)) ++sorted_notes_;
  notes_.push_back(note);
  longest_note_ = std::max(longest_note_, note.length);
}

void WorkingText::settle_notes() const {
  if (sorted_notes_ == notes_.size()) return;
  // Stable, so that notes of one word keep the order they were added in, the
  // older before the newer.
  const auto by_start = [](const review::Note& a, const review::Note& b) { return a.start < b.start; };
  const auto tail = notes_.begin() + static_cast<std::ptrdiff_t>(sorted_notes_);
  // A stage walks forward: its notes mostly come in order already.
  if (!std::is_sorted(tail, notes_.end(), by_start)) std::stable_sort(tail, notes_.end(), by_start);
  std::inplace_merge(notes_.begin(), tail, notes_.end(), by_start);
  sorted_notes_ = notes_.size();
}

void WorkingText::drop_notes(StageId stage) {
  drop_notes_if([stage](const review::Note& n) { return n.stage == stage; });
}

void WorkingText::drop_notes_if(const std::function<bool(const review::Note&)>& gone) {
  settle_notes();
  notes_.truncate(static_cast<std::size_t>(std::remove_if(notes_.begin(), notes_.end(), gone) - notes_.begin()));
  sorted_notes_ = notes_.size();
}

void WorkingText::shift_notes(std::size_t index0, std::size_t count, std::size_t added) {
  if (count == added) return;  // one for one: every note keeps its place
  settle_notes();
  const int delta = static_cast<int>(added) - static_cast<int>(count);
  const int first = static_cast<int>(index0) + 1, last = first + static_cast<int>(count);  // [first, last) replaced
  // The notes from the first that may reach the edit on: those starting
  // within the longest note's length before it.
  std::size_t k = static_cast<std::size_t>(std::lower_bound(notes_.begin(), notes_.end(), first - longest_note_,
                                                            [](const review::Note& n, int s) { return n.start < s; }) -
                                           notes_.begin());
  bool gone = false;
  for (; k < notes_.size(); ++k) {
    review::Note& n = notes_[k];
    const int end = n.start + n.length;
    if (n.start >= last) {
      n.start += delta;  // after the edit (text inserted just before a word moves it)
    } else if (end <= first) {
      // before the edit (text inserted just after a word leaves it)
    } else if (n.start <= first && end >= last) {
      n.length += delta;  // inside the word
      gone |= n.length <= 0;
    } else {
      n.length = 0;  // across the word's edge
      gone = true;
    }
  }
  if (gone)
    notes_.truncate(static_cast<std::size_t>(
        std::remove_if(notes_.begin(), notes_.end(), [](const review::Note& n) { return n.length <= 0; }) -
        notes_.begin()));
  sorted_notes_ = notes_.size();
}

}  // namespace rubrikon
