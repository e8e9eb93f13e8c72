#pragma once
// A path held as the first bytes of a text that other paths share. Lists of
// accumulated paths (the address-bar segments of a path, the rows of a deep
// folder tree) then cost memory linear in their longest path, where one
// std::filesystem::path each, with its own list of components, costs the
// square of the depth.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace quillmere {

class SharedPath {
 public:
  SharedPath() = default;
  // A path of its own.
  SharedPath(const std::filesystem::path& path)  // NOLINT: converts implicitly, as the path it stands for
      : text_(std::make_shared<const std::string>(path.native())), length_(text_->size()) {}
  SharedPath(const char* path) : SharedPath(std::filesystem::path(path)) {}  // NOLINT
  // The first `length` bytes of `text`, which may grow later but whose first
  // bytes never change.
  SharedPath(std::shared_ptr<const std::string> text, std::size_t length) : text_(std::move(text)), length_(length) {}

  std::string_view native() const { return text_ ? std::string_view(*text_).substr(0, length_) : std::string_view(); }
  std::filesystem::path path() const { return std::filesystem::path(std::string(native())); }
  operator std::filesystem::path() const { return path(); }  // NOLINT: stands in for the path it names

  bool empty() const { return length_ == 0; }
  friend bool operator==(const SharedPath& a, const SharedPath& b) { return a.native() == b.native(); }
  friend bool operator==(const SharedPath& a, const std::filesystem::path& b) { return a.native() == b.native(); }

 private:
  std::shared_ptr<const std::string> text_;
  std::size_t length_ = 0;
};

}  // namespace quillmere
