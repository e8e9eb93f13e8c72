/*
 * Finds, reads and removes the hidden companion file that holds an item's trash origin. Reading
 * checks the name stored inside, and removal goes through reading, so both act only on the item's
 * own record.
 */
#include "trash/trash_companion.h"

#include "paths/name_limit.h"
#include "paths/path_parts.h"
#include "platform/file_system.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view companion_suffix = ".zqm-origin";
// A record is a path and a number: anything larger is not a companion.
constexpr std::size_t companion_limit = 64 * 1024;

}  // namespace

fs::path trash_companion_path(const fs::path& item) {
  const std::string name = path_file_name(item).value_or(std::string());
  return path_parent(item).value_or(fs::path()) / name_within_limit(".", name, companion_suffix);
}

bool is_trash_companion_name(std::string_view name) {
  // The extra one is the leading dot; at least one character of the item's name must remain.
  return name.size() > companion_suffix.size() + 1 && name.front() == '.' && name.ends_with(companion_suffix);
}

std::optional<std::string> read_trash_companion(const fs::path& item) {
  auto content = platform::read_small_file(trash_companion_path(item), companion_limit);
  if (!content) return std::nullopt;
  // A file name cannot hold a zero byte, so the first one ends the name.
  const auto zero = content->find('\0');
  if (zero == std::string::npos) return std::nullopt;
  if (std::string_view(*content).substr(0, zero) != path_file_name(item).value_or(std::string())) return std::nullopt;
  return content->substr(zero + 1);
}

void remove_trash_companion(const fs::path& item) {
  if (read_trash_companion(item)) (void)platform::remove_file(trash_companion_path(item));
}

}  // namespace quillmere
