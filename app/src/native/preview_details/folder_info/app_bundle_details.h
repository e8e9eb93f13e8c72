#pragma once
// The facts the folder details show that come from the folder itself and,
// for an application, from its description: permissions and owner, the
// date it arrived, an application bundle's Info.plist, the processor
// architectures of its executable and its App Store receipt, or a desktop
// entry's name, id, program and category. Each runs on a loader thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/preview_details/folder_info/folder_details.h"

namespace quillmere::native {

// What the loader starts for a path, decided by its name alone (the window
// thread never asks the file system): "app" (any ASCII case) is an
// application bundle, "desktop" a desktop entry candidate, else a folder.
enum class NativeFolderDetailsTarget : std::uint8_t { Folder, AppBundle, DesktopEntry };
NativeFolderDetailsTarget native_folder_details_target(const std::filesystem::path& path);

// "r", "w", "x" or "-" for the bits 0400 down to 0001: 0644 gives rw-r--r--.
std::string native_permission_mode_label(std::uint32_t mode);
// The label, one space and the low twelve bits in octal with at least four
// digits in parentheses: rwxrwxrwx (1777).
std::string native_permissions_text(std::uint32_t mode);

// The <string> value after <key>key</key> in a property list's XML text,
// found by a plain text search, trimmed, entities replaced, Hangul composed;
// none for a missing key, another value type or an empty value.
std::optional<std::string> native_info_plist_string_value(std::string_view xml, std::string_view key);

// public.app-category.developer-tools gives "Developer Tools"; an identifier
// without that prefix is returned unchanged.
std::string native_app_category_label(std::string_view identifier);

// The architectures named by the first bytes of a Mach-O executable, in
// header order with consecutive repeats removed (at most 16 entries of a
// universal header are read); empty for anything else.
std::vector<std::string> native_mach_o_architectures(std::string_view bytes);

// An application bundle's details from Contents/Info.plist (XML or binary,
// at most 1 MiB) and its executable.
NativeAppBundleDetails native_app_bundle_details(const std::filesystem::path& bundle);

// A desktop entry GIO accepts as an application, with Name in the interface
// language; none otherwise.
std::optional<NativeAppBundleDetails> native_desktop_application_details(const std::filesystem::path& file);

// The basic details of the loader's first message: permissions, owner and
// the date added (the birth time, links followed); "last opened" is not
// recorded here. The application record for a bundle or an accepted desktop
// entry.
NativeFolderBasicDetails native_folder_basic_details(const std::filesystem::path& path,
                                                     NativeFolderDetailsTarget target);

}  // namespace quillmere::native
