#include "rubrikon/review/error_base.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"
#include "rubrikon/modern_letters.h"

namespace rubrikon::review {

namespace {

// A face's code: what follows the family's name, in small letters and
// without spaces ("Irmologion Brth Acute" -> "brthacute"); empty for the
// family's plain face.
std::string face_code(const std::string& face) {
  const std::size_t space = face.find(' ');
  std::string code;
  if (space == std::string::npos) return code;
  for (std::size_t i = space + 1; i < face.size(); ++i)
    if (face[i] != ' ') code.push_back(static_cast<char>(cp1251::lower(static_cast<std::uint8_t>(face[i]))));
  return code;
}

}  // namespace

std::string word_key(const WorkingText& text, int start, int length) {
  std::string bytes;
  for (int p = start; p < start + length; ++p) bytes.push_back(static_cast<char>(text.at(p)));
  return cp1251::lc(modern_letters(cp1251::lc(bytes)));
}

std::string form_key(const WorkingText& text, int start, int length) {
  std::string out;
  for (int p = start; p < start + length; ++p) {
    out.push_back(static_cast<char>(cp1251::lower(text.at(p))));
    const std::string code = face_code(text.face_at(p));
    if (!code.empty()) out += '[' + code + ']';
  }
  return out;
}

ErrorRecord ErrorBase::find(const std::string& word, const std::string& form) const {
  ErrorRecord r;
  if (forms_.empty()) return r;
  if (const auto w = words_.find(word); w != words_.end()) {
    r.word = w->second.n;
    r.forms = w->second.forms;
  }
  if (r.word.seen == 0) return r;
  if (const auto f = forms_.find(word + ' ' + form); f != forms_.end()) r.form = f->second;
  return r;
}

void ErrorBase::add(const std::string& word, const std::string& form, ErrorCount n) {
  ErrorCount& f = forms_[word + ' ' + form];
  Word& w = words_[word];
  if (f.seen == 0) ++w.forms;
  f.seen += n.seen;
  f.wrong += n.wrong;
  w.n.seen += n.seen;
  w.n.wrong += n.wrong;
}

std::vector<std::string> ErrorBase::lines() const {
  std::vector<std::string> out;
  out.reserve(forms_.size());
  for (const auto& [key, n] : forms_) out.push_back(key + ' ' + std::to_string(n.seen) + ' ' + std::to_string(n.wrong));
  std::sort(out.begin(), out.end());
  return out;
}

ErrorBase read_error_base(const std::string& path) {
  ErrorBase out;
  const bases::FileLines file = bases::read_lines(path);
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const int n = static_cast<int>(i + 1);
    const auto word = bases::split_field(file.lines[i]);
    const auto form = bases::split_field(word.rest);
    const auto seen = bases::split_field(form.rest);
    if (word.head.empty() || form.head.empty() || seen.head.empty() || seen.rest.find(' ') != std::string_view::npos)
      throw Error("expected WORD FORM SEEN WRONG", path, n);
    const ErrorCount c{bases::to_int(seen.head, path, n), bases::to_int(seen.rest, path, n)};
    if (c.seen < 1 || c.wrong < 0 || c.wrong > c.seen)
      throw Error("expected 0 <= WRONG <= SEEN and SEEN at least 1", path, n);
    out.add(cp1251::lc(word.head), cp1251::lc(form.head), c);
  }
  return out;
}

std::shared_ptr<const ErrorBase> error_base(const Database& db) {
  struct Entry {
    bool present = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::shared_ptr<const ErrorBase> base;
  };
  struct Cache {
    std::mutex mutex;
    Entry entry;
  };
  Cache& kept = db.part<Cache>();
  const std::string path = db.path(kErrorBase);
  std::error_code ec;
  const bool present = std::filesystem::exists(path, ec);
  const std::uintmax_t size = present ? std::filesystem::file_size(path, ec) : 0;
  const auto time = present ? std::filesystem::last_write_time(path, ec) : std::filesystem::file_time_type{};
  {
    const std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.entry.base && kept.entry.present == present && kept.entry.size == size && kept.entry.time == time)
      return kept.entry.base;
  }
  auto base = std::make_shared<const ErrorBase>(present ? read_error_base(path) : ErrorBase{});
  const std::lock_guard<std::mutex> lock(kept.mutex);
  kept.entry = Entry{present, size, time, base};
  return base;
}

}  // namespace rubrikon::review
