#pragma once
// Packages: folders that the desktop shows as one item (applications,
// bundles, documents stored as folders).

#include <filesystem>
#include <string_view>

namespace quillmere::native {

// "app", "appex", "bundle", "framework", "plugin", "kext", "pkg", "mpkg",
// "pages", "numbers", "key", "rtfd", "xcodeproj", "xcworkspace", "playground",
// compared ignoring ASCII case; the extension must be valid UTF-8 and shorter
// than 16 bytes.
bool native_is_package_extension(std::string_view extension);

// True when the path's own extension is a package extension.
bool native_has_package_extension(const std::filesystem::path& path);

// True when the path or any of its ancestors has a package extension.
bool native_is_macos_package_context_path(const std::filesystem::path& path);

}  // namespace quillmere::native
