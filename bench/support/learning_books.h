#pragma once
// The books of the learning corpus (its .txt.xz files), in name order.

#include <algorithm>
#include <filesystem>
#include <vector>

namespace rubrikon::bench {

inline std::vector<std::filesystem::path> learning_books(const std::filesystem::path& corpus) {
  std::vector<std::filesystem::path> books;
  for (const auto& e : std::filesystem::directory_iterator(corpus))
    if (e.path().string().ends_with(".txt.xz")) books.push_back(e.path());
  std::sort(books.begin(), books.end());
  return books;
}

}  // namespace rubrikon::bench
