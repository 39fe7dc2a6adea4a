#pragma once
// A stack with a lock of its own that push and pop do not take: the caller holds it (or a
// lock that covers the stack). Storage grows and is kept, so steady push/pop never allocates.

#include <cstddef>
#include <mutex>
#include <vector>

namespace net {

template <class T>
class ThreadStack {
 public:
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

  void push(T item) { items_.push_back(item); }

  bool pop(T& item) {
    if (items_.empty()) return false;
    item = items_.back();
    items_.pop_back();
    return true;
  }

  int count() const { return static_cast<int>(items_.size()); }
  void reserve(std::size_t n) { items_.reserve(n); }

 private:
  std::mutex mutex_;
  std::vector<T> items_;
};

}  // namespace net
