#include "trash/trash_companion.h"

#include <cerrno>
#include <chrono>

#include "paths/name_limit.h"
#include "paths/path_parts.h"
#include "platform/file_system.h"
#include "platform_result.h"
#include "trash/trash_origin.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view companion_suffix = ".zqm-origin";
// A record is a path and a number: anything larger is not a companion.
constexpr std::size_t companion_limit = 64 * 1024;

std::uint64_t now_seconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace

fs::path trash_companion_path(const fs::path& item) {
  const std::string name = path_file_name(item).value_or(std::string());
  return path_parent(item).value_or(fs::path()) / name_within_limit(".", name, companion_suffix);
}

bool is_trash_companion_name(std::string_view name) {
  return name.size() > companion_suffix.size() + 1 && name.front() == '.' && name.ends_with(companion_suffix);
}

Status write_trash_companion(const fs::path& item, const fs::path& original) {
  const fs::path companion = trash_companion_path(item);
  // The value opens with the item's own name, so that a companion whose
  // shortened name two long names share is never read for the wrong one.
  std::string content = path_file_name(item).value_or(std::string());
  content.push_back('\0');
  content += encode_trash_origin(original, now_seconds());
  auto made = platform::create_exclusive(companion, 0600);
  if (!made && made.error() == EEXIST) {
    // Nothing is in the trash under the item's name, so this is left over.
    (void)platform::remove_file(companion);
    made = platform::create_exclusive(companion, 0600);
  }
  if (!made) return std::unexpected(io_error_from_platform(made.error()));
  if (auto s = from_platform(platform::write_whole(made->get(), content)); !s) return s;
  if (auto s = from_platform(platform::sync_handle(made->get())); !s) return s;
  return from_platform(made->close());
}

std::optional<std::string> read_trash_companion(const fs::path& item) {
  auto content = platform::read_small_file(trash_companion_path(item), companion_limit);
  if (!content) return std::nullopt;
  const auto zero = content->find('\0');
  if (zero == std::string::npos) return std::nullopt;
  if (std::string_view(*content).substr(0, zero) != path_file_name(item).value_or(std::string())) return std::nullopt;
  return content->substr(zero + 1);
}

void remove_trash_companion(const fs::path& item) { (void)platform::remove_file(trash_companion_path(item)); }

void move_trash_companion(const fs::path& from, const fs::path& to) {
  auto value = read_trash_companion(from);
  if (!value) return;
  const auto record = parse_trash_origin(*value);
  remove_trash_companion(from);
  if (!record) return;
  // The record keeps its first time: a move between trash folders is no
  // new deletion. It is rewritten under the item's new name.
  const fs::path companion = trash_companion_path(to);
  std::string content = path_file_name(to).value_or(std::string());
  content.push_back('\0');
  content += encode_trash_origin(record->original_path, record->recorded_seconds);
  auto made = platform::create_exclusive(companion, 0600);
  if (!made) return;
  (void)platform::write_whole(made->get(), content);
  (void)made->close();
}

}  // namespace quillmere
