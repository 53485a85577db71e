// The RTF writer: RTF 1.x in code page 1251, one font-table entry per face.
//
// Every face is declared \fnil\fcharset204, so Word and LibreOffice decode the
// \'hh bytes as code page 1251 whatever the font, and a face that is not
// installed (the Irmologion family usually is not) keeps its name. Runs of one
// format are written with only the control words that differ from the run
// before, which keeps a document whose face changes every few letters small.

#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

#include "rubrikon/cp1251.h"
#include "rubrikon/document.h"
#include "rubrikon/typed_text.h"
#include "rubrikon/utf8.h"

namespace rubrikon {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_int(std::string& out, long value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void append_hex_escape(std::string& out, std::uint8_t byte) {
  const char esc[4] = {'\\', '\'', kHex[byte >> 4], kHex[byte & 0xF]};
  out.append(esc, 4);
}

// \uN takes a signed 16-bit number; characters beyond the BMP go as a
// surrogate pair. '?' is the one fallback character (\uc1).
void append_unicode_escape(std::string& out, char32_t ch) {
  auto one = [&out](unsigned unit) {
    out += "\\u";
    append_int(out, unit > 32767 ? static_cast<long>(unit) - 65536 : static_cast<long>(unit));
    out += '?';
  };
  if (ch > 0xFFFF) {
    const char32_t v = ch - 0x10000;
    one(0xD800 + (v >> 10));
    one(0xDC00 + (v & 0x3FF));
  } else {
    one(ch);
  }
}

// One character of text: ASCII as it is (RTF's three specials escaped), the
// rest of the page as \'hh, everything else as \uN.
void append_char(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    if (ch == '\\' || ch == '{' || ch == '}') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20) {
      append_hex_escape(out, static_cast<std::uint8_t>(ch));
    } else {
      out += static_cast<char>(ch);
    }
  } else if (const auto byte = cp1251::from_unicode(ch)) {
    append_hex_escape(out, *byte);
  } else {
    append_unicode_escape(out, ch);
  }
}

// A face name in the font table, where ';' would end the entry.
void append_font_name(std::string& out, const std::string& face) {
  bool valid = false;
  std::u32string chars = utf8::decode(face, &valid);
  if (!valid) {
    chars.clear();
    for (char c : face) chars.push_back(cp1251::to_unicode(static_cast<std::uint8_t>(c)));
  }
  for (char32_t ch : chars) {
    if (ch == ';') {
      append_hex_escape(out, ';');
    } else {
      append_char(out, ch);
    }
  }
}

// The fonts and colours of a text, numbered in order of first use.
struct Tables {
  std::vector<std::string> faces;
  std::vector<Rgb> colors;             // colour table entries from 1; 0 is "auto"
  std::vector<int> font_of, color_of;  // by FormatId

  explicit Tables(const WorkingText& text) : font_of(text.formats().size(), -1), color_of(text.formats().size(), 0) {
    std::unordered_map<std::string, int> face_index;
    auto add = [&](FormatId id) {
      if (font_of[id] >= 0) return;
      const CharFormat& f = text.formats().get(id);
      // A face of the family in another letter case is written, and counted
      // once, under the family's own spelling of it.
      const std::string face(canonical_face(f.face));
      auto [it, inserted] = face_index.try_emplace(face, static_cast<int>(faces.size()));
      if (inserted) faces.push_back(face);
      font_of[id] = it->second;
      if (f.color) {
        int index = 0;
        for (std::size_t i = 0; i < colors.size() && !index; ++i)
          if (colors[i] == *f.color) index = static_cast<int>(i) + 1;
        if (!index) {
          colors.push_back(*f.color);
          index = static_cast<int>(colors.size());
        }
        color_of[id] = index;
      }
    };
    text.for_each_run([&](int, int, FormatId id) { add(id); });
    // \deff0 must name a font even in an empty document.
    if (faces.empty()) faces.push_back(std::string(canonical_face(text.formats().get(text.typing_format()).face)));
  }
};

// The character formatting last written, so that a run only writes what changes.
struct Written {
  int font = -1, half_points = -1;                       // -1: not written yet, so the first run writes both
  bool bold = false, italic = false, underline = false;  // as \plain leaves them
  int color = 0;
};

void append_format(std::string& out, Written& w, const CharFormat& f, int font, int color) {
  const std::size_t before = out.size();
  if (font != w.font) {
    out += "\\f";
    append_int(out, font);
  }
  if (f.half_points != w.half_points) {
    out += "\\fs";
    append_int(out, f.half_points);
  }
  if (f.bold != w.bold) out += f.bold ? "\\b" : "\\b0";
  if (f.italic != w.italic) out += f.italic ? "\\i" : "\\i0";
  if (f.underline != w.underline) out += f.underline ? "\\ul" : "\\ulnone";
  if (color != w.color) {
    out += "\\cf";
    append_int(out, color);
  }
  if (out.size() != before) out += ' ';
  w = Written{font, f.half_points, f.bold, f.italic, f.underline, color};
}

}  // namespace

std::string write_rtf(const WorkingText& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.length()) * 4 + 1024);
  write_rtf(text, [&](std::string_view piece) { out.append(piece); });
  return out;
}

void write_rtf(const WorkingText& text, const ByteSink& sink) {
  const Tables tables(text);
  const int n = text.length();

  // Handed to the sink a megabyte at a time.
  constexpr std::size_t kPiece = 1 << 20;
  std::string out;
  out.reserve(kPiece + 4096);
  out += "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\r\n{\\fonttbl";
  for (std::size_t i = 0; i < tables.faces.size(); ++i) {
    out += "{\\f";
    append_int(out, static_cast<long>(i));
    out += "\\fnil\\fcharset204 ";
    append_font_name(out, tables.faces[i]);
    out += ";}";
  }
  out += "}\r\n";
  if (!tables.colors.empty()) {
    out += "{\\colortbl;";
    for (const Rgb& c : tables.colors) {
      out += "\\red";
      append_int(out, c.r);
      out += "\\green";
      append_int(out, c.g);
      out += "\\blue";
      append_int(out, c.b);
      out += ';';
    }
    out += "}\r\n";
  }
  out += "\\pard\\plain";

  Written written;
  bool lf_done = false;  // the LF of a CR LF already written as \par
  text.for_each_run([&](int start, int count, FormatId id) {
    bool format_written = false;
    // A typed stress mark outside the Irmologion faces is written as the
    // mark a word processor writes, which reading takes back as the flag.
    const bool typed = typed_face(text.formats().get(id).face);
    for (int p = start; p < start + count; ++p) {
      if (out.size() >= kPiece) {
        sink(out);
        out.clear();
      }
      const char32_t ch = text.unicode_at(p);
      if (lf_done) {
        lf_done = false;
        if (ch == U'\n') continue;
      }
      // Written only before the run's first character, so that an LF whose
      // CR closed the run before writes no control words of its own.
      if (!format_written) {
        append_format(out, written, text.formats().get(id), tables.font_of[id], tables.color_of[id]);
        format_written = true;
      }
      switch (ch) {
        case U'\r':
          out += "\\par\r\n";
          lf_done = p < n && text.unicode_at(p + 1) == U'\n';
          break;
        case U'\n':  // a lone LF is a line end too; read back it becomes CR LF
          out += "\\par\r\n";
          break;
        case U'\t':
          out += "\\tab ";
          break;
        default:
          append_char(out, ch);
          if (typed && text.stress_mark_at(p)) append_unicode_escape(out, kStressMark);
      }
    }
  });
  out += '}';
  sink(out);
}

}  // namespace rubrikon
