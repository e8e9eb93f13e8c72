#include "trash/trash_restore.h"

#include <cerrno>
#include <string>
#include <vector>

#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "platform_result.h"
#include "text/utf8.h"
#include "trash/trash_folders.h"
#include "trash/trash_records.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) { return "\u201c" + lossy_utf8(path.native()) + "\u201d"; }

IoError refused(const fs::path& on_the_way, std::string_view why) {
  std::string message = quoted(on_the_way);
  message += " on the way to where the item was ";
  message += why;
  return IoError::make(ErrorKind::Other, std::move(message));
}

std::vector<std::string> names_of(const fs::path& path) {
  std::vector<std::string> names;
  for (const PathComponent& part : path_components(path)) {
    if (part.kind == PathComponentKind::Normal) names.emplace_back(part.bytes);
  }
  return names;
}

// The folder the walk starts from and the names below it.
struct Walk {
  fs::path root;
  std::vector<std::string> names;
  bool same_volume = false;
};

// For an item of the home trash: the deepest folder shared by the place and
// the trash folder holding the item (which the user's own trash lies in,
// however the user's folders are linked); "/" at least.
Walk walk_from_shared_folder(const fs::path& parent, const fs::path& trash_folder) {
  const std::vector<std::string> place = names_of(parent);
  const std::vector<std::string> trash = names_of(trash_folder);
  std::size_t shared = 0;
  while (shared < place.size() && shared < trash.size() && place[shared] == trash[shared]) ++shared;
  Walk walk{fs::path("/"), {}, false};
  for (std::size_t k = 0; k < place.size(); ++k) {
    if (k < shared) {
      walk.root /= place[k];
    } else {
      walk.names.push_back(place[k]);
    }
  }
  return walk;
}

Result<std::optional<fs::path>> walk_to_place(const TrashItem& item, bool make_missing) {
  const std::optional<fs::path>& location = item.original_location;
  if (!location || !is_restorable_location(*location)) return std::optional<fs::path>();
  const std::optional<fs::path> parent = path_parent(*location);
  const std::optional<fs::path> trash_folder = path_parent(item.path);
  if (!parent || parent->empty() || !trash_folder) return std::optional<fs::path>();

  Walk walk;
  if (item.volume_top) {
    const fs::path& top = *item.volume_top;
    if (!path_starts_with(*location, top) || paths_equal(*location, top)) return std::optional<fs::path>();
    walk.root = top;
    walk.same_volume = true;
    const std::vector<std::string> below_top = names_of(*parent);
    const std::size_t skip = names_of(top).size();
    walk.names.assign(below_top.begin() + static_cast<std::ptrdiff_t>(skip), below_top.end());
  } else {
    walk = walk_from_shared_folder(*parent, *trash_folder);
  }

  // The trusted folder itself may be reached through links: it is the
  // volume's top folder, or a folder the user's own trash lies in.
  auto opened = from_platform(platform::open_folder(walk.root));
  if (!opened) return std::unexpected(error_concerning(opened.error(), walk.root));
  platform::FileHandle folder = std::move(*opened);
  if (walk.same_volume) {
    // An item of a volume's trash goes back only onto that volume.
    auto top = platform::handle_status(folder.get());
    auto trash = platform::followed_status(*trash_folder);
    if (!top || !trash || !trash->same_volume(*top)) {
      return std::unexpected(
          IoError::make(ErrorKind::Other, "the trash holding the item is not on the volume of " + quoted(walk.root)));
    }
  }
  fs::path walked = walk.root;
  for (const std::string& name : walk.names) {
    walked /= name;
    auto status = platform::status_in_directory(folder.get(), name);
    if (!status && status.error() == ENOENT) {
      // Nothing below a missing folder exists yet: the restore makes it.
      if (!make_missing) return std::optional<fs::path>(*location);
      if (auto made = platform::make_directory_in(folder.get(), name, 0777); !made && made.error() != EEXIST) {
        return std::unexpected(error_concerning(io_error_from_platform(made.error()), walked));
      }
      status = platform::status_in_directory(folder.get(), name);
    }
    if (!status) return std::unexpected(error_concerning(io_error_from_platform(status.error()), walked));
    if (status->is_symbolic_link()) return std::unexpected(refused(walked, "is now a link"));
    if (!status->is_directory()) return std::unexpected(refused(walked, "is not a folder"));
    auto next = platform::open_folder_beneath(folder.get(), name, walk.same_volume);
    if (!next) {
      // Changed between the two looks: judged by what it is now.
      if (next.error() == ELOOP) return std::unexpected(refused(walked, "is now a link"));
      if (next.error() == ENOTDIR) return std::unexpected(refused(walked, "is not a folder"));
      if (next.error() == EXDEV) return std::unexpected(refused(walked, "is another volume"));
      return std::unexpected(error_concerning(io_error_from_platform(next.error()), walked));
    }
    folder = std::move(*next);
  }
  // A folder the item cannot be moved into refuses it here, with the other
  // refusals of the restore, rather than when its turn comes.
  if (make_missing && !platform::may_write_in(folder.get())) {
    return std::unexpected(IoError::make(ErrorKind::PermissionDenied,
                                         "you may not put items into " + quoted(walked) + ", where the item was"));
  }
  return std::optional<fs::path>(*location);
}

}  // namespace

Result<std::optional<fs::path>> trash_restore_location(const TrashItem& item) { return walk_to_place(item, false); }

Result<std::optional<fs::path>> prepare_trash_restore(const TrashItem& item) { return walk_to_place(item, true); }

Status check_restore_destination(const fs::path& in_trash, const fs::path& destination) {
  const std::optional<TrashDirectory> trash = desktop_trash_holding(in_trash);
  if (!trash) return {};
  const std::optional<TrashInfo> record = read_trash_record(*trash, path_file_name(in_trash).value_or(std::string()));
  std::optional<fs::path> place = record ? trash_record_location(*trash, *record) : std::nullopt;
  if (!place) return {};
  const std::optional<fs::path> folder = path_parent(*place);
  const std::optional<fs::path> destination_folder = path_parent(destination);
  if (!folder || !destination_folder || !paths_equal(*folder, *destination_folder)) return {};
  auto checked = trash_restore_location(TrashItem{in_trash, std::move(place), std::nullopt, trash->volume_top});
  if (!checked) return std::unexpected(checked.error());
  return {};
}

}  // namespace quillmere
