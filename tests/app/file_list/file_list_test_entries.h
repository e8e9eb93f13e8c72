/*
 * Gives tests ready-made entries with fixed times, reads the names back from a list, and switches
 * the process time zone for the length of a scope. folder_entry builds on file_entry and then
 * overwrites the kind and the directory flag, so a change to the file builder reaches folders too.
 */
#pragma once
// Small builders of entries for the file view's rule tests.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/file_entry.h"

namespace quillmere::native::testing {

inline FileEntry file_entry(std::string name, std::optional<std::uint64_t> size = std::nullopt,
                            std::optional<std::int64_t> modified_seconds = std::nullopt,
                            std::string folder = "/data") {
  FileEntry entry;
  // The path needs the name, so it is built before the name is moved away.
  entry.set_path(std::filesystem::path(folder) / name);
  entry.name = std::move(name);
  entry.kind = FileKind::from_path(entry.path(), false);
  entry.size = size;
  if (modified_seconds) entry.modified = FileTime(std::chrono::seconds(*modified_seconds));
  return entry;
}

inline FileEntry folder_entry(std::string name, std::optional<std::int64_t> modified_seconds = std::nullopt) {
  FileEntry entry = file_entry(std::move(name), std::nullopt, modified_seconds);
  entry.is_dir = true;
  entry.kind = FileKind::Folder;
  return entry;
}

inline std::vector<std::string> names_of(const std::vector<FileEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name.str());
  return names;
}

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // Copied at once, because setenv may invalidate the pointer from getenv. If TZ was unset, old_
    // stays empty and the destructor removes the variable instead of setting it to an empty
    // string.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  // A copy would restore TZ a second time, possibly over a newer zone.
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace quillmere::native::testing
