#pragma once
// The coarse kind of a listed entry, used for icons, the content filter and
// searches.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quillmere {

class FileKind {
 public:
  enum Value : std::uint8_t { Folder = 0, Image = 1, Document = 2, SourceCode = 3, Archive = 4, Other = 5 };

  constexpr FileKind(Value value = Other) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // Folder for a folder; otherwise by the normalised extension (closed lists).
  static FileKind from_path(const std::filesystem::path& path, bool is_folder);
  // The same from the extension path_extension_view gives (none for no extension).
  static FileKind from_extension(std::optional<std::string_view> extension, bool is_folder);

 private:
  Value value_;
};

}  // namespace quillmere
