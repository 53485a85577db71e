#include "rubrikon/learning/learning.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "learning/check_run.h"
#include "learning/context_counts.h"
#include "learning/existing_bases.h"
#include "learning/letter_lines.h"
#include "learning/stage_lines.h"
#include "learning/word_forms.h"
#include "learning/word_target.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/write_lock.h"
#include "rubrikon/context/context_base.h"
#include "rubrikon/context/spelt_out.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/error.h"
#include "rubrikon/guess/guess_base.h"
#include "rubrikon/modern_letters.h"
#include "rubrikon/passes/titles.h"
#include "rubrikon/superscript_letters.h"

namespace rubrikon::learning {

using namespace learning_detail;

namespace {

// Indexes into LearntLines, in the order of kLearntBases.
enum LearntFile {
  kAccentFile,
  kIatFile,
  kFitaFile,
  kIgicsaFile,
  kOmegaFile,
  kZeloFile,
  kExceptionFile,
  kContextFile,
  kGuessFile
};

// Context records kept: every neighbour that calls for another form than the
// commonest, and the others seen this often (measured with bench_context on
// held-out paragraphs of the learning corpus: 97.50 % of the known words right
// against 97.53 % keeping every neighbour, with a fifth of the lines).
constexpr std::int64_t kContextConfirming = 10;

// Enough for every word to try both ways and for the words an interaction
// breaks to be given up; in practice three rounds settle a large document.
constexpr int kMaxRounds = 6;

enum class Way : std::uint8_t { Letters, Exception, None };

// How a way fared in the check: the word came out right both in small
// letters and with a capital (Full), only in the case or cases the documents
// write it in (Required), or not even there (Fail).
enum class Outcome : std::uint8_t { Untried, Fail, Required, Full };

struct Word {
  WordGroup group;
  WordTarget target;
  std::vector<std::string> upper_faces;
  Way way = Way::None;
  Outcome letters = Outcome::Untried, exception = Outcome::Untried;
  bool built = false;  // its way's lines could be proposed in the last build
  int lines = 0;       // lines proposed for it in the last build

  Outcome& outcome(Way w) { return w == Way::Letters ? letters : exception; }
  bool can(Way w) const { return w == Way::Letters ? target.by_letters.has_value() : target.exception.has_value(); }
};

// A word written under a titla: the accent and iat lines its written
// letters need, proposed after every untitled word's, so that an untitled
// word keeps a key both need. They cannot be checked by converting (what is
// typed for the word is not known); the untitled words' check runs with them.
struct TitledWord {
  std::vector<StageWord> stage_words;
  int occurrences = 0;
  int usage_occurrences = 0;  // of them in the documents of the usage
  bool learnt = false;        // its lines could be proposed in the last build
};

std::string capitalised(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(cp1251::upper(static_cast<std::uint8_t>(s[0])));
  return s;
}

std::string title_line(const bases::TitleEntry& e) {
  std::string line = e.word + ' ' + e.replacement + ' ' + std::to_string(e.face_pos) + ' ' + e.face;
  if (const std::uint8_t b = superscript::byte_of(e.superscript)) line += {'\t', static_cast<char>(b)};
  return line;
}

// The lines of every word in its current way. A word whose lines cannot be
// proposed (a base line says otherwise, another word holds the key) is not
// built and keeps no line.
LearntLines build(std::vector<Word>& words, const std::vector<std::size_t>& priority, std::vector<TitledWord>& titled,
                  const ExistingBases& existing, const LetterModel& letters) {
  auto letter_words = [&](std::vector<std::size_t>& which) {
    std::vector<LetterWord> lw;
    which.clear();
    for (std::size_t i = 0; i < words.size(); ++i)
      if (words[i].way == Way::Letters && words[i].built) {
        which.push_back(i);
        lw.push_back({words[i].target.collected, *words[i].target.by_letters});
      }
    return lw;
  };

  for (auto& w : words) {
    w.built = w.way != Way::None;
    w.lines = 0;
  }
  std::vector<std::size_t> which;
  const LetterLines first = letters.lines_for(letter_words(which));
  for (std::size_t k = 0; k < which.size(); ++k)
    if (!first.reachable[k]) words[which[k]].built = false;

  LearntLines out;
  StageLines stage(existing);
  for (const std::size_t i : priority) {
    Word& w = words[i];
    if (!w.built) continue;
    const bool by_letters = w.way == Way::Letters;
    const int n = stage.add(by_letters ? w.target.letter_stage_words : w.target.exception_stage_words);
    if (n < 0) {
      w.built = false;
      continue;
    }
    w.lines = n;
    if (!by_letters && !existing.exception_words.count(cp1251::uc(w.target.exception->word))) {
      out[kExceptionFile].push_back(title_line(*w.target.exception));
      ++w.lines;
    }
  }
  for (TitledWord& t : titled) t.learnt = stage.add(t.stage_words) >= 0;
  out[kAccentFile] = stage.accent_lines();
  out[kIatFile] = stage.iat_lines();

  // The letter lines again, for the words that kept their way: a word given
  // up must leave no fragment behind.
  LetterLines kept = letters.lines_for(letter_words(which));
  for (std::size_t k = 0; k < which.size(); ++k) words[which[k]].lines += kept.lines_of[k];
  for (int b = 0; b < kLetterBases; ++b) out[kFitaFile + b] = std::move(kept.lines[static_cast<std::size_t>(b)]);
  return out;
}

// The next way for a word after its current way fared `now` in the check.
Way next_way(Word& w, Outcome now) {
  w.outcome(w.way) = now;
  if (now == Outcome::Full) return w.way;
  for (Way c : {Way::Letters, Way::Exception})
    if (w.can(c) && w.outcome(c) == Outcome::Untried) return c;
  for (Outcome wanted : {Outcome::Full, Outcome::Required})
    for (Way c : {Way::Letters, Way::Exception})
      if (w.can(c) && w.outcome(c) == wanted) return c;
  return Way::None;
}

}  // namespace

std::size_t Learnt::line_count() const {
  std::size_t n = 0;
  for (const auto& b : bases) n += b.size();
  return n;
}

Learner::Learner() : count_(std::make_unique<FormCount>()), context_(std::make_unique<ContextCounts>()) {}
Learner::~Learner() = default;
Learner::Learner(Learner&&) noexcept = default;
Learner& Learner::operator=(Learner&&) noexcept = default;

bool Learner::read(const WorkingText& document, const LearnControl& control, long long before, long long total) {
  return read_document(document, control, before, total, true);
}

bool Learner::read_other_usage(const WorkingText& document, const LearnControl& control, long long before,
                               long long total) {
  return read_document(document, control, before, total, false);
}

bool Learner::read_document(const WorkingText& document, const LearnControl& control, long long before, long long total,
                            bool usage) {
  return count_document(document, ContextDocument(context::occurrences(document, {}, spelt_.get())), control, before,
                        total, usage);
}

bool Learner::count_document(const WorkingText& document, const ContextDocument& words, const LearnControl& control,
                             long long before, long long total, bool usage) {
  std::function<void(int)> progress;
  if (control.progress) {
    if (total <= 0) total = before + document.length();
    progress = [&](int pos) { control.progress(LearnPhase::Reading, 0, before + pos, total); };
  }
  if (!context_only_) count_->read(document, progress, control.stop_requested, usage);
  if (control.stop_requested && control.stop_requested()) return false;
  context_->learn(words);
  return !(control.stop_requested && control.stop_requested());
}

bool Learner::read_all(std::size_t count, const std::function<WorkingText(std::size_t)>& load,
                       const std::function<bool(std::size_t)>& other_usage, const LearnControl& control,
                       const std::function<void(std::size_t)>& counting) {
  // A document loaded and taken apart, waiting for its turn.
  struct Slot {
    std::optional<WorkingText> document;
    std::optional<ContextDocument> words;
    std::exception_ptr error;
    bool ready = false;
  };
  // Four threads keep the counting fed (unpacking and taking a book apart
  // take about as long as counting it) without holding many books at once.
  const std::size_t threads = std::min<std::size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u), count);
  // Documents loaded ahead of the one being counted, at most: each holds its
  // text and its occurrences.
  const std::size_t ahead = threads + 1;
  std::vector<Slot> slots(count);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0, counted = 0;
  bool quit = false;

  auto worker = [&] {
    // The title lines' matcher keeps a scratch state: one per thread.
    std::unique_ptr<context::SpeltOut> spelt;
    if (spelt_) spelt = std::make_unique<context::SpeltOut>(*titles_);
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return quit || next >= count || next < counted + ahead; });
        if (quit || next >= count) return;
        i = next++;
      }
      Slot slot;
      try {
        WorkingText document = load(i);
        slot.words.emplace(context::occurrences(document, {}, spelt.get()));
        slot.document.emplace(std::move(document));
      } catch (...) {
        slot.error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex);
        slot.ready = true;
        slots[i] = std::move(slot);
      }
      changed.notify_all();
    }
  };
  struct Pool {
    std::vector<std::thread> threads;
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& quit;
    ~Pool() {
      {
        std::lock_guard lock(mutex);
        quit = true;
      }
      changed.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } pool{{}, mutex, changed, quit};
  for (std::size_t t = 0; t < threads; ++t) pool.threads.emplace_back(worker);

  for (std::size_t i = 0; i < count; ++i) {
    Slot slot;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return slots[i].ready; });
      slot = std::move(slots[i]);
      slots[i] = Slot{};
      counted = i + 1;
    }
    changed.notify_all();
    if (slot.error) std::rethrow_exception(slot.error);
    if (counting) counting(i);
    const bool usage = !(other_usage && other_usage(i));
    if (!count_document(*slot.document, *slot.words, control, 0, 0, usage)) return false;
  }
  return true;
}

void Learner::spell_titled_by(const bases::TitleList& list) {
  spelt_.reset();
  titles_ = std::make_unique<bases::TitleList>(list);
  spelt_ = std::make_unique<context::SpeltOut>(*titles_);
  if (spelt_->empty()) spelt_.reset();
}

void give_back_large_blocks() {
#ifdef __GLIBC__
  // A fixed threshold: glibc otherwise raises it as mapped blocks are freed,
  // and the large blocks that follow come from the heap, which keeps them.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

bases::TitleList title_list_for_learning(const Database& db) {
  bases::TitleList list;
  try {
    bases::slova_init(db, list);
  } catch (const Error&) {
    list = {};  // the learning that follows reports what is wrong with the bases
  }
  return list;
}

Learnt learn(const std::vector<const WorkingText*>& documents, const Database& db, const LearnControl& control) {
  long long total = 0, before = 0;
  for (const WorkingText* d : documents) total += d->length();
  Learner learner;
  learner.spell_titled_by(title_list_for_learning(db));
  for (const WorkingText* d : documents) {
    if (!learner.read(*d, control, before, total)) {
      Learnt stopped;
      stopped.stopped = true;
      return stopped;
    }
    before += d->length();
  }
  return learner.learn(db, control);
}

namespace {

// What a base is on disk, for telling that it changed: empty when it is not there.
std::string stamp_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
         std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

// What the guess base learns from every word's majority form.
std::vector<guess::Sample> guess_samples_of(const std::vector<WordGroup>& groups) {
  std::vector<guess::Sample> samples;
  samples.reserve(groups.size());
  for (const WordGroup& g : groups)
    if (auto sample = guess::sample_of(g.form.bytes, g.form.faces)) samples.push_back(std::move(*sample));
  return samples;
}

// The guess base's lines, from the samples, beyond what the base holds
// already.
std::vector<std::string> guess_lines_of(const std::vector<guess::Sample>& samples, const Database& db) {
  guess::GuessModel model;
  for (const guess::Sample& sample : samples) model.learn(sample);
  const guess::GuessModel already = guess::read_guess_base(db.path(guess::kGuessBase));
  return model.lines(&already);
}

// The words to learn, each with the target its lines must reach.
std::vector<Word> words_of(std::vector<WordGroup>& groups) {
  std::vector<Word> words;
  words.reserve(groups.size());
  for (auto& g : groups) {
    Word w;
    w.target = word_target(g.form);
    for (const auto& f : g.form.faces) w.upper_faces.push_back(cp1251::uc(f));
    w.group = std::move(g);
    words.push_back(std::move(w));
  }
  return words;
}

// Where two words need one key, the commoner keeps it: the words' indexes,
// the commonest first.
std::vector<std::size_t> by_occurrences(const std::vector<Word>& words) {
  std::vector<std::size_t> priority(words.size());
  std::iota(priority.begin(), priority.end(), std::size_t{0});
  std::stable_sort(priority.begin(), priority.end(), [&](std::size_t a, std::size_t b) {
    return words[a].group.occurrences > words[b].group.occurrences;
  });
  return priority;
}

std::vector<TitledWord> titled_words_of(const std::vector<WordGroup>& titled_groups) {
  std::vector<TitledWord> titled;
  for (const WordGroup& g : titled_groups) {
    auto sw = titled_stage_words(g.form);
    if (!sw.empty()) titled.push_back({std::move(sw), g.occurrences, g.usage_occurrences});
  }
  // Where two titled words need one key (трⷪ҇це and трⷪ҇цѣ, both left as трце
  // by the title lines), the one the documents of the usage write the more
  // often keeps it, as they decide the title lines' shapes; the count in all
  // documents decides between words those do not hold.
  std::stable_sort(titled.begin(), titled.end(), [](const TitledWord& a, const TitledWord& b) {
    return std::tie(a.usage_occurrences, a.occurrences) > std::tie(b.usage_occurrences, b.occurrences);
  });

  return titled;
}

// A whole-word title line appended after the list meets a word as the
// list's own lines leave it: where they abbreviate it, the line must be
// written for the abbreviation. It then spells the word out wherever it is
// typed, so it is proposed only for a word the documents spell out more
// often than they write its abbreviation under a titla: counted in the
// documents of the usage followed, or in all of them where those hold the
// word neither way.
void spell_out_where_the_documents_do(std::vector<Word>& words, const std::vector<WordGroup>& titled_groups,
                                      const ExistingBases& existing) {
  // By modern letters: the list's lines write an и where the page has a
  // decimal i, an о for an omega, and so on.
  struct Titled {
    int all = 0, usage = 0;
  };
  std::unordered_map<std::string, Titled> titled_occurrences;
  for (const WordGroup& g : titled_groups) {
    Titled& t = titled_occurrences[cp1251::uc(modern_letters(g.form.bytes))];
    t.all += g.occurrences;
    t.usage += g.usage_occurrences;
  }
  TitleCopy title_copy(existing.titles);
  auto written_by_a_title_line = [&](const std::string& letters) {
    for (const bases::TitleEntry& e : existing.titles.entries)
      if (cp1251::uc(e.face).find("TITLE") != std::string::npos && !e.replacement.empty() &&
          letters.find(cp1251::lc(e.replacement)) != std::string::npos)
        return true;
    return false;
  };
  for (Word& w : words) {
    if (!w.target.exception) continue;
    std::string copy = title_copy(w.target.collected);
    // The list's lines (learnt ones among them) already spell it as it is
    // written.
    const bool abbreviated = copy != w.target.collected;
    if (abbreviated && cp1251::lc(copy) == w.group.form.bytes) continue;
    // A line for a word the lines leave alone is keyed on its own letters;
    // where those are what the lines leave of a titled word (стъ of ст҃ъ,
    // from свят), the line would catch that word too, and the commoner of
    // the two keeps the key. Only a titled word that a title line writes
    // counts (a letter numeral is the numeral step's).
    const auto it = titled_occurrences.find(cp1251::uc(modern_letters(cp1251::lc(copy))));
    if (!abbreviated && (it == titled_occurrences.end() || !written_by_a_title_line(cp1251::lc(copy)))) continue;
    const Titled titled_count = it == titled_occurrences.end() ? Titled{} : it->second;
    const bool by_usage = titled_count.usage + w.group.usage_occurrences > 0;
    const int titled_times = by_usage ? titled_count.usage : titled_count.all;
    const int spelt_times = by_usage ? w.group.usage_occurrences : w.group.occurrences;
    if (titled_times > 0 && titled_times >= spelt_times) {
      w.target.exception.reset();
      continue;
    }
    if (abbreviated) w.target.exception->word = cp1251::lc(copy);
  }
}

// A word that "titbase2.txt" already spells is tried that way first: its
// line is there, and spelling it by letters would only add lines that the
// title line overwrites.
void choose_first_ways(std::vector<Word>& words, const ExistingBases& existing) {
  for (Word& w : words) {
    const bool spelt = w.can(Way::Exception) && existing.exception_words.count(cp1251::uc(w.target.exception->word));
    w.way = spelt                   ? Way::Exception
            : w.can(Way::Letters)   ? Way::Letters
            : w.can(Way::Exception) ? Way::Exception
                                    : Way::None;
  }
}

// Builds the lines, converts every word with them and changes the way of the
// words that come out wrong, until no word changes or the last round is
// reached. Empty when the user stopped the checking.
std::optional<LearntLines> check_until_settled(std::vector<Word>& words, const std::vector<std::size_t>& priority,
                                               std::vector<TitledWord>& titled, const ExistingBases& existing,
                                               const LetterModel& letters, CheckDatabase& check,
                                               const LearnControl& control, LearnSummary& summary) {
  LearntLines lines;
  for (int round = 1;; ++round) {
    // The last round's lines are in the check's bases: let go before the
    // next are built, not after.
    lines = LearntLines{};
    lines = build(words, priority, titled, existing, letters);
    check.write(lines);

    struct Case {
      std::size_t word;
      bool required;
    };
    std::vector<CheckWord> typed;
    std::vector<Case> cases;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const Word& w = words[i];
      if (!w.built) continue;
      typed.push_back({w.target.modern, w.group.form.bytes, &w.upper_faces});
      cases.push_back({i, w.group.seen_small});
      typed.push_back({capitalised(w.target.modern), capitalised(w.group.form.bytes), &w.upper_faces});
      cases.push_back({i, w.group.seen_capital});
    }
    std::function<void(long long, long long)> progress;
    if (control.progress)
      progress = [&](long long done, long long all) { control.progress(LearnPhase::Checking, round, done, all); };
    const std::vector<bool> right = check.convert(typed, control.settings, progress, control.stop_requested);
    if (right.empty() && !typed.empty()) return std::nullopt;
    summary.check_rounds = round;

    std::vector<Outcome> now(words.size(), Outcome::Full);
    std::vector<bool> required_ok(words.size(), true);
    for (std::size_t k = 0; k < cases.size(); ++k) {
      if (right[k]) continue;
      now[cases[k].word] = Outcome::Required;
      if (cases[k].required) required_ok[cases[k].word] = false;
    }
    bool changed = false;
    const bool last = round == kMaxRounds;
    for (std::size_t i = 0; i < words.size(); ++i) {
      Word& w = words[i];
      if (w.way == Way::None) continue;
      Outcome o = !w.built || !required_ok[i] ? Outcome::Fail : now[i];
      // In the last round a word that fails is given up rather than tried
      // again: giving words up takes lines away and breaks no other word.
      const Way next = last ? (o == Outcome::Fail ? Way::None : w.way) : next_way(w, o);
      if (next != w.way) {
        w.way = next;
        changed = true;
      }
    }
    if (!changed) break;
    if (last) {
      lines = LearntLines{};
      lines = build(words, priority, titled, existing, letters);
      break;
    }
  }

  return lines;
}

void count_what_was_learnt(const std::vector<Word>& words, const std::vector<TitledWord>& titled,
                           LearnSummary& summary) {
  for (const Word& w : words) {
    if (w.way == Way::None || !w.built) continue;
    ++summary.learnt;
    ++(w.way == Way::Letters ? summary.by_letters : summary.by_exception);
    if (w.lines == 0) ++summary.settled;
  }
  summary.given_up = summary.distinct - summary.learnt;
  for (const TitledWord& t : titled) summary.titled_learnt += t.learnt;
}

}  // namespace

Learnt Learner::learn(const Database& db, const LearnControl& control) {
  Learnt result;
  // Taken before anything is read: a change that lands during the reading
  // makes the write refuse, never the other way round.
  for (std::size_t b = 0; b < kLearntBases.size(); ++b) result.read_as[b] = stamp_of(db.path(kLearntBases[b]));
  // The context records, from the same words.
  auto context_lines_of = [&] {
    const context::ContextModel already = context::read_context_base(db.path(context::kContextBase));
    std::vector<std::string> lines = context_->lines(1, kContextConfirming, &already);
    context_ = std::make_unique<ContextCounts>();
    return lines;
  };
  if (context_only_) {
    result.bases[kContextFile] = context_lines_of();
    return result;
  }
  result.summary.words_read = count_->counts().words;
  result.summary.titled = count_->counts().titled;
  result.summary.numerals = count_->counts().numerals;
  std::vector<WordGroup> groups = count_->majorities();
  std::vector<WordGroup> titled_groups = count_->titled_majorities();
  // Every form read is let go before the checks, which need only the
  // majorities; the learner starts afresh.
  count_ = std::make_unique<FormCount>();
  // The guess base's lines on a thread of their own, from the majorities'
  // samples, while the context records are counted and the words made
  // ready for the checks. The faults of the bases are told in the order
  // they were read one after another: the context base's, the guess base's,
  // then the others'.
  std::vector<std::string> guess_lines, context_lines;
  std::exception_ptr guess_error, context_error, later_error;
  std::vector<Word> words;
  std::vector<std::size_t> priority;
  std::vector<TitledWord> titled;
  ExistingBases existing;
  std::optional<LetterModel> letters;
  {
    const std::vector<guess::Sample> samples = guess_samples_of(groups);
    std::thread guessing([&] {
      try {
        guess_lines = guess_lines_of(samples, db);
      } catch (...) {
        guess_error = std::current_exception();
      }
    });
    try {
      context_lines = context_lines_of();
    } catch (...) {
      context_error = std::current_exception();
    }
    if (!context_error) {
      try {
        words = words_of(groups);
        result.summary.distinct = static_cast<int>(words.size());
        priority = by_occurrences(words);
        titled = titled_words_of(titled_groups);
        result.summary.titled_distinct = static_cast<int>(titled.size());
        read_existing(db, existing);
        letters.emplace(existing);
        spell_out_where_the_documents_do(words, titled_groups, existing);
        choose_first_ways(words, existing);
      } catch (...) {
        later_error = std::current_exception();
      }
    }
    guessing.join();
  }
#ifdef __GLIBC__
  // What the threads freed stays with their own heaps, where the checks that
  // follow on this thread cannot reuse it: given back, it does not add up
  // (the peak was 488 MB with it kept, 346 MB without, bench_learn_corpus).
  ::malloc_trim(0);
#endif
  if (context_error) std::rethrow_exception(context_error);
  if (guess_error) std::rethrow_exception(guess_error);
  if (later_error) std::rethrow_exception(later_error);

  CheckDatabase check(db);
  std::optional<LearntLines> lines =
      check_until_settled(words, priority, titled, existing, *letters, check, control, result.summary);
  if (!lines) {
    result.stopped = true;
    return result;
  }
  count_what_was_learnt(words, titled, result.summary);
  result.bases = std::move(*lines);
  result.bases[kContextFile] = std::move(context_lines);
  result.bases[kGuessFile] = std::move(guess_lines);
  return result;
}

void write_learnt(const Learnt& learnt, const Database& db) {
  const bases::WriteLock lock(db, "learn");
  for (const auto name : kLearntBases) {
    const std::string path = db.path(name);
    if (name == context::kContextBase || name == guess::kGuessBase) continue;
    if (!std::filesystem::is_regular_file(path)) throw Error(io_error_text(ENOENT), path);
  }
  // Each base that is to receive lines must be as learn() read it: lines
  // learnt from an older state would be added a second time, or after lines
  // that now settle their words. (The program's grabber adds the accent and
  // iat lists itself, between.)
  for (std::size_t b = 0; b < kLearntBases.size(); ++b) {
    const std::string path = db.path(kLearntBases[b]);
    if (!learnt.bases[b].empty() && stamp_of(path) != learnt.read_as[b])
      throw Error("changed since its lines were learnt (another writer of the database); learn again", path, 0,
                  bases::kNothingAdded);
  }
  for (const LearntFile optional : {kContextFile, kGuessFile}) {
    const std::string path = db.path(kLearntBases[optional]);
    if (!learnt.bases[optional].empty() && !std::filesystem::exists(path)) bases::rewrite_lines(path, {});
  }
  std::vector<bases::Appending> files;
  for (std::size_t b = 0; b < kLearntBases.size(); ++b)
    if (!learnt.bases[b].empty()) files.push_back({db.path(kLearntBases[b]), learnt.bases[b]});
  bases::append_all(files);
}

}  // namespace rubrikon::learning
