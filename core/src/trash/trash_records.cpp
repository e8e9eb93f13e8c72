#include "trash/trash_records.h"

#include <cerrno>
#include <system_error>

#include "paths/name_limit.h"
#include "paths/path_parts.h"
#include "platform/file_system.h"
#include "platform_result.h"
#include "trash/trash_item.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// A record is a path and a date: anything larger is not one.
constexpr std::size_t record_limit = 64 * 1024;

}  // namespace

std::string trash_item_name(std::string_view name, bool is_folder, std::uint64_t n) {
  std::string_view stem = name;
  std::string_view extension;
  if (!is_folder) {
    if (auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
      stem = name.substr(0, dot);
      extension = name.substr(dot);
    }
  }
  std::string tail;
  if (n > 1) {
    tail = " ";
    tail += std::to_string(n);
  }
  tail += extension;
  return name_within(trash_item_name_max_bytes, "", stem, tail);
}

fs::path trash_record_path(const TrashDirectory& trash, std::string_view item_name) {
  std::string name(item_name);
  name += trash_info_suffix;
  return trash.info() / name;
}

std::string trash_record_value(const TrashDirectory& trash, const fs::path& original_as_given) {
  // The folder as it really is, links resolved: a restore walks to the
  // place without following any link, so a place reached through a linked
  // folder (a home folder or Documents linked to another disk) is recorded
  // by its real path and can still be restored.
  fs::path original = original_as_given;
  const std::optional<fs::path> parent = path_parent(original_as_given);
  const std::optional<std::string> name = path_file_name(original_as_given);
  if (parent && name) {
    std::error_code ec;
    if (fs::path real = fs::canonical(*parent, ec); !ec) original = real / *name;
  }
  const std::string key = normalized_path_key(original);
  if (!trash.volume_top || !path_starts_with(original, *trash.volume_top) || paths_equal(original, *trash.volume_top)) {
    return key;
  }
  const std::string top = normalized_path_key(*trash.volume_top);
  return key.substr(top == "/" ? 1 : top.size() + 1);
}

Status write_trash_record(const TrashDirectory& trash, std::string_view item_name, std::string_view path_value,
                          TrashTime deleted) {
  const fs::path record = trash_record_path(trash, item_name);
  auto made = platform::create_exclusive(record, 0600);
  if (!made) return std::unexpected(io_error_from_platform(made.error()));
  const std::string text = format_trash_info(path_value, deleted);
  Status written = from_platform(platform::write_whole(made->get(), text));
  // The record is whole in the file, for every reader, before the item
  // moves; it is not flushed to the disk one by one: a wait per item would
  // make trashing a thousand items take seconds, and a crash before the
  // kernel writes it back costs only the item's origin, never the item.
  if (written) written = from_platform(made->close());
  if (!written) (void)platform::remove_file(record);
  return written;
}

std::optional<TrashInfo> read_trash_record(const TrashDirectory& trash, std::string_view item_name) {
  auto text = platform::read_small_file(trash_record_path(trash, item_name), record_limit);
  if (!text) return std::nullopt;
  return parse_trash_info(*text);
}

void remove_trash_record(const TrashDirectory& trash, std::string_view item_name) {
  (void)platform::remove_file(trash_record_path(trash, item_name));
}

std::optional<fs::path> trash_record_location(const TrashDirectory& trash, const TrashInfo& record) {
  const bool absolute = record.path.front() == '/';
  fs::path location = absolute ? fs::path(record.path) : trash.record_base() / record.path;
  if (!is_restorable_location(location)) return std::nullopt;
  if (trash.volume_top &&
      (!path_starts_with(location, *trash.volume_top) || paths_equal(location, *trash.volume_top))) {
    return std::nullopt;
  }
  return location;
}

TrashTime trash_time_now() { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); }

}  // namespace quillmere
