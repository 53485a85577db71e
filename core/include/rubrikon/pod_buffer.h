#pragma once
// A growable array of plain values (trivially copyable) that grows with
// realloc(): a large array lives in pages of its own, which the system
// moves to a larger place without copying them, so growing a text of 100 MB
// never holds the old array and the new one at once, as std::vector does.
// Capacity not yet written takes no memory.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace rubrikon {

template <class T>
class PodBuffer {
  static_assert(std::is_trivially_copyable_v<T>, "PodBuffer holds plain values only");

 public:
  PodBuffer() = default;
  PodBuffer(const PodBuffer& o) { *this = o; }
  PodBuffer(PodBuffer&& o) noexcept { swap(o); }
  PodBuffer& operator=(const PodBuffer& o) {
    if (this != &o) {
      clear();
      reserve(o.size_);
      if (o.size_) std::memcpy(data_, o.data_, o.size_ * sizeof(T));
      size_ = o.size_;
    }
    return *this;
  }
  PodBuffer& operator=(PodBuffer&& o) noexcept {
    PodBuffer(std::move(o)).swap(*this);
    return *this;
  }
  ~PodBuffer() { std::free(data_); }

  void swap(PodBuffer& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(capacity_, o.capacity_);
  }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  // Room for `n` values in all: exactly that much.
  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    void* p = std::realloc(data_, n * sizeof(T));
    if (!p) throw std::bad_alloc();
    data_ = static_cast<T*>(p);
    capacity_ = n;
  }
  // New values are value-initialised (zero).
  void resize(std::size_t n) {
    if (n > capacity_) reserve(n);
    if (n > size_) std::memset(static_cast<void*>(data_ + size_), 0, (n - size_) * sizeof(T));
    size_ = n;
  }
  // New values are left as the memory was: for room that is written before
  // it is read (untouched pages take no memory).
  void resize_uninitialized(std::size_t n) {
    if (n > capacity_) reserve(n);
    size_ = n;
  }
  void push_back(const T& v) {
    if (size_ == capacity_) reserve(grown(size_ + 1));
    data_[size_++] = v;
  }
  // Drops the values from `first` to the end.
  void truncate(std::size_t first) {
    if (first < size_) size_ = first;
  }
  void clear() { size_ = 0; }
  // Gives the memory back.
  void release() {
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

  // The capacity to grow to for `least` values: an eighth more than now, so
  // that growing one value at a time stays linear in all.
  std::size_t grown(std::size_t least) const { return std::max(least, capacity_ + capacity_ / 8 + 16); }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

}  // namespace rubrikon
