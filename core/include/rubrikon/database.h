#pragma once
// One open database directory: its bases, what is built from them and kept
// while they stay as they are (the look-up indexes, the context model), and
// where the directory came from. The stages, learning, maintenance and the
// front ends all work through one, so nothing about a database is kept in
// the process apart from the object that opened it: two databases open side
// by side share nothing, and closing one frees all it built.
//
// A Database is safe to use from several threads at once; what it builds is
// built once and handed out unchanged (a changed file gets a new build).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "rubrikon/database_dir.h"

namespace rubrikon {

class Database {
 public:
  // Opens the directory `dir`, with or without its final '/'. An empty `dir`
  // is the current directory, wherever that is at each read (the program's
  // empty database box).
  explicit Database(std::string dir);
  // Opens the directory find_database_dir chose, remembering how.
  explicit Database(const DatabaseDir& found);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  static std::shared_ptr<Database> open(std::string dir);

  // The directory, ending in '/' (empty: the current directory).
  const std::string& dir() const { return dir_; }
  // The file `name` of the database: dir() + name.
  std::string path(std::string_view name) const;

  DatabaseDir::Source source() const { return source_; }
  // The installed database the user's database was copied from when it was
  // opened; empty when none was copied.
  const std::filesystem::path& copied_from() const { return copied_from_; }

  // The one object of type Part this database keeps, made by Part's default
  // constructor at the first call (an index cache, the context model). It
  // lives as long as the database.
  template <class Part>
  Part& part() const {
    return *static_cast<Part*>(part_of(typeid(Part), [] {
      auto p = std::make_shared<Part>();
      return std::shared_ptr<void>(p, p.get());
    }));
  }

 private:
  void* part_of(std::type_index type, const std::function<std::shared_ptr<void>()>& make) const;

  std::string dir_;
  DatabaseDir::Source source_;
  std::filesystem::path copied_from_;
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace rubrikon
