#pragma once
// The check of learnt words: the eight automatic stages, run on the words'
// modern-letter forms in a private copy of the database that holds the
// learnt lines after the existing ones.

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rubrikon/learning/learning.h"
#include "rubrikon/pass_context.h"

namespace rubrikon::learning_detail {

using LearntLines = std::array<std::vector<std::string>, learning::kLearntBases.size()>;

struct CheckWord {
  std::string typed;                      // what the conversion is given
  std::string bytes;                      // what must come out
  const std::vector<std::string>* faces;  // with these faces, upper-cased (compared after uc)
};

// The copy lives in one folder per process, made on first use and removed
// at exit; one check runs in it at a time. The copy is one Database for the
// life of the process, so the look-ups keep one index per base of it however
// often learning runs.
class CheckDatabase {
 public:
  explicit CheckDatabase(const Database& db);
  CheckDatabase(const CheckDatabase&) = delete;
  CheckDatabase& operator=(const CheckDatabase&) = delete;

  // Every base the conversion reads, as the database has it, then `lines`.
  void write(const LearntLines& lines);

  // Converts the words, each on a line of its own; true for each word that
  // came out exactly. Empty when a stop was requested. The words are
  // converted in `parts` texts side by side (0: one per 4096 words, on up to
  // eight threads), which gives what one text would.
  std::vector<bool> convert(const std::vector<CheckWord>& words, const Settings* settings,
                            const std::function<void(long long done, long long total)>& progress,
                            const std::function<bool()>& stop, std::size_t parts = 0) const;

 private:
  std::unique_lock<std::mutex> lock_;
  const Database& from_;
  std::shared_ptr<Database> copy_;
};

}  // namespace rubrikon::learning_detail
