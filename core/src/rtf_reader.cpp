// Our own RTF reader for what Word, WordPad and LibreOffice write.
//
// One forward scan over the bytes, no recursion: a stack of group states
// ('{' pushes a copy, '}' pops it) carries the character formatting and the
// destination the text goes to. Control words are dispatched through one
// keyword table. Text is decoded at once to Unicode (\'hh through the code page
// of the current font's \fcharset, \uN directly) and appended to the working
// text, which maps it to page-1251 bytes and keeps what the page lacks.
//
// A document that is cut short or whose braces do not balance is refused with
// the place of the fault rather than read as far as it goes: a silently
// shortened text would be converted and saved over the good one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rtf_codepage.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/utf8.h"

namespace rubrikon {
namespace {

constexpr const char* kInvalidDocument = "Invalid rich-text document";

// Real documents nest a few dozen groups; the bound keeps a hostile file of
// nothing but '{' from eating memory.
constexpr std::size_t kMaxDepth = 10000;

// RTF's own default size, 12 points.
constexpr int kDefaultHalfPoints = 24;

// A group's font before any \f: the document's \deff font.
constexpr int kDefaultFont = -1;

enum class Destination : std::uint8_t { Text, FontTable, ColorTable, Skip };

struct GroupState {
  Destination destination = Destination::Text;
  int font = kDefaultFont;
  int half_points = kDefaultHalfPoints;
  bool bold = false, italic = false, underline = false;
  int color = 0;
  int fallback_count = 1;  // \ucN: characters after \uN that stand in for it
  std::size_t opened_at = 0;
};

struct Font {
  std::string name;        // UTF-8, as the table gives it
  int code_page = 0;       // 0: the document's page
  int unread_charset = 0;  // a \fcharset of two-byte characters, which no page here reads
};

// The \fcharset values of the East Asian two-byte encodings, with their names.
const char* two_byte_charset(int charset) {
  switch (charset) {
    case 128:
      return "Shift-JIS";
    case 129:
      return "Hangul";
    case 130:
      return "Johab";
    case 134:
      return "GB2312";
    case 136:
      return "Big5";
    default:
      return nullptr;
  }
}

// Everything of a group state that decides a character's format, packed so
// that the common case (same format as the previous character) is two compares.
struct FormatKey {
  std::uint64_t font_and_size, color_and_style;
  friend bool operator==(const FormatKey&, const FormatKey&) = default;
};
struct FormatKeyHash {
  std::size_t operator()(const FormatKey& k) const {
    return std::hash<std::uint64_t>{}(k.font_and_size * 0x9E3779B97F4A7C15ULL ^ k.color_and_style);
  }
};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::string trim(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

class Reader;
using Handler = void (*)(Reader&, int param, bool has_param);
const std::unordered_map<std::string_view, Handler>& keywords();

class Reader {
 public:
  Reader(std::string_view data, const std::string& name) : data_(data), name_(name) {}

  WorkingText read() {
    std::size_t i = 0;
    while (i < data_.size() && is_blank(data_[i])) ++i;
    if (data_.substr(i).substr(0, 5) != "{\\rtf") throw error_at(i, "the data does not begin with {\\rtf");
    pos_ = i;
    const std::size_t n = data_.size();
    while (pos_ < n) {
      switch (data_[pos_]) {
        case '{':
          open_group();
          ++pos_;
          break;
        case '}':
          close_group();
          ++pos_;
          if (stack_.empty()) {
            check_tail();
            return std::move(text_);
          }
          break;
        case '\\':
          control();
          break;
        case '\r':
        case '\n':
          ++pos_;  // raw line ends only wrap the RTF source
          break;
        default:
          literal(static_cast<std::uint8_t>(data_[pos_]));
          ++pos_;
      }
    }
    const GroupState& innermost = stack_.back();
    throw error_at(innermost.opened_at, "the document ends at " + where(n) +
                                            " inside a group: " + std::to_string(stack_.size()) +
                                            (stack_.size() == 1 ? " group is" : " groups are") +
                                            " not closed; the innermost opens at " + where(innermost.opened_at));
  }

  // --- used by the keyword handlers --------------------------------------
  GroupState& state() { return stack_.back(); }
  Destination destination() const { return stack_.back().destination; }

  // A character of the current destination.
  void put(char32_t ch) {
    if (pending_high_) {
      const char32_t high = pending_high_;
      pending_high_ = 0;
      if (is_low_surrogate(ch)) {
        ch = 0x10000 + ((high - 0xD800) << 10) + (ch - 0xDC00);
      } else {
        put(0xFFFD);
      }
    } else if (is_low_surrogate(ch)) {
      ch = 0xFFFD;
    }
    if (ch == 0) return;
    switch (destination()) {
      case Destination::Text:
        text_.append(ch, current_format());
        break;
      case Destination::FontTable:
        if (font_open_ && ch >= 0x20) utf8::append(font_name_, ch);  // no breaks or tabs in a name
        break;
      default:
        break;
    }
  }
  void line_end() {
    put(U'\r');
    put(U'\n');
  }

  // \uN: N is a signed 16-bit number in most writers, a code point in some.
  void unicode(int param) {
    long value = param;
    if (value < 0) value += 65536;
    // \u0 and a number no character has (below -32768, beyond U+10FFFF)
    // stand for a character that cannot be read: U+FFFD shows where it was.
    if (value <= 0 || value > 0x10FFFF) {
      flush_surrogate();
      put(U'\uFFFD');
    } else {
      const auto ch = static_cast<char32_t>(value);
      if (is_high_surrogate(ch)) {
        flush_surrogate();
        pending_high_ = ch;
      } else if (ch == U'\r' || ch == U'\n') {
        flush_surrogate();  // dropped as for \'hh: the line ends are \par and \line
      } else {
        put(ch);
      }
    }
    fallback_left_ = state().fallback_count;
  }

  void begin_font(int number) {
    end_font();
    font_open_ = true;
    font_number_ = number;
    font_name_.clear();
    font_page_ = 0;
    font_charset_ = 0;
    font_depth_ = stack_.size();
  }
  void set_font_charset(int charset) {
    if (!font_open_) return;
    if (two_byte_charset(charset))
      font_charset_ = charset;
    else
      set_font_page(rtf::code_page_for_charset(charset));
  }
  void set_font_page(int page) {
    if (font_open_ && page != 0 && rtf::code_page(page)) font_page_ = page;
  }
  void end_font() {
    if (!font_open_) return;
    font_open_ = false;
    fonts_[font_number_] = Font{trim(std::move(font_name_)), font_page_, font_page_ ? 0 : font_charset_};
    ++tables_version_;
  }

  void begin_color_table() {
    state().destination = Destination::ColorTable;
    colors_.clear();
    color_open_ = false;
    color_depth_ = stack_.size();
    ++tables_version_;
  }
  void set_color_component(std::uint8_t Rgb::*component, int value) {
    if (destination() != Destination::ColorTable) return;
    color_.*component = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    color_open_ = true;
  }
  void end_color() {
    colors_.push_back(color_open_ ? std::optional<Rgb>(color_) : std::nullopt);
    color_ = Rgb{};
    color_open_ = false;
    ++tables_version_;
  }

  // A page this reader cannot map is only an error once a byte is to be
  // read through it: a document that writes every letter as \uN reads well.
  void set_document_page(int page) {
    if (rtf::code_page(page)) {
      document_page_ = page;
      unknown_page_ = 0;
    } else {
      unknown_page_ = page;
    }
  }
  void set_default_font(int number) {
    default_font_ = number;
    ++tables_version_;
  }

 private:
  static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

  void open_group() {
    if (stack_.size() >= kMaxDepth)
      throw error_at(pos_, "groups are nested more than " + std::to_string(kMaxDepth) + " deep at " + where(pos_));
    stack_.push_back(stack_.empty() ? GroupState{} : stack_.back());
    stack_.back().opened_at = pos_;
    fallback_left_ = 0;
  }

  void close_group() {
    // A high surrogate whose partner never came is kept as U+FFFD in the
    // destination it was written to.
    flush_surrogate();
    const std::size_t depth = stack_.size();
    if (font_open_ && depth == font_depth_) end_font();
    if (destination() == Destination::ColorTable && depth == color_depth_ && color_open_) end_color();
    stack_.pop_back();
    fallback_left_ = 0;
  }

  // After the outermost group only blanks (and the NULs some writers pad with)
  // may follow; anything else means a brace closed the document too early.
  void check_tail() {
    const std::size_t closed_at = pos_ - 1;
    std::size_t i = pos_;
    while (i < data_.size() && is_blank(data_[i])) ++i;
    if (i == data_.size()) return;
    if (data_[i] == '}') throw error_at(i, "'}' at " + where(i) + " closes no group");
    throw error_at(i, "the outermost group closes at " + where(closed_at) + " but more follows at " + where(i));
  }

  // Consumes one of the characters that stand in for the last \uN.
  bool eat_fallback() {
    if (fallback_left_ == 0) return false;
    --fallback_left_;
    return true;
  }

  void literal(std::uint8_t byte) {
    if (eat_fallback()) return;
    switch (destination()) {
      case Destination::Text:
        if (byte == '\t') {
          put(U'\t');
        } else if (byte >= 0x20) {
          put(decode(byte));
        }
        break;
      case Destination::FontTable:
        if (byte == ';') {
          end_font();
        } else if (byte >= 0x20) {
          put(decode(byte));
        }
        break;
      case Destination::ColorTable:
        if (byte == ';') end_color();
        break;
      case Destination::Skip:
        break;
    }
  }

  void control() {
    const std::size_t n = data_.size();
    if (pos_ + 1 >= n) {
      ++pos_;  // a lone backslash at the very end; the open group is reported
      return;
    }
    const char c = data_[pos_ + 1];
    if (is_letter(c)) {
      control_word();
    } else if (c == '\'') {
      hex_escape();
    } else {
      pos_ += 2;
      if (eat_fallback() || destination() == Destination::Skip) return;
      dispatch(data_.substr(pos_ - 1, 1), 0, false);
    }
  }

  void control_word() {
    const std::size_t n = data_.size();
    std::size_t j = pos_ + 1;
    while (j < n && is_letter(data_[j])) ++j;
    const std::string_view name = data_.substr(pos_ + 1, j - pos_ - 1);
    bool negative = false, has_param = false;
    long long param = 0;
    if (j + 1 < n && data_[j] == '-' && is_digit(data_[j + 1])) {
      negative = true;
      ++j;
    }
    while (j < n && is_digit(data_[j])) {
      has_param = true;
      if (param < 100000000000LL) param = param * 10 + (data_[j] - '0');
      ++j;
    }
    if (negative) param = -param;
    if (param > INT32_MAX) param = INT32_MAX;
    if (param < INT32_MIN) param = INT32_MIN;
    if (j < n && data_[j] == ' ') ++j;  // the delimiter belongs to the word
    const std::size_t word_at = pos_;
    pos_ = j;

    // Binary data is skipped whatever the destination, or its bytes would be
    // taken for braces and text.
    if (name == "bin") {
      if (has_param && param > 0) {
        if (static_cast<unsigned long long>(param) > n - pos_)
          throw error_at(word_at, "the binary data at " + where(word_at) + " runs past the end of the document");
        pos_ += static_cast<std::size_t>(param);
      }
      eat_fallback();
      return;
    }
    if (eat_fallback() || destination() == Destination::Skip) return;
    dispatch(name, static_cast<int>(param), has_param);
  }

  void hex_escape() {
    pos_ += 2;
    if (pos_ + 2 > data_.size()) return;
    const int hi = hex_value(data_[pos_]), lo = hex_value(data_[pos_ + 1]);
    if (hi < 0 || lo < 0) return;  // not an escape after all; its bytes are read as they come
    pos_ += 2;
    if (eat_fallback()) return;
    const auto byte = static_cast<std::uint8_t>(hi * 16 + lo);
    // A CR or LF of its own would break the model's CR LF pairs; the line
    // ends of a document are its \par and \line.
    if (byte == '\r' || byte == '\n') return;
    if (destination() == Destination::Text || destination() == Destination::FontTable) put(decode(byte));
  }

  void dispatch(std::string_view name, int param, bool has_param) {
    const auto& table = keywords();
    if (auto it = table.find(name); it != table.end()) it->second(*this, param, has_param);
  }

  // --- decoding and formats --------------------------------------------------
  char32_t decode(std::uint8_t byte) {
    if (byte < 0x80) return byte;
    const rtf::CodePage* page = current_page();
    const bool from_document =
        destination() == Destination::FontTable ? !(font_open_ && font_page_) : page_from_document_;
    // A two-byte encoding read byte by byte would give other letters.
    if (destination() == Destination::Text && page_charset_ != 0)
      throw error_at(pos_, std::string("the text is in ") + two_byte_charset(page_charset_) + " (\\fcharset" +
                               std::to_string(page_charset_) + "), which this program cannot read, at " + where(pos_) +
                               "; save it as Unicode RTF or in code page 1251");
    if (from_document && unknown_page_ != 0)
      throw error_at(pos_, "the document is in code page " + std::to_string(unknown_page_) + " (\\ansicpg" +
                               std::to_string(unknown_page_) + "), which this program cannot read, at " + where(pos_) +
                               "; save it as Unicode RTF or in code page 1251");
    return (*page)[byte];
  }

  const rtf::CodePage* current_page() {
    if (destination() == Destination::FontTable)
      return rtf::code_page(font_open_ && font_page_ ? font_page_ : document_page_);
    const int font = state().font;
    if (font != page_font_ || tables_version_ != page_version_) {
      const Font* f = find_font(font);
      page_ = rtf::code_page(f && f->code_page ? f->code_page : document_page_);
      page_from_document_ = !(f && f->code_page);
      page_charset_ = f ? f->unread_charset : 0;
      page_font_ = font;
      page_version_ = tables_version_;
    }
    return page_;
  }

  // A font number the table lacks falls back to the default font, as Word does.
  const Font* find_font(int number) const {
    if (number != kDefaultFont)
      if (auto it = fonts_.find(number); it != fonts_.end()) return &it->second;
    if (auto it = fonts_.find(default_font_); it != fonts_.end()) return &it->second;
    return nullptr;
  }

  FormatId current_format() {
    const GroupState& s = state();
    const FormatKey key{
        (std::uint64_t{static_cast<std::uint32_t>(s.font)} << 32) | static_cast<std::uint32_t>(s.half_points),
        (std::uint64_t{static_cast<std::uint32_t>(s.color)} << 3) | (s.bold ? 1u : 0u) | (s.italic ? 2u : 0u) |
            (s.underline ? 4u : 0u)};
    if (key == last_key_ && tables_version_ == format_version_) return last_format_;
    if (tables_version_ != format_version_) {
      formats_.clear();
      format_version_ = tables_version_;
    }
    auto [it, inserted] = formats_.try_emplace(key, 0);
    if (inserted) {
      CharFormat f;
      if (const Font* font = find_font(s.font)) f.face = font->name;
      f.half_points = s.half_points;
      f.bold = s.bold;
      f.italic = s.italic;
      f.underline = s.underline;
      if (s.color >= 0 && static_cast<std::size_t>(s.color) < colors_.size()) f.color = colors_[s.color];
      it->second = text_.formats().intern(f);
    }
    last_key_ = key;
    last_format_ = it->second;
    return last_format_;
  }

  void flush_surrogate() {
    if (!pending_high_) return;
    pending_high_ = 0;
    put(0xFFFD);
  }

  // --- errors --------------------------------------------------------------
  struct LineColumn {
    int line, column;
  };
  LineColumn line_column(std::size_t offset) const {
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset && i < data_.size(); ++i) {
      if (data_[i] == '\n' || (data_[i] == '\r' && (i + 1 >= data_.size() || data_[i + 1] != '\n'))) {
        ++line;
        line_start = i + 1;
      }
    }
    return {line, static_cast<int>(offset - line_start) + 1};
  }
  std::string where(std::size_t offset) const {
    const LineColumn lc = line_column(offset);
    return "line " + std::to_string(lc.line) + ", column " + std::to_string(lc.column) + " (byte " +
           std::to_string(offset) + ")";
  }
  Error error_at(std::size_t offset, const std::string& what) const {
    return Error(kInvalidDocument, name_, line_column(offset).line, what);
  }

  std::string_view data_;
  const std::string& name_;
  std::size_t pos_ = 0;
  std::vector<GroupState> stack_;
  WorkingText text_;

  int document_page_ = 1252;        // \ansi without \ansicpg
  int unknown_page_ = 0;            // an \ansicpg that names no page we have
  bool page_from_document_ = true;  // page_ is the document's page, not a font's
  int default_font_ = 0;
  std::unordered_map<int, Font> fonts_;
  std::vector<std::optional<Rgb>> colors_;
  // Bumped whenever the font or colour table changes, so that cached formats
  // and pages made from the old tables are dropped.
  unsigned tables_version_ = 0;

  bool font_open_ = false;
  int font_number_ = 0, font_page_ = 0, font_charset_ = 0;
  int page_charset_ = 0;  // the current font's unread_charset
  std::size_t font_depth_ = 0;
  std::string font_name_;

  bool color_open_ = false;
  Rgb color_;
  std::size_t color_depth_ = 0;

  int fallback_left_ = 0;
  char32_t pending_high_ = 0;

  const rtf::CodePage* page_ = nullptr;
  int page_font_ = kDefaultFont - 1;
  unsigned page_version_ = ~0u;

  std::unordered_map<FormatKey, FormatId, FormatKeyHash> formats_;
  FormatKey last_key_{~0ull, ~0ull};
  FormatId last_format_ = 0;
  unsigned format_version_ = ~0u;
};

// --- the keyword table ----------------------------------------------------

template <char32_t Ch>
void character(Reader& r, int, bool) {
  r.put(Ch);
}
void line_end(Reader& r, int, bool) { r.line_end(); }
void skip_destination(Reader& r, int, bool) { r.state().destination = Destination::Skip; }
bool on(int param, bool has_param) { return !has_param || param != 0; }

// The destinations whose text is not document text: tables we do not use,
// pictures and objects, headers, footers and notes, field instructions (the
// field's result, \fldrslt, is ordinary text and stays).
constexpr std::string_view kSkippedDestinations[] = {
    "aftncn",     "aftnsep",      "aftnsepc",
    "annotation", "atnauthor",    "atndate",
    "atnicn",     "atnid",        "atnref",
    "atrfend",    "atrfstart",    "bkmkend",
    "bkmkstart",  "blipuid",      "colorschememapping",
    "datastore",  "do",           "docvar",
    "falt",       "fldinst",      "fname",
    "fontemb",    "fontfile",     "footer",
    "footerf",    "footerl",      "footerr",
    "footnote",   "ftncn",        "ftnsep",
    "ftnsepc",    "generator",    "header",
    "headerf",    "headerl",      "headerr",
    "info",       "latentstyles", "listoverridetable",
    "listtable",  "mmathPr",      "nonshppict",
    "object",     "panose",       "pgdsctbl",
    "pict",       "pn",           "pntxta",
    "pntxtb",     "private",      "revtbl",
    "rsidtbl",    "rxe",          "shp",
    "shpinst",    "shprslt",      "stylesheet",
    "tc",         "template",     "themedata",
    "txe",        "userprops",    "xe",
    "xmlnstbl",   "filetbl",
};

constexpr std::string_view kUnderlineStyles[] = {
    "uld",   "uldash",   "uldashd",   "uldashdd",   "uldb",      "ulhwave",    "ulldash", "ulth",
    "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave",
};

std::unordered_map<std::string_view, Handler> build_keywords() {
  std::unordered_map<std::string_view, Handler> t = {
      // document and tables
      {"ansicpg", [](Reader& r, int p, bool) { r.set_document_page(p); }},
      {"deff", [](Reader& r, int p, bool) { r.set_default_font(p); }},
      {"fonttbl", [](Reader& r, int, bool) { r.state().destination = Destination::FontTable; }},
      {"colortbl", [](Reader& r, int, bool) { r.begin_color_table(); }},
      {"fcharset",
       [](Reader& r, int p, bool) {
         if (r.destination() == Destination::FontTable) r.set_font_charset(p);
       }},
      {"cpg",
       [](Reader& r, int p, bool) {
         if (r.destination() == Destination::FontTable) r.set_font_page(p);
       }},
      {"red", [](Reader& r, int p, bool) { r.set_color_component(&Rgb::r, p); }},
      {"green", [](Reader& r, int p, bool) { r.set_color_component(&Rgb::g, p); }},
      {"blue", [](Reader& r, int p, bool) { r.set_color_component(&Rgb::b, p); }},
      // character formatting
      {"f",
       [](Reader& r, int p, bool) {
         if (r.destination() == Destination::FontTable) {
           r.begin_font(p);
         } else {
           r.state().font = p;
         }
       }},
      // A size of zero or less is no size: such text takes the default, as
      // it does where no \fs is given.
      {"fs", [](Reader& r, int p, bool has) { r.state().half_points = has && p > 0 ? p : kDefaultHalfPoints; }},
      {"b", [](Reader& r, int p, bool has) { r.state().bold = on(p, has); }},
      {"i", [](Reader& r, int p, bool has) { r.state().italic = on(p, has); }},
      {"ul", [](Reader& r, int p, bool has) { r.state().underline = on(p, has); }},
      {"ulnone", [](Reader& r, int, bool) { r.state().underline = false; }},
      {"cf", [](Reader& r, int p, bool) { r.state().color = p; }},
      {"plain",
       [](Reader& r, int, bool) {
         GroupState& s = r.state();
         s.font = kDefaultFont;
         s.half_points = kDefaultHalfPoints;
         s.bold = s.italic = s.underline = false;
         s.color = 0;
       }},
      // Unicode
      {"u",
       [](Reader& r, int p, bool has) {
         if (has) r.unicode(p);
       }},
      {"uc", [](Reader& r, int p, bool) { r.state().fallback_count = p < 0    ? 0
                                                                     : p > 16 ? 16
                                                                              : p; }},
      // breaks and special characters
      {"par", line_end},
      {"line", line_end},
      {"sect", line_end},
      {"page", line_end},
      {"row", line_end},
      {"cell", character<U'\t'>},
      {"tab", character<U'\t'>},
      {"emdash", character<U'\u2014'>},
      {"endash", character<U'\u2013'>},
      {"emspace", character<U'\u2003'>},
      {"enspace", character<U'\u2002'>},
      {"qmspace", character<U'\u2005'>},
      {"lquote", character<U'\u2018'>},
      {"rquote", character<U'\u2019'>},
      {"ldblquote", character<U'\u201C'>},
      {"rdblquote", character<U'\u201D'>},
      {"bullet", character<U'\u2022'>},
      {"zwj", character<U'\u200D'>},
      {"zwnj", character<U'\u200C'>},
      {"ltrmark", character<U'\u200E'>},
      {"rtlmark", character<U'\u200F'>},
      // control symbols
      {"~", character<U'\u00A0'>},
      {"-", character<U'\u00AD'>},
      {"_", character<U'\u2011'>},
      {"{", character<U'{'>},
      {"}", character<U'}'>},
      {"\\", character<U'\\'>},
      {"\r", line_end},
      {"\n", line_end},
      {"*", skip_destination},
  };
  for (auto name : kSkippedDestinations) t.emplace(name, skip_destination);
  for (auto name : kUnderlineStyles)
    t.emplace(name, [](Reader& r, int p, bool has) { r.state().underline = on(p, has); });
  return t;
}

const std::unordered_map<std::string_view, Handler>& keywords() {
  static const auto table = build_keywords();
  return table;
}

}  // namespace

WorkingText read_rtf(std::string_view data, const std::string& name) { return Reader(data, name).read(); }

}  // namespace rubrikon
