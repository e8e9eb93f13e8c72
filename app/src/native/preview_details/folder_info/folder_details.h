#pragma once
// What the folder details loader gathers about a folder, an application
// bundle or a desktop application, and the messages its threads send.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/file_entry.h"

namespace quillmere::native {

// Totals of everything below a folder. Nothing is known yet while both
// counts are 0 and the scan is not complete.
struct NativeFolderContentsSummary {
  std::uint64_t file_count = 0;       // every entry that is not a folder (links, pipes, devices included)
  std::uint64_t folder_count = 0;     // the folder itself not counted
  std::uint64_t total_bytes = 0;      // logical sizes, saturating
  std::uint64_t allocated_bytes = 0;  // allocated 512-byte blocks times 512, saturating
  bool complete = false;              // the scan ran to its end
  bool operator==(const NativeFolderContentsSummary&) const = default;
};

inline bool native_folder_contents_known(const NativeFolderContentsSummary& contents) {
  return contents.complete || contents.file_count != 0 || contents.folder_count != 0;
}

// An application bundle (a folder whose extension is "app"), or a desktop
// entry file, which is how Linux desktops describe applications.
enum class NativeApplicationKind : std::uint8_t { Bundle, DesktopEntry };

struct NativeAppBundleDetails {
  NativeApplicationKind kind = NativeApplicationKind::Bundle;
  std::vector<std::string> architectures{};  // "arm64", "x86_64", "i386", "ppc", in header order
  std::optional<std::string> name{};
  std::optional<std::string> version{};
  std::optional<std::string> build{};
  std::optional<std::string> bundle_identifier{};  // a desktop entry's desktop file id
  std::optional<std::string> executable{};
  std::optional<std::string> minimum_system_version{};
  std::optional<std::string> category{};
  std::optional<std::string> copyright{};
  bool operator==(const NativeAppBundleDetails&) const = default;
};

// The basic details: permissions, owner, dates and the application record.
struct NativeFolderBasicDetails {
  std::optional<std::string> permissions{};  // "rwxr-xr-x (0755)"
  std::optional<std::string> owner{};        // "user:group"
  std::optional<NativeAppBundleDetails> app{};
  std::optional<FileTime> date_added{};
  std::optional<FileTime> last_opened{};
  // The path named a folder (links followed); a desktop entry is a file.
  bool is_folder = false;
  bool operator==(const NativeFolderBasicDetails&) const = default;
};

// The growing snapshot of one folder's details; panes copy it.
struct NativeFolderDetails {
  std::optional<std::string> permissions{};
  std::optional<std::string> owner{};
  std::optional<NativeAppBundleDetails> app{};
  std::optional<FileTime> date_added{};
  std::optional<FileTime> last_opened{};
  NativeFolderContentsSummary contents{};
  bool operator==(const NativeFolderDetails&) const = default;
};

// One message of the worker thread: Basic or Contents (progress with
// complete false, or the final totals).
using NativeFolderDetailsUpdate = std::variant<NativeFolderBasicDetails, NativeFolderContentsSummary>;

}  // namespace quillmere::native
