/*
 * Tells by extension whether a path is a package or lies inside one; each test builds on the one
 * before it.
 */
#include "native/formatting_files/package_paths.h"

#include <array>
#include <optional>
#include <string>

#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

constexpr std::array<std::string_view, 15> kPackageExtensions = {
    "app",   "appex",   "bundle", "framework", "plugin",    "kext",        "pkg",       "mpkg",
    "pages", "numbers", "key",    "rtfd",      "xcodeproj", "xcworkspace", "playground"};

}  // namespace

bool native_is_package_extension(std::string_view extension) {
  // The longest known extension has 11 bytes, so the length limit turns away nothing that could
  // match.
  if (extension.size() >= 16 || !is_valid_utf8(extension)) return false;
  for (std::string_view known : kPackageExtensions) {
    if (equals_ignoring_ascii_case(extension, known)) return true;
  }
  return false;
}

bool native_has_package_extension(const std::filesystem::path& path) {
  const std::optional<std::string_view> extension = path_extension_view(path);
  return extension && native_is_package_extension(*extension);
}

bool native_is_macos_package_context_path(const std::filesystem::path& path) {
  std::optional<std::filesystem::path> current = path;
  // The path itself is tested first, then each parent until none is left: "/a/Foo.app/Contents/x"
  // matches at its second parent.
  while (current) {
    if (native_has_package_extension(*current)) return true;
    current = path_parent(*current);
  }
  return false;
}

}  // namespace quillmere::native
