#include "bases/base_image.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/support/child_process.h"
#include "core/support/fixtures.h"
#include "rubrikon/bases/base_check.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/lookups.h"
#include "rubrikon/bases/title_list.h"
#include "rubrikon/context/context_base.h"
#include "rubrikon/conversion.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/document.h"
#include "rubrikon/file_io.h"
#include "rubrikon/signal_cleanup.h"

namespace rubrikon {
namespace {

using test::TempDir;

std::string cp(const char* utf8) { return cp1251::from_utf8(utf8); }

// What the look-ups answer for a few words, and the lines they pass over.
struct Answers {
  int accent = 0, accent2 = 0, iat = 0;
  bases::LetterHit omega;
  std::size_t skipped = 0;
  friend bool operator==(const Answers&, const Answers&) = default;
};

Answers answers(const Database& db) {
  return {bases::in_base(db, cp("бог")).position, bases::in_base(db, cp("дух")).position,
          bases::in_iat_base(db, cp("бес")), bases::in_bukva_base(db, cp("богу"), 0xEE), bases::skipped_line_count(db)};
}

// Dates every file of `d` an hour back: the image takes their stamps on
// trust, as it does for bases that have settled.
void set_back_an_hour(const TempDir& d) {
  for (const auto& e : std::filesystem::directory_iterator(d.path())) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, e.path().c_str(), times, 0);
  }
}

void write_bases(const TempDir& d) {
  d.write("udbasen.txt", {"бог 2 Acute", "дух 1 Grave", "плохо x"});  // a bad number: never the first match
  d.write("iatbasen.txt", {"бес 2", "бэс 0"});
  d.write("wbasen.txt", {"ог 1", "бог 2"});
  d.write("fbasen.txt", {});
  d.write("vbasen.txt", {});
  d.write("sbasen.txt", {});
  d.write("titbasen.txt", {});
  d.write("titbase2.txt", {});
  set_back_an_hour(d);
}

std::string image_of(const TempDir& d) { return d.file(bases_detail::kImageName); }

// Closing a database that built its indexes writes the image; the next one
// opened there answers the same without building any.
TEST(BaseImage, IsWrittenOnCloseAndReadInsteadOfTheText) {
  TempDir d;
  write_bases(d);
  Answers want;
  {
    const Database first(d.path());
    want = answers(first);
    EXPECT_EQ(bases::index_builds(first), 3u);
  }
  ASSERT_TRUE(std::filesystem::exists(image_of(d)));
  const Database second(d.path());
  EXPECT_EQ(answers(second), want);
  EXPECT_EQ(bases::index_builds(second), 0u) << "the image was not used";
  EXPECT_EQ(second.image()->loads(), 3u);
}

// An image that is damaged, or that another program wrote, is never read:
// the next database builds from the text, and writes a good image again.
TEST(BaseImage, ADamagedOrForeignImageIsRebuiltNeverTrusted) {
  const auto flip_at = [](double where) {
    return
        [where](std::string& img) { img[static_cast<std::size_t>(static_cast<double>(img.size()) * where)] ^= 0x20; };
  };
  // The table of sections begins after the magic line and its length; its
  // first field is the program's version, its closing hash after it.
  const auto rewrite_table = [](const std::function<void(std::string&)>& change) {
    return [change](std::string& img) {
      const std::size_t at = std::strlen("RUBRIKON-IMAGE 2\n");
      std::uint64_t size;
      std::memcpy(&size, img.data() + at, 8);
      std::string table = img.substr(at + 8, size);
      change(table);
      const std::uint64_t hash = bases_detail::bytes_hash(table);
      ASSERT_EQ(table.size(), size);
      img.replace(at + 8, size, table);
      std::memcpy(img.data() + at + 8 + size, &hash, 8);
    };
  };
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"cut in half", [](std::string& img) { img.resize(img.size() / 2); }},
      {"cut by one byte", [](std::string& img) { img.pop_back(); }},
      {"empty", [](std::string& img) { img.clear(); }},
      {"a byte of a payload changed", flip_at(0.9)},
      {"a byte of the table changed", flip_at(0.02)},
      {"another magic line", [](std::string& img) { img[9] = 'X'; }},
      {"written by another version", rewrite_table([](std::string& t) { t[8] = t[8] == '9' ? '8' : '9'; })},
      {"a layout of another build", rewrite_table([](std::string& t) {
         const auto at = t.find("key-index 1");
         ASSERT_NE(at, std::string::npos);
         t[at + 10] = '7';
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    write_bases(d);
    Answers want;
    {
      const Database first(d.path());
      want = answers(first);
    }
    std::string img = read_file(image_of(d));
    c.damage(img);
    write_file_atomically(image_of(d), img);
    {
      const Database damaged(d.path());
      EXPECT_EQ(answers(damaged), want);
      EXPECT_GT(bases::index_builds(damaged), 0u) << "the damaged image was trusted";
    }
    const Database again(d.path());
    EXPECT_EQ(answers(again), want);
    EXPECT_EQ(bases::index_builds(again), 0u) << "no good image was written again";
  }
}

// A base changed after its image was written is read from its text, however
// little the change shows in its size and times; one whose bytes are the same
// keeps its image.
TEST(BaseImage, AChangedBaseIsReadFromItsText) {
  const auto path_of = [](const TempDir& d) { return d.file("udbasen.txt"); };
  const struct {
    const char* name;
    std::function<void(const TempDir&)> change;
    int accent;  // бог after the change
    bool rebuilt;
  } cases[] = {
      {"a line appended", [&](const TempDir& d) { d.append_raw("udbasen.txt", cp("сын 1 Acute\r\n")); }, 2, true},
      {"a line put first",
       [&](const TempDir& d) {
         d.write("udbasen.txt", {"бог 1 Acute", "бог 2 Acute", "дух 1 Grave", "плохо x"});
       },
       1, true},
      {"rewritten to the same size with the old times",
       [&](const TempDir& d) {
         struct stat st {};
         ASSERT_EQ(::stat(path_of(d).c_str(), &st), 0);
         d.write("udbasen.txt", {"бог 3 Acute", "дух 1 Grave", "плохо x"});
         const struct timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, path_of(d).c_str(), times, 0), 0);
       },
       3, true},
      {"replaced by a copy of itself",
       [&](const TempDir& d) {
         const std::string bytes = d.read_raw("udbasen.txt");
         ASSERT_EQ(std::remove(path_of(d).c_str()), 0);
         d.write_raw("udbasen.txt", bytes);
       },
       2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    write_bases(d);
    {
      const Database first(d.path());
      answers(first);
    }
    c.change(d);
    const Database after(d.path());
    EXPECT_EQ(bases::in_base(after, cp("бог")).position, c.accent);
    EXPECT_EQ(bases::in_base(after, cp("дух")).position, 1);
    EXPECT_EQ(bases::skipped_line_count(after), bases::skipped_line_count(Database(d.path(), Database::Image::None)));
    EXPECT_EQ(bases::index_builds(after) > 0, c.rebuilt);
  }
}

// The lines passed over are counted while the bases are read, from the
// image too, and always agree with the check of the whole database.
TEST(BaseImage, TheLinesPassedOverAgreeWithTheCheck) {
  TempDir d;
  write_bases(d);
  d.write("udbasen.txt", {"бог 2 Acute", "дух 1 Grave", "мир 2", "сон 1 Acute"});  // no type; a consonant
  d.write("titbasen.txt", {"господь гдь 9 Irmologion SimplexTitled", "господь гдь 2 Irmologion SimplexTitled"});
  const auto checked = [&] {
    std::size_t n = 0;
    for (const auto& f : bases::check_database(Database(d.path(), Database::Image::None))) n += f.skipped ? 1 : 0;
    return n;
  };
  const std::size_t at_first = checked();
  ASSERT_GT(at_first, 0u);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const Database db(d.path());
    bases::TitleList titles;
    bases::slova_init(db, titles);
    answers(db);
    EXPECT_EQ(bases::skipped_line_count(db), checked());
    EXPECT_EQ(checked(), round < 2 ? at_first : at_first + 1);
    if (round == 1) d.append_raw("wbasen.txt", cp("ход 1\r\n"));  // one more line to pass over
  }
}

// A conversion with the image gives the document it gives without one.
TEST(BaseImage, AConversionReadsTheSameFromTheImage) {
  const std::string source = std::string(RUBRIKON_SOURCE_DIR);
  TempDir d;
  for (const auto& e : std::filesystem::directory_iterator(source + "/tests/data/base"))
    d.write_raw(e.path().filename().string(), read_file(e.path().string()));
  const auto convert = [&](const std::shared_ptr<Database>& db) {
    WorkingText text = load_document(source + "/data/sample/sample.txt");
    bases::TitleList titles;
    bases::slova_init(*db, titles);
    const Settings settings;
    PassContext ctx;
    ctx.settings = &settings;
    ctx.database = db;
    convert_automatic(text, ctx, titles);
    return std::make_tuple(text.text(), test::face_map(text), d.read_raw("prom.txt"), d.read_raw("prom2.txt"));
  };
  const auto plain = convert(Database::open(d.path(), Database::Image::None));
  EXPECT_EQ(convert(Database::open(d.path())), plain) << "while the image was made";
  const auto db = Database::open(d.path());
  EXPECT_EQ(convert(db), plain) << "from the image";
  EXPECT_EQ(bases::index_builds(*db), 0u);
  EXPECT_GT(db->image()->loads(), 3u) << "the context base was read whole";
}

// Whether the context base holds a word (what the guess asks) is answered
// from the image's index of the records once the image has one, the same
// as the whole base answers; a base changed since is read again.
TEST(BaseImage, TheContextBaseKnowsItsWordsFromTheImage) {
  TempDir d;
  d.write("ctxbasen.txt", {"мя мя` 40", "мя мя' 40 before .", "тебе тебэ` 3", "тебе тебе` 9 after и"});
  set_back_an_hour(d);
  struct Case {
    const char* word;
    bool held;
  };
  const Case cases[] = {{"мя", true}, {"тебе", true}, {"боже", false}, {"м", false}, {"мяя", false}, {"", false}};
  const auto check = [&](const Database& db, const char* when) {
    const auto words = context::context_words(db);
    for (const Case& c : cases) EXPECT_EQ(words->has(cp(c.word)), c.held) << c.word << ", " << when;
  };
  {
    const Database first(d.path());
    check(first, "without an image");
  }
  {
    const Database second(d.path());
    check(second, "from the image");
    EXPECT_EQ(second.image()->loads(), 1u) << "the base was read instead of the image";
  }
  d.write("ctxbasen.txt", {"мя мя` 40", "мя мя' 40 before .", "боже боже` 2", "боже бо'же 1"});
  const Database third(d.path());
  const auto words = context::context_words(third);
  EXPECT_TRUE(words->has(cp("боже")));
  EXPECT_FALSE(words->has(cp("тебе")));
}

// Where the directory may not be written, the image goes to the user's cache.
TEST(BaseImage, AReadOnlyDirectoryKeepsItsImageInTheCache) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any directory: a read-only one cannot be made";
  TempDir d, cache;
  write_bases(d);
  ASSERT_EQ(::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1), 0);
  ASSERT_EQ(::chmod(d.path().c_str(), 0555), 0);
  Answers want;
  std::string where;
  {
    const Database first(d.path());
    want = answers(first);
    first.save_image();
    where = first.image()->path();
  }
  EXPECT_FALSE(std::filesystem::exists(image_of(d)));
  EXPECT_EQ(where.rfind(cache.path() + "rubrikon/", 0), 0u) << where;
  const Database second(d.path());
  EXPECT_EQ(answers(second), want);
  EXPECT_EQ(bases::index_builds(second), 0u);
  ::chmod(d.path().c_str(), 0755);
  ::unsetenv("XDG_CACHE_HOME");
}

// A signal that ends the program while the image is being written leaves no
// half-written image beside the bases: the child is sent SIGTERM the moment
// the image's temporary appears (a large accent base makes the write last).
TEST(BaseImage, ASignalWhileTheImageIsWrittenLeavesNoTemporary) {
  TempDir d;
  write_bases(d);
  std::vector<std::string> lines;
  for (int i = 0; i < 300000; ++i) {
    std::string w = cp("бог");
    for (int n = i; n > 0; n /= 26) w += static_cast<char>('a' + n % 26);
    lines.push_back(w + " 2 Acute");
  }
  d.write("udbasen.txt", lines);
  const auto child = test::run_in_child([&](int& code) -> std::string {
    install_signal_cleanup();
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, d.path().c_str(), IN_CREATE) < 0) {
      code = 2;
      return "inotify failed";
    }
    std::thread([watch] {
      alignas(inotify_event) char buf[4096];
      for (;;) {
        const ssize_t n = ::read(watch, buf, sizeof buf);
        if (n <= 0) return;
        for (char* p = buf; p < buf + n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(p);
          if (e->len > 0 && std::string_view(e->name).starts_with(".rubrikon-image-")) ::kill(::getpid(), SIGTERM);
          p += sizeof(inotify_event) + e->len;
        }
      }
    }).detach();
    {
      const Database db(d.path());
      answers(db);
    }
    code = 0;
    return "the image was written before the signal came";
  });
  EXPECT_TRUE(child.signal == SIGTERM || child.exited()) << child.report;
  for (const auto& e : std::filesystem::directory_iterator(d.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".rubrikon-image-")) << e.path() << " was left";
}

}  // namespace
}  // namespace rubrikon
