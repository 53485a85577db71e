#pragma once
// What the benches that run rubrikon-cli as a user does share: a copy of the
// shipped database settled as a user's is, and the machine's load printed
// with their figures.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace rubrikon::bench {

// Copies the shipped bases (`source`/data/base, its hidden files left out)
// into the folder `db`, dated an hour back, as a user's database is: the
// compiled image takes the stamps of settled bases on trust, where it hashes
// the bytes of bases changed in the last seconds. Their change times cannot
// be set back: the copy is then left to settle as a user's does.
inline void copy_settled_database(const std::filesystem::path& source, const std::filesystem::path& db) {
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(source / "data" / "base"))
    if (e.is_regular_file() && e.path().filename().string().front() != '.') {
      fs::copy_file(e.path(), db / e.path().filename());
      fs::last_write_time(db / e.path().filename(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
}

// The load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace rubrikon::bench
