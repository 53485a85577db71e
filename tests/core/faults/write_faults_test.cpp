// Every file the system writes, with the write made to fail in every way a
// desktop user meets: the folder gone, a directory or a plain file in the
// way, a file-size limit, a full disk. Whatever the fault:
//   - the call throws rubrikon::Error (no crash, no other exception), with
//     one of the system's messages and the path of a file of the folder;
//     for a fault on the file itself, that file's path;
//   - every base and document that existed before is whole: unchanged, or
//     for an append the old bytes followed by whole new lines only;
//   - no descriptor stays open and no temporary file is left behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/faults/fault_harness.h"
#include "rubrikon/accents/auto_accents.h"
#include "rubrikon/accents/auto_iat.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/grabber/add_to_base.h"
#include "rubrikon/maintenance/link_bases.h"
#include "rubrikon/maintenance/sort_bases.h"
#include "rubrikon/manual/manual_accents.h"
#include "rubrikon/manual/manual_iat.h"
#include "rubrikon/pass_context.h"

using namespace rubrikon;
using namespace rubrikon::test::faults;

namespace {

// --- data ---------------------------------------------------------------------

// Distinct words of page-1251 letters, many with е: enough of them that
// each file written is several KB, more than a tmpfs page, so that a full
// disk cannot hide the write in the unused end of a page it already has.
std::vector<std::string> words(int n) {
  static const char* const syllables[] = {"ба", "ве", "го", "де", "жи", "зе", "ко", "ле",
                                          "му", "не", "по", "ре", "сы", "те", "хо", "че"};
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    std::string w;
    for (int k = i + 16; k > 0; k /= 16) w += syllables[k % 16];
    out.push_back(cp1251::from_utf8(w));
  }
  return out;
}

std::string text_of(const std::vector<std::string>& ws) {
  std::string t;
  for (const auto& w : ws) t += w + " ";
  return t + ".";
}

std::string lines_data(const std::vector<std::string>& lines) {
  std::string d;
  for (const auto& l : lines) d += l + "\r\n";
  return d;
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

constexpr int kWords = 700;

std::vector<std::string> accent_lines(const std::vector<std::string>& ws, std::size_t from, std::size_t to) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < to && i < ws.size(); ++i) out.push_back(ws[i] + " 2 Acute");
  return out;
}

WorkingText document_of(const std::string& page_text) {
  WorkingText t = read_plain_text(page_text);
  t.set_face(1, t.length(), "Irmologion");
  return t;
}

// --- the writes -----------------------------------------------------------------

// Restored: an append to a base, which is whole or nothing: the file gets
// under way (a size limit past its end) and must come back as it was.
enum class Kept { Unchanged, Grown, Restored };
struct KeptFile {
  std::string name;  // relative to the root: "db/udbasen.txt", "src/in.rtf"
  Kept how = Kept::Unchanged;
};

struct Scenario {
  const char* name;
  std::string target;  // the file in db/ whose write fails
  std::vector<KeptFile> kept;
  std::function<Steps(const Folders&)> make;
  // The lines an append may have added to a Grown file before it failed.
  std::vector<std::string> may_add;
  // Writes of nothing cannot be stopped by a full disk or a size limit.
  bool writes_bytes = true;
};

std::vector<Scenario> scenarios() {
  const auto ws = words(kWords);
  const std::string base = lines_data(accent_lines(ws, 0, 100));
  const std::string iat_base = lines_data({ws[0] + " 2", ws[1] + " 0"});
  std::vector<Scenario> s;

  s.push_back({"SaveRtfOverADocument",
               "out.rtf",
               {{"db/out.rtf"}, {"src/in.txt"}},
               [ws](const Folders& f) {
                 return Steps{[f, ws] {
                                write(f.src() + "in.txt", text_of(ws));
                                write(f.db() + "out.rtf", "{\\rtf1 the document saved before}");
                              },
                              [f] { save_rtf(f.db() + "out.rtf", document_of(read_file(f.src() + "in.txt"))); }};
               },
               {}});
  s.push_back({"SavePlainText",
               "out.txt",
               {{"db/out.txt"}, {"src/in.txt"}},
               [ws](const Folders& f) {
                 return Steps{[f, ws] {
                                write(f.src() + "in.txt", text_of(ws));
                                write(f.db() + "out.txt", "saved before\r\n");
                              },
                              [f] {
                                save_plain_text(f.db() + "out.txt", document_of(read_file(f.src() + "in.txt")),
                                                TextEncoding::Utf8);
                              }};
               },
               {}});

  // The automatic stages list the words the bases lack.
  s.push_back({"AutoAccentsWritesProm",
               "prom.txt",
               {{"db/udbasen.txt"}},
               [ws, base](const Folders& f) {
                 return Steps{[f, base] {
                                write(f.db() + "udbasen.txt", base);
                                write(f.db() + "prom.txt", "x 1\r\n");
                              },
                              [f, ws] {
                                WorkingText t = document_of(text_of(ws));
                                PassContext ctx;
                                ctx.database = Database::open(f.db());
                                auto_accents(t, ctx);
                              }};
               },
               {}});
  s.push_back({"AutoIatWritesProm2",
               "prom2.txt",
               {{"db/iatbasen.txt"}},
               [ws, iat_base](const Folders& f) {
                 return Steps{[f, iat_base] {
                                write(f.db() + "iatbasen.txt", iat_base);
                                write(f.db() + "prom2.txt", "x 1\r\n");
                              },
                              [f, ws] {
                                WorkingText t = document_of(text_of(ws));
                                PassContext ctx;
                                ctx.database = Database::open(f.db());
                                auto_iat(t, ctx);
                              }};
               },
               {}});

  // The manual stages: the answer files, and the answers' way into the bases.
  auto prom_of = [ws] {
    std::vector<std::string> lines;
    int start = 1;
    for (std::size_t i = 100; i < ws.size(); ++i) {
      lines.push_back(ws[i] + " " + std::to_string(start));
      start += static_cast<int>(ws[i].size()) + 1;
    }
    return lines_data(lines);
  };
  s.push_back({"ManualAccentsEmptiesBaseAdd",
               "base_add.txt",
               {{"db/udbasen.txt"}, {"db/prom.txt"}},
               [prom_of, base](const Folders& f) {
                 return Steps{[f, prom_of, base] {
                                write(f.db() + "udbasen.txt", base);
                                write(f.db() + "prom.txt", prom_of());
                              },
                              [f] { manual::ManualAccents stage(Database::open(f.db())); }};
               },
               {},
               false});
  s.push_back({"ManualAccentsRecordsAnAnswer",
               "base_add.txt",
               {{"db/udbasen.txt"}, {"db/iatbasen.txt"}, {"db/base_add.txt", Kept::Grown}},
               [prom_of, base, iat_base, ws](const Folders& f) {
                 auto stage = std::make_shared<std::unique_ptr<manual::ManualAccents>>();
                 return Steps{[f, prom_of, base, iat_base, stage] {
                                write(f.db() + "udbasen.txt", base);
                                write(f.db() + "iatbasen.txt", iat_base);
                                write(f.db() + "prom.txt", prom_of());
                                *stage = std::make_unique<manual::ManualAccents>(Database::open(f.db()));
                              },
                              [stage, ws] {
                                WorkingText t = document_of(text_of(ws));
                                (*stage)->answer(t, 2, "Acute", manual::AddToBase::Yes, manual::IatChecking::On);
                              }};
               },
               {ws[100] + " 2 Acute"}});
  s.push_back({"ManualAccentsAppendToTheAccentBase",
               "udbasen.txt",
               {{"db/udbasen.txt", Kept::Restored}},
               [prom_of, base, ws](const Folders& f) {
                 auto stage = std::make_shared<std::unique_ptr<manual::ManualAccents>>();
                 return Steps{[f, prom_of, base, stage, ws] {
                                write(f.db() + "udbasen.txt", base);
                                write(f.db() + "iatbasen.txt", "");
                                write(f.db() + "prom.txt", prom_of());
                                *stage = std::make_unique<manual::ManualAccents>(Database::open(f.db()));
                                WorkingText t = document_of(text_of(ws));
                                while (!(*stage)->finished())
                                  (*stage)->answer(t, 2, "Acute", manual::AddToBase::Yes, manual::IatChecking::Off);
                              },
                              [stage] { (*stage)->append_answers_to_base(); }};
               },
               accent_lines(ws, 100, ws.size())});
  auto iat_lines = [ws] {
    std::vector<std::string> out;
    for (std::size_t i = 100; i < ws.size(); ++i) out.push_back(ws[i] + " 0");
    return out;
  };
  s.push_back({"ManualIatRecordsAnAnswer",
               "base_ad2.txt",
               {{"db/iatbasen.txt"}, {"db/base_ad2.txt", Kept::Grown}},
               [prom_of, iat_base, ws](const Folders& f) {
                 auto stage = std::make_shared<std::unique_ptr<manual::ManualIat>>();
                 return Steps{[f, prom_of, iat_base, stage] {
                                write(f.db() + "iatbasen.txt", iat_base);
                                write(f.db() + "prom2.txt", prom_of());
                                *stage = std::make_unique<manual::ManualIat>(Database::open(f.db()));
                              },
                              [stage, ws] {
                                WorkingText t = document_of(text_of(ws));
                                (*stage)->answer(t, 0, true, manual::AddToBase::Yes, true);
                              }};
               },
               {ws[100] + " 0"}});
  s.push_back({"ManualIatAppendToTheIatBase",
               "iatbasen.txt",
               {{"db/iatbasen.txt", Kept::Restored}},
               [prom_of, iat_base, ws](const Folders& f) {
                 auto stage = std::make_shared<std::unique_ptr<manual::ManualIat>>();
                 return Steps{[f, prom_of, iat_base, stage, ws] {
                                write(f.db() + "iatbasen.txt", iat_base);
                                write(f.db() + "prom2.txt", prom_of());
                                *stage = std::make_unique<manual::ManualIat>(Database::open(f.db()));
                                WorkingText t = document_of(text_of(ws));
                                while (!(*stage)->finished())
                                  (*stage)->answer(t, 0, true, manual::AddToBase::Yes, true);
                              },
                              [stage] { (*stage)->append_answers_to_base(); }};
               },
               iat_lines()});

  // The grabber's "Add to base".
  s.push_back({"GrabberAddsToTheAccentBase",
               "udbasen.txt",
               {{"db/udbasen.txt", Kept::Restored}},
               [base, ws](const Folders& f) {
                 return Steps{[f, base] { write(f.db() + "udbasen.txt", base); },
                              [f, ws] {
                                std::vector<std::string> list = {""};
                                for (const auto& l : accent_lines(ws, 100, ws.size())) list.push_back(l);
                                grabber::addtobase(list, f.db() + "udbasen.txt");
                              }};
               },
               accent_lines(ws, 100, ws.size())});

  // Adding to two bases as one (grab --add, learn): the accent base, small,
  // is written whole before the larger iat base fails, and must be cut back.
  const std::string big_iat_base = [&] {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < ws.size(); ++i) lines.push_back(ws[i] + " 2");
    return lines_data(lines);
  }();
  s.push_back(
      {"AddToTwoBasesAsOne",
       "iatbasen.txt",
       {{"db/udbasen.txt", Kept::Restored}, {"db/iatbasen.txt", Kept::Restored}},
       [big_iat_base, ws](const Folders& f) {
         return Steps{
             [f, big_iat_base, ws] {
               write(f.db() + "udbasen.txt", lines_data(accent_lines(ws, 0, 2)));
               write(f.db() + "iatbasen.txt", big_iat_base);
             },
             [f, ws] {
               std::vector<std::string> iat;
               for (std::size_t i = 0; i < 300; ++i) iat.push_back(ws[i] + " 4");
               bases::append_all({{f.db() + "udbasen.txt", accent_lines(ws, 2, 12)}, {f.db() + "iatbasen.txt", iat}});
             }};
       },
       {}});

  // Sorting and linking replace a base whole or not at all.
  const std::string with_duplicates = base + base + lines_data(accent_lines(ws, 100, 300));
  auto sort = [with_duplicates](maintenance::Variant variant) {
    return [with_duplicates, variant](const Folders& f) {
      return Steps{
          [f, with_duplicates] { write(f.db() + "udbasen.txt", with_duplicates); },
          [f, variant] { maintenance::opt_base(f.db() + "udbasen", maintenance::CompareCase::IgnoreCase, variant); }};
    };
  };
  s.push_back({"SortPlainCopiesToBak", "udbasen.bak", {{"db/udbasen.txt"}}, sort(maintenance::Variant::Plain), {}});
  s.push_back({"SortPlainWritesNew", "udbasen.new", {{"db/udbasen.txt"}}, sort(maintenance::Variant::Plain), {}});
  s.push_back(
      {"SortCachedRewritesTheBase", "udbasen.txt", {{"db/udbasen.txt"}}, sort(maintenance::Variant::Cached), {}});

  auto link = [base, ws](maintenance::Variant variant) {
    return [base, ws, variant](const Folders& f) {
      return Steps{[f, base, ws] {
                     write(f.db() + "udbasen.txt", base);
                     write(f.src() + "udbasen.txt", lines_data(accent_lines(ws, 50, ws.size())));
                   },
                   [f, variant] { maintenance::link_base(f.src(), Database(f.db()), "udbasen.txt", variant); }};
    };
  };
  s.push_back({"LinkPlainAppendsToTheBase",
               "udbasen.txt",
               {{"db/udbasen.txt"}, {"src/udbasen.txt"}},
               link(maintenance::Variant::Plain),
               {}});
  s.push_back({"LinkCachedRewritesTheBase",
               "udbasen.txt",
               {{"db/udbasen.txt"}, {"src/udbasen.txt"}},
               link(maintenance::Variant::Cached),
               {}});
  return s;
}

const std::vector<Scenario>& all_scenarios() {
  static const std::vector<Scenario> s = scenarios();
  return s;
}

constexpr Fault kFaults[] = {Fault::MissingFolder, Fault::FileIsDirectory, Fault::FolderIsFile, Fault::FileSizeLimit,
                             Fault::FullDisk};

bool is_system_message(const std::string& m) {
  for (const char* prefix :
       {"File not found", "File access denied", "Disk full", "I/O error ", "Cannot open file ", "Cannot create file "})
    if (m.starts_with(prefix)) return true;
  return false;
}

// The old bytes, then whole lines that the write meant to add, nothing else.
::testing::AssertionResult grown_by_whole_lines(const std::string& before, const std::string& after,
                                                const std::vector<std::string>& may_add) {
  if (after == kMissing) return ::testing::AssertionFailure() << "the file is gone";
  if (!after.starts_with(before))
    return ::testing::AssertionFailure() << "the old content is not kept (" << before.size() << " bytes before, "
                                         << after.size() << " after)";
  const std::string added = after.substr(before.size());
  if (!added.empty() && !added.ends_with("\r\n"))
    return ::testing::AssertionFailure() << "the file ends in a cut line: ..."
                                         << cp1251::to_utf8(added.substr(added.size() > 40 ? added.size() - 40 : 0));
  const std::set<std::string> allowed(may_add.begin(), may_add.end());
  for (const auto line : bases::split_lines(added))
    if (!allowed.contains(std::string(line)))
      return ::testing::AssertionFailure()
             << "a line that was never meant to be written: " << cp1251::to_utf8(std::string(line));
  return ::testing::AssertionSuccess();
}

class WriteFaults : public ::testing::TestWithParam<std::tuple<std::size_t, Fault>> {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rubrikon-faults-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    folders_.root = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folders_.root, ec);
  }
  Folders folders_;
};

TEST_P(WriteFaults, FailsCleanlyAndLosesNothing) {
  const auto& [index, fault] = GetParam();
  const Scenario& s = all_scenarios()[index];

  std::vector<std::string> kept;
  bool appends = false;
  for (const auto& k : s.kept) {
    kept.push_back(k.name);
    appends = appends || (k.how != Kept::Unchanged && k.name == "db/" + s.target);
  }
  const Report r = run_under_fault(folders_, s.make, fault, s.target, kept, appends);
  if (!r.skipped.empty()) GTEST_SKIP() << r.skipped;

  ASSERT_NE(r.end, Report::End::Crashed) << "killed by signal " << r.signal;
  ASSERT_NE(r.end, Report::End::OtherException) << "not a rubrikon::Error: " << r.what;
  ASSERT_EQ(r.end, Report::End::SystemError) << "the write did not fail";
  EXPECT_TRUE(is_system_message(r.message)) << r.what;
  const std::string db = folders_.db();
  if (fault == Fault::MissingFolder || fault == Fault::FolderIsFile)
    EXPECT_TRUE(r.path.starts_with(db) && r.path.size() > db.size()) << "names no file of the folder: " << r.what;
  else if (fault == Fault::FileIsDirectory)
    EXPECT_EQ(r.path, db + s.target) << r.what;
  else
    EXPECT_TRUE(r.path.starts_with(db) && r.path.size() > db.size()) << r.what;

  for (const auto& k : s.kept) {
    // The fault itself put a directory in the place of the target.
    if (fault == Fault::FileIsDirectory && k.name == "db/" + s.target) continue;
    const std::string& before = r.before.at(k.name);
    const std::string& after = r.after.at(k.name);
    if (k.how != Kept::Grown)
      EXPECT_TRUE(after == before) << k.name << " changed: " << before.size() << " bytes before, "
                                   << (after == kMissing ? std::string("gone") : std::to_string(after.size()))
                                   << " after";
    else
      EXPECT_TRUE(grown_by_whole_lines(before, after, s.may_add)) << k.name;
  }
  // An append that got under way says that it has been undone.
  const bool restores =
      std::any_of(s.kept.begin(), s.kept.end(), [](const KeptFile& k) { return k.how == Kept::Restored; });
  if (restores && (fault == Fault::FileSizeLimit || fault == Fault::FullDisk)) {
    EXPECT_NE(r.what.find(bases::kNothingAdded), std::string::npos) << r.what;
  }
  EXPECT_EQ(r.leaked_descriptors, 0);
  EXPECT_TRUE(r.temporaries.empty()) << "left behind: " << r.temporaries.front();
}

std::string case_name(const ::testing::TestParamInfo<WriteFaults::ParamType>& info) {
  return std::string(all_scenarios()[std::get<0>(info.param)].name) + "_" + fault_name(std::get<1>(info.param));
}

}  // namespace

// A row in messages as its scenario and fault; found through the namespace of
// Fault, so it stands beside it.
namespace rubrikon::test::faults {
void PrintTo(const std::tuple<std::size_t, Fault>& c, std::ostream* os) {
  *os << all_scenarios()[std::get<0>(c)].name << " under " << fault_name(std::get<1>(c));
}
}  // namespace rubrikon::test::faults

namespace {

// Every write under every fault, except that a write of no byte at all
// cannot be stopped by a size limit or a full disk.
std::vector<std::tuple<std::size_t, Fault>> all_cases() {
  std::vector<std::tuple<std::size_t, Fault>> cases;
  for (std::size_t i = 0; i < all_scenarios().size(); ++i)
    for (const Fault f : kFaults)
      if (all_scenarios()[i].writes_bytes || (f != Fault::FileSizeLimit && f != Fault::FullDisk))
        cases.emplace_back(i, f);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryWrite, WriteFaults, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
