/*
 * Ties a database directory to what is built from its bases. A Database keeps the directory with a
 * closing slash, a BaseImage when one is wanted, and a map of parts, one for each type, made on
 * first request and kept until the Database goes. PassContext hands the database to a pass.
 */
#include "rubrikon/database.h"

#include "bases/base_image.h"
#include "rubrikon/pass_context.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace rubrikon {

struct Database::Parts {
  std::mutex mutex;
  std::map<std::type_index, std::shared_ptr<void>> made;
};

namespace {

std::string with_slash(std::string dir) {
  // An empty directory stays empty, so names joined to it are relative to the current directory.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

Database::Database(std::string dir, Image image)
    : dir_(with_slash(std::move(dir))), source_(DatabaseDir::Source::Given), parts_(std::make_unique<Parts>()) {
  if (image == Image::Use) image_ = std::make_unique<bases_detail::BaseImage>(dir_);
}

Database::Database(const DatabaseDir& found, Image image)
    : dir_(with_slash(found.path.string())),
      source_(found.source),
      copied_from_(found.copied_from),
      parts_(std::make_unique<Parts>()) {
  if (image == Image::Use) image_ = std::make_unique<bases_detail::BaseImage>(dir_);
}

Database::~Database() {
  // The parts first: nothing is put in the image once it is written.
  parts_.reset();
  save_image();
}

std::shared_ptr<Database> Database::open(std::string dir, Image image) {
  return std::make_shared<Database>(std::move(dir), image);
}

void Database::save_image() const {
  if (image_) image_->save();
}

std::string Database::path(std::string_view name) const {
  std::string p;
  p.reserve(dir_.size() + name.size());
  p.append(dir_);
  p.append(name);
  return p;
}

std::size_t Database::next_part_slot() {
  static std::atomic<std::size_t> slots{0};
  return slots.fetch_add(1, std::memory_order_relaxed);
}

void* Database::part_of(std::type_index type, const std::function<std::shared_ptr<void>()>& make) const {
  const std::lock_guard<std::mutex> lock(parts_->mutex);
  std::shared_ptr<void>& p = parts_->made[type];
  // make() runs under the lock, so a type's part is made once; it must not ask this database for
  // another part, as the mutex is not recursive. If it throws, the entry stays null and the next
  // call tries again.
  if (!p) p = make();
  return p.get();
}

Database& PassContext::db() const {
  if (!database) throw std::logic_error("a pass that reads the bases was given no database");
  return *database;
}

}  // namespace rubrikon
