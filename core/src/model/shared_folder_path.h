#pragma once
// A path that never changes, held by many owners at the cost of one pointer
// each: the folder of a listing, shared by every entry the listing made.
// Copies share the one path (an atomic count of owners); the last owner to
// go frees it. Safe to copy and drop on any thread.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace quillmere {

class SharedFolderPath {
 public:
  SharedFolderPath() = default;
  explicit SharedFolderPath(std::filesystem::path path) : node_(new Node{{1}, std::move(path)}) {}

  SharedFolderPath(const SharedFolderPath& other) noexcept : node_(other.node_) { hold(); }
  SharedFolderPath(SharedFolderPath&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  SharedFolderPath& operator=(const SharedFolderPath& other) noexcept {
    SharedFolderPath copy(other);
    std::swap(node_, copy.node_);
    return *this;
  }
  SharedFolderPath& operator=(SharedFolderPath&& other) noexcept {
    SharedFolderPath taken(std::move(other));
    std::swap(node_, taken.node_);
    return *this;
  }
  ~SharedFolderPath() { release(); }

  // The path; the empty path when none was given.
  const std::filesystem::path& get() const { return node_ != nullptr ? node_->path : empty_path(); }
  // Whether both hold the very same path object (not merely equal paths).
  bool shares_with(const SharedFolderPath& other) const { return node_ == other.node_; }

 private:
  struct Node {
    std::atomic<std::uint32_t> owners;
    const std::filesystem::path path;
  };

  static const std::filesystem::path& empty_path() {
    static const std::filesystem::path empty;
    return empty;
  }
  void hold() const noexcept {
    if (node_ != nullptr) node_->owners.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept {
    // The last owner's decrement must see every other owner's last use.
    if (node_ != nullptr && node_->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete node_;
    node_ = nullptr;
  }

  Node* node_ = nullptr;
};

}  // namespace quillmere
