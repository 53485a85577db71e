#include "learning/check_run.h"

#include <stdlib.h>

#include <malloc.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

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

namespace {

// Words checked on one thread at least: fewer are not worth a thread.
constexpr std::size_t kWordsPerPart = 4096;
// Characters a part converts between two counts of the progress shared by
// all: counted at every character, the parts waited on each other for it.
constexpr long long kProgressStep = 16384;

// Converts words[begin, end), each on a line of its own, in a text of their
// own; `right[k - begin]` for each word that came out exactly. `reached`,
// when given, follows the position the stages have reached, counted over
// all of them, at each stage's start and in steps of kProgressStep or more
// (the parts share it).
// False when a stop was requested.
bool check_part(const std::vector<CheckWord>& words, std::size_t begin, std::size_t end, const PassContext& base,
                const bases::TitleList& titles, std::atomic<long long>* reached, std::vector<char>& right) {
  WorkingText text;
  CharFormat plain;
  plain.face = "Irmologion";
  const FormatId id = text.formats().intern(plain);
  for (std::size_t k = begin; k < end; ++k) {
    text.append_bytes(words[k].typed, id);
    text.append_bytes("\r\n", id);
  }
  PassContext ctx = base;
  // The lists of unplaced words stay with this part: nothing is written.
  UnplacedLists unplaced;
  ctx.unplaced = &unplaced;
  long long stage = 0, last = 0, told_stage = -1;
  const auto report = ctx.progress;
  if (reached)
    ctx.progress = [&](int pos) {
      const long long now = stage * text.length() + pos;
      if (now - last < kProgressStep && stage == told_stage) return;
      told_stage = stage;
      *reached += now - last;
      last = now;
      if (report) report(pos);
    };
  convert_automatic(text, ctx, titles, nullptr, [&](const StageInfo& s, StageEvent) { stage = s.number - 1; });
  if (ctx.should_stop()) return false;

  // Faces compared after uc, worked out once per format.
  std::vector<std::string> upper_faces;
  auto upper_face = [&](int pos) -> const std::string& {
    const FormatId f = text.format_id_at(pos);
    if (f >= upper_faces.size()) upper_faces.resize(f + 1);
    if (upper_faces[f].empty()) upper_faces[f] = cp1251::uc(text.face_at(pos));
    return upper_faces[f];
  };

  right.assign(end - begin, 0);
  const int n = text.length();
  int p = 1;
  for (std::size_t k = begin; k < end && p <= n; ++k) {
    int line_end = p;
    while (line_end < n && !(text.at(line_end) == '\r' && text.at(line_end + 1) == '\n')) ++line_end;
    if (line_end >= n) break;  // a line end went missing: the rest cannot be told apart
    const CheckWord& w = words[k];
    bool ok = line_end - p == static_cast<int>(w.bytes.size());
    for (int i = 0; ok && i < line_end - p; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      ok = text.at(p + i) == static_cast<std::uint8_t>(w.bytes[ui]) && upper_face(p + i) == (*w.faces)[ui];
    }
    right[k - begin] = ok;
    p = line_end + 2;
  }
  return true;
}

}  // namespace

std::vector<bool> CheckDatabase::convert(const std::vector<CheckWord>& words, const Settings* settings,
                                         const std::function<void(long long, long long)>& progress,
                                         const std::function<bool()>& stop, std::size_t parts) const {
  bases::TitleList titles;
  bases::slova_init(*copy_, titles);
  const Settings defaults;
  PassContext ctx;
  ctx.database = copy_;
  ctx.settings = settings ? settings : &defaults;
  ctx.stop_requested = stop;

  // Every word is converted on a line of its own, and the stages carry
  // nothing past a line end (the check's bases hold no context records): the
  // words are checked in parts side by side, each part a text of its own, as
  // they would be in one text.
  long long characters = 0;
  for (const auto& w : words) characters += static_cast<long long>(w.typed.size()) + 2;
  const long long total = static_cast<long long>(automatic_stages().size()) * characters;
  if (parts == 0)
    parts = std::clamp<std::size_t>(words.size() / kWordsPerPart, 1,
                                    std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  std::vector<std::vector<char>> right(parts);
  std::vector<char> finished(parts, 0);
  std::vector<std::exception_ptr> failed(parts);
  std::atomic<long long> reached{0};
  auto part = [&](std::size_t i, const PassContext& c) {
    try {
      finished[i] = check_part(words, words.size() * i / parts, words.size() * (i + 1) / parts, c, titles,
                               progress ? &reached : nullptr, right[i]);
    } catch (...) {
      failed[i] = std::current_exception();
    }
  };
  {
    std::vector<std::thread> others;
    struct Joiner {
      std::vector<std::thread>& threads;
      ~Joiner() {
        for (std::thread& t : threads) t.join();
      }
    } joiner{others};
    for (std::size_t i = 1; i < parts; ++i) others.emplace_back(part, i, ctx);
    // The progress is told on this thread, as this part reaches each step.
    PassContext first = ctx;
    if (progress) first.progress = [&](int) { progress(reached.load(), total); };
    part(0, first);
  }
#ifdef __GLIBC__
  // What the parts' threads freed stays with their heaps: given back, the
  // rounds' peaks do not add up (bench_learn_corpus: 387 MB kept, 359 MB).
  ::malloc_trim(0);
#endif
  // A fault of the bases is told as converting in one text tells it: the
  // first part's.
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
  if (std::find(finished.begin(), finished.end(), 0) != finished.end()) return {};

  std::vector<bool> all;
  all.reserve(words.size());
  for (const auto& r : right) all.insert(all.end(), r.begin(), r.end());
  return all;
}

}  // namespace rubrikon::learning_detail
