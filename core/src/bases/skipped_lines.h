#pragma once
// The wrong lines counted while the bases were read for the look-ups and the
// title list, kept by the database with the stamp of the file they were
// counted in: the count of the lines passed over then needs no second read
// of the bases while they stay as they were.

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace rubrikon {
class Database;
}

namespace rubrikon::bases_detail {

// `count` wrong lines in the base `name` of `db`, as it was with fstat() `st`.
void note_skipped(const Database& db, std::string_view name, const struct stat& st, std::size_t count);
// The count noted for `name` when it was noted for the file as it is (`st`).
std::optional<std::size_t> noted_skipped(const Database& db, std::string_view name, const struct stat& st);

}  // namespace rubrikon::bases_detail
