#pragma once
// Learning by majority: the bases learn from hand-accented documents what
// the conversion must make of every word in them.
//
// Every occurrence of every word of the documents is read as the grabber
// reads it (grabber/grab_words.h). Occurrences are the same word when their
// modern-letter forms (modern_letters.h) are equal after uc, since that form
// is what the conversion is given; of the forms a word is written in, letters
// and faces together, the one most of its occurrences have is learnt (a tie
// goes to the form met first). Numerals are left to the numeral step, and
// the letters of words under a titla to the title list; but a titled word's
// accent and iats are placed by the accent and iat stages on the letters the
// title line leaves, which are the letters it is written with: for every
// such written form (the majority of its occurrences), accent and iat lines
// are proposed after those of every untitled word, and kept where no
// untitled word needs the key otherwise.
//
// A word that the title lines abbreviate but the documents spell out gets a
// whole-word title line that spells it out again, where the documents spell
// it out more often than they title it; documents read as of another usage
// (Learner::read_other_usage) are left out of that count, unless the others
// hold the word neither way.
//
// For a learnt word, lines are proposed for:
//   "udbasen.txt"   its accent, types written as the manual stage writes them
//                   ("Acute", "Grave", "Circumflex"), a first-letter accent
//                   (a face joining breathing and accent) at position 1, and
//                   "WORD 1 none" for a word without accent;
//   "iatbasen.txt"  its whole iat chain, ending with position 0;
//   "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt"
//                   fragments that make the letter steps of the titles pass
//                   write its fita, igicsa, omega and zelo: whole words,
//                   longest first, with exception lines (position 0) where a
//                   shorter fragment would fire inside a longer word;
//   "titbase2.txt"  for a word the letter lines cannot spell (an ѿ, ѱ or ѯ,
//                   a decimal i before a consonant, an erok, a capital Є, an
//                   iat at the start of a word), a whole-word line whose
//                   replacement the later passes turn into the word.
//   "ctxbasen.txt"  for every word written in more than one form, how often
//                   each form was seen and how often beside each neighbour
//                   (rubrikon/context/context_base.h), for the context stage;
//   "guessbasen.txt" what the endings and the letters around each letter of
//                   every learnt word's majority form say, for the guess of
//                   the words no base knows (rubrikon/guess/guess_base.h):
//                   the records the base lacks;
// Then every learnt word is checked: the eight automatic stages are run on
// its modern-letter form (in small letters, and with a capital, as the
// documents write it) in a private copy of the database holding the lines
// learnt so far. Only words that come out exactly right keep their lines;
// a word that fails is tried the other way (by exception instead of by
// letters) and otherwise given up, and the check is repeated until every
// word that keeps lines comes out right.
//
// What the bases already say wins: the lines are meant to be appended after
// the existing ones, so a look-up meets an existing line first. No line is
// proposed for a word whose existing first line already settles it, and a
// word that an existing line gets wrong is given up.
//
// learn() only proposes; write_learnt() appends. Between them the front end
// shows how many lines each base would receive.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rubrikon/bases/title_list.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {
class Database;
}

namespace rubrikon::learning_detail {
class ContextCounts;
class ContextDocument;
class FormCount;
}  // namespace rubrikon::learning_detail
namespace rubrikon::context {
class SpeltOut;
}  // namespace rubrikon::context

namespace rubrikon::learning {

enum class LearnPhase { Reading, Checking };

struct LearnControl {
  // Reading: `done` of `total` characters over all documents. Checking:
  // round `round` (from 1), `done` of `total` characters of its text. May be
  // empty.
  std::function<void(LearnPhase phase, int round, long long done, long long total)> progress;
  // Polled between words and between the stages of a check; when it answers
  // true, learn() returns a result with `stopped` set and no lines.
  std::function<bool()> stop_requested;
  // The settings the conversion will run with (omikron or omega for a
  // word-initial о); nullptr: those of program start.
  const Settings* settings = nullptr;
};

// The bases that learning writes, in the order of Learnt::bases.
inline constexpr std::array<std::string_view, 9> kLearntBases = {"udbasen.txt",  "iatbasen.txt", "fbasen.txt",
                                                                 "vbasen.txt",   "wbasen.txt",   "sbasen.txt",
                                                                 "titbase2.txt", "ctxbasen.txt", "guessbasen.txt"};

struct LearnSummary {
  int words_read = 0;       // every word of the documents
  int titled = 0;           // of them under a titla, not learnt
  int numerals = 0;         // of them with digits, not learnt
  int distinct = 0;         // words (modern-letter forms) among the others
  int learnt = 0;           // of them checked right with the bases and the learnt lines
  int by_letters = 0;       // of those, spelt by letter lines
  int by_exception = 0;     // spelt by a titbase2.txt line
  int settled = 0;          // of those, needing no new line: the bases, or the lines
                            // learnt for other words, already give them
  int given_up = 0;         // distinct - learnt
  int titled_distinct = 0;  // written forms under a titla (letter numerals among them)
  int titled_learnt = 0;    // of them given accent and iat lines (not checked by converting)
  int check_rounds = 0;     // conversions run to check
};

struct Learnt {
  std::array<std::vector<std::string>, kLearntBases.size()> bases;  // page-byte lines to append
  LearnSummary summary;
  bool stopped = false;
  std::size_t line_count() const;
  // Each learnt base as learn() found it (file, size, time): the lines are
  // what those bases lack, and write_learnt() refuses them once a base has
  // changed since.
  std::array<std::string, kLearntBases.size()> read_as;
};

// Learns from `documents` what the bases of `db` lack.
// Every base the conversion reads must exist there; a missing or malformed
// one fails as it fails the conversion (rubrikon::Error with path and line).
// The database is only read.
Learnt learn(const std::vector<const WorkingText*>& documents, const Database& db, const LearnControl& control = {});

// The same, for documents read one at a time, so that a large corpus need
// not be in memory all at once: read() every document, then learn(). The
// result is that of learn() above given the same documents in the same order.
class Learner {
 public:
  Learner();
  ~Learner();
  Learner(Learner&&) noexcept;
  Learner& operator=(Learner&&) noexcept;

  // Reads the words of `document`. Progress goes to control.progress as
  // characters `before` + done of `total` (0: of this document alone).
  // False when a stop was requested; the words read so far stay counted.
  bool read(const WorkingText& document, const LearnControl& control = {}, long long before = 0, long long total = 0);
  // The same for a document whose spelling of the abbreviated words is not
  // the usage to follow (an edition that spells out what the others title):
  // everything is learnt from it, but whether a word the title lines
  // abbreviate is spelt out again is judged on the other documents alone.
  bool read_other_usage(const WorkingText& document, const LearnControl& control = {}, long long before = 0,
                        long long total = 0);

  // Reads `count` documents as read() and read_other_usage() one after
  // another would, in order: `load(i)` gives document i, and is called on
  // several threads at once, a few documents ahead of the one being counted,
  // so that unpacking and taking apart the next documents overlap with
  // counting this one. `other_usage(i)` (may be empty: none) says which to
  // read as of another usage; `counting(i)`, on the calling thread, is called
  // just before document i is counted. What `load` throws is thrown here
  // when the documents before have been counted, none after. Progress goes to
  // control.progress per document, as read() with `total` 0 reports it.
  // False when a stop was requested.
  bool read_all(std::size_t count, const std::function<WorkingText(std::size_t)>& load,
                const std::function<bool(std::size_t)>& other_usage, const LearnControl& control = {},
                const std::function<void(std::size_t)>& counting = {});

  // The documents read after this key their titled words, as context
  // neighbours, as the context stage will meet them in a typed text, by the
  // title lines of `list` (context/spelt_out.h). learn() above does so with
  // the title lines of its database.
  void spell_titled_by(const bases::TitleList& list);
  // Learns the context records alone (the other bases get no lines): run
  // once the title lines are final, so that the titled neighbours are keyed
  // as those lines leave their words (scripts/build-base does so last).
  void set_context_only(bool on) { context_only_ = on; }

  // What the documents read teach the bases of `db`, as learn() above.
  // The words read are let go: the learner starts afresh.
  Learnt learn(const Database& db, const LearnControl& control = {});

 private:
  bool read_document(const WorkingText& document, const LearnControl& control, long long before, long long total,
                     bool usage);
  bool count_document(const WorkingText& document, const learning_detail::ContextDocument& words,
                      const LearnControl& control, long long before, long long total, bool usage);

  std::unique_ptr<learning_detail::FormCount> count_;
  std::unique_ptr<learning_detail::ContextCounts> context_;
  std::unique_ptr<bases::TitleList> titles_;
  std::unique_ptr<context::SpeltOut> spelt_;
  bool context_only_ = false;
};

// Has this process give every large block (128 KiB and more) back to the
// system when it is freed. Learning a corpus frees a book's text and words
// once they are counted, and large blocks of every size follow; kept for
// reuse, they left the process half as large again as what it held. For a
// process that learns a corpus (the learn command calls it first): it holds
// for the whole process.
void give_back_large_blocks();

// The title list of `db` for Learner::spell_titled_by; empty when the
// database cannot give one (learning then fails on it as the conversion does).
bases::TitleList title_list_for_learning(const Database& db);

// Appends the lines of `learnt` to the bases of `db`, each after its
// last line. The first seven bases must exist: they are checked before any is
// touched ("File not found" with the path); a missing context or guess base,
// which reads as empty, is created. The append is whole or nothing
// across the bases (see bases::append_all), under the database's write
// lock. A base to receive lines that another writer changed since learn() read it (two
// learns of one document at once would both add its lines) fails the write
// with its path, nothing added: learn again, or hold the write lock from
// before learn() to after the write. The title list in memory does
// not see "titbase2.txt" change until it is loaded again.
void write_learnt(const Learnt& learnt, const Database& db);

}  // namespace rubrikon::learning
