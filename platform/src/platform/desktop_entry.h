#pragma once
// Desktop entries (".desktop" files), the applications of a Linux desktop,
// read through GIO as the desktop's own menus read them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::platform {

struct DesktopEntryApplication {
  std::string name;  // Name, in the requested translation where there is one
  std::string desktop_file_id;
  std::optional<std::string> executable;  // the program Exec starts
  std::optional<std::string> category;    // the first of Categories
  bool operator==(const DesktopEntryApplication&) const = default;
};

// Desktop entries are small; a larger file is not read.
inline constexpr std::size_t desktop_entry_byte_limit = 1 << 20;

// The application a desktop entry file describes, when GIO accepts it as one
// (a "Desktop Entry" group first, Type=Application, the programs of Exec
// and TryExec installed). `locale`
// ("ko", "ja", "zh_CN"; "C" for none) picks the translation of Name. A path
// that is not a regular file, or is larger than the limit, gives nothing.
std::optional<DesktopEntryApplication> read_desktop_entry_application(const std::filesystem::path& path,
                                                                      std::string_view locale);

// The desktop file id of a path: relative to an "applications" folder of the
// XDG data folders with "/" replaced by "-" (kde/org.kde.dolphin.desktop
// gives kde-org.kde.dolphin.desktop), else the file name.
std::string desktop_file_id_for_path(const std::filesystem::path& path);

}  // namespace quillmere::platform
