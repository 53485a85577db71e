#include "learning/check_run.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/base_index.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/context/context_base.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"
#include "rubrikon/guess/guess_base.h"

namespace rubrikon::learning_detail {

namespace {

// The bases the conversion reads: the seven that learning writes, and
// "titbasen.txt", which it only reads.
constexpr std::string_view kTitleBase = "titbasen.txt";

struct Folder {
  std::string path;  // ends in '/'
  std::shared_ptr<Database> db;
  std::mutex mutex;
  Folder() {
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "rubrikon-learn-XXXXXX").string();
    if (ec) tmpl = "/tmp/rubrikon-learn-XXXXXX";
    if (!::mkdtemp(tmpl.data())) throw Error(io_error_text(errno), tmpl);
    path = tmpl + '/';
    db = Database::open(path, Database::Image::None);  // a scratch copy, changed at every check
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

void copy_base(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    const bool missing = !std::filesystem::exists(from);
    throw Error(io_error_text(missing ? ENOENT : ec.value()), missing ? from : to);
  }
}

}  // namespace

CheckDatabase::CheckDatabase(const Database& db) : lock_(folder().mutex), from_(db), copy_(folder().db) {}

void CheckDatabase::write(const LearntLines& lines) {
  auto one = [&](std::string_view name, const std::vector<std::string>* learnt) {
    const std::string to = copy_->path(name);
    copy_base(from_.path(name), to);
    if (learnt && !learnt->empty()) bases::append_lines(to, *learnt);
    // A copy of the same size within the file system's clock tick would
    // look unchanged to the look-ups' indexes.
    bases::note_written(to);
  };
  for (std::size_t b = 0; b < lines.size(); ++b) {
    // The check is of the one form each word is learnt in: without a context
    // base the context stage leaves every word as the other bases make it.
    if (learning::kLearntBases[b] == context::kContextBase) continue;
    // Nor does it guess: a word is learnt by the lines it is given.
    if (learning::kLearntBases[b] == guess::kGuessBase) {
      const std::string to = copy_->path(guess::kGuessBase);
      bases::rewrite_lines(to, {});
      bases::note_written(to);
      continue;
    }
    one(learning::kLearntBases[b], &lines[b]);
  }
  one(kTitleBase, nullptr);
}

std::vector<bool> CheckDatabase::convert(const std::vector<CheckWord>& words, const Settings* settings,
                                         const std::function<void(long long, long long)>& progress,
                                         const std::function<bool()>& stop) const {
  WorkingText text;
  CharFormat plain;
  plain.face = "Irmologion";
  const FormatId id = text.formats().intern(plain);
  for (const auto& w : words) {
    text.append_bytes(w.typed, id);
    text.append_bytes("\r\n", id);
  }

  bases::TitleList titles;
  bases::slova_init(*copy_, titles);
  const Settings defaults;
  PassContext ctx;
  ctx.database = copy_;
  ctx.settings = settings ? settings : &defaults;
  const long long total = static_cast<long long>(automatic_stages().size()) * text.length();
  int stage = 0;
  if (progress) ctx.progress = [&](int pos) { progress(stage * static_cast<long long>(text.length()) + pos, total); };
  ctx.stop_requested = stop;
  convert_automatic(text, ctx, titles, nullptr, [&](const StageInfo& s, StageEvent) { stage = s.number - 1; });
  if (ctx.should_stop()) return {};

  // Faces compared after uc, worked out once per format.
  std::vector<std::string> upper_faces;
  auto upper_face = [&](int pos) -> const std::string& {
    const FormatId f = text.format_id_at(pos);
    if (f >= upper_faces.size()) upper_faces.resize(f + 1);
    if (upper_faces[f].empty()) upper_faces[f] = cp1251::uc(text.face_at(pos));
    return upper_faces[f];
  };

  std::vector<bool> right(words.size(), false);
  const int n = text.length();
  int p = 1;
  for (std::size_t k = 0; k < words.size() && p <= n; ++k) {
    int end = p;
    while (end < n && !(text.at(end) == '\r' && text.at(end + 1) == '\n')) ++end;
    if (end >= n) break;  // a line end went missing: the rest cannot be told apart
    const CheckWord& w = words[k];
    bool ok = end - p == static_cast<int>(w.bytes.size());
    for (int i = 0; ok && i < end - p; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      ok = text.at(p + i) == static_cast<std::uint8_t>(w.bytes[ui]) && upper_face(p + i) == (*w.faces)[ui];
    }
    right[k] = ok;
    p = end + 2;
  }
  return right;
}

}  // namespace rubrikon::learning_detail
