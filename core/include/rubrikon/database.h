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

#include <array>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "rubrikon/database_dir.h"

namespace rubrikon {

namespace bases_detail {
class BaseImage;
}

class Database {
 public:
  // Image::Use: the indexes are read from the compiled image of the bases
  // when it holds them as the files now are, and what is built from the text
  // is written to it when the database is closed (bases/base_image.h).
  // Image::None: always built from the text (a scratch copy of the bases).
  enum class Image { Use, None };

  // Opens the directory `dir`, with or without its final '/'. An empty `dir`
  // is the current directory, wherever that is at each read (the program's
  // empty database box).
  explicit Database(std::string dir, Image image = Image::Use);
  // Opens the directory find_database_dir chose, remembering how.
  explicit Database(const DatabaseDir& found, Image image = Image::Use);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  static std::shared_ptr<Database> open(std::string dir, Image image = Image::Use);

  // Writes the compiled image now, when anything was built since it was read
  // (closing the database does the same). Errors are not reported: the
  // image only saves time.
  void save_image() const;
  // The image, or nullptr for Image::None.
  bases_detail::BaseImage* image() const { return image_.get(); }

  // The directory, ending in '/' (empty: the current directory).
  const std::string& dir() const { return dir_; }
  // The file `name` of the database: dir() + name.
  std::string path(std::string_view name) const;

  DatabaseDir::Source source() const { return source_; }
  // The installed database the user's database was copied from when it was
  // opened; empty when none was copied.
  const std::filesystem::path& copied_from() const { return copied_from_; }

  // The one object of type Part this database keeps, made at the first call
  // (an index cache, the context model) from the database when Part can be
  // made from one, else by its default constructor. It lives as long as the
  // database.
  //
  // The look-ups ask for their part at every word, from every thread: once
  // made, a part is found without a lock.
  template <class Part>
  Part& part() const {
    static const std::size_t slot = next_part_slot();
    if (slot < kFastParts)
      if (void* p = fast_[slot].load(std::memory_order_acquire)) return *static_cast<Part*>(p);
    Part& made = *static_cast<Part*>(part_of(typeid(Part), [this] {
      std::shared_ptr<Part> p;
      if constexpr (std::is_constructible_v<Part, const Database&>)
        p = std::make_shared<Part>(*this);
      else
        p = std::make_shared<Part>();
      return std::shared_ptr<void>(p, p.get());
    }));
    if (slot < kFastParts) fast_[slot].store(&made, std::memory_order_release);
    return made;
  }

 private:
  void* part_of(std::type_index type, const std::function<std::shared_ptr<void>()>& make) const;
  // A number for each type of part, the same for every database.
  static std::size_t next_part_slot();
  static constexpr std::size_t kFastParts = 16;
  mutable std::array<std::atomic<void*>, kFastParts> fast_{};

  std::string dir_;
  DatabaseDir::Source source_;
  std::filesystem::path copied_from_;
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<bases_detail::BaseImage> image_;
};

}  // namespace rubrikon
