#pragma once
// Where the desktop's trashes are, as the freedesktop.org Trash specification
// places them: the home trash ($XDG_DATA_HOME/Trash) for items on its own
// volume, and on every other volume the user's trash at the volume's top
// folder ("$top/.Trash/$uid" inside a shared ".Trash" with the sticky bit,
// else "$top/.Trash-$uid"). Each holds "files" (the items) and "info" (their
// records). The folders earlier builds trashed into ("~/.Trash" and a
// volume's ".Trashes/$uid") are still listed, restored from and emptied.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "io_error.h"

namespace quillmere {

struct TrashDirectory {
  std::filesystem::path root;
  // The top folder of the volume for a volume's trash, where the relative
  // paths of its records start; none for the home trash.
  std::optional<std::filesystem::path> volume_top;

  std::filesystem::path files() const { return root / "files"; }
  std::filesystem::path info() const { return root / "info"; }
  // Where relative paths in the records start: the volume's top folder, or
  // the folder the home trash is in.
  std::filesystem::path record_base() const;

  bool operator==(const TrashDirectory&) const = default;
};

// $XDG_DATA_HOME/Trash when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/Trash; none without a home folder.
std::optional<std::filesystem::path> default_home_trash();
// $HOME/.Trash, where earlier builds put the home volume's trashed items.
std::optional<std::filesystem::path> earlier_home_trash_folder();

// Makes the home trash where parts of it are missing: the trash folder and
// its "files" and "info" for their owner alone (mode 0700), so other users
// cannot list what was trashed, and missing parents with the usual mode.
// What is already there is left as it is; then it must pass
// check_home_trash.
Status create_home_trash(const std::filesystem::path& root);

// The home trash is used only when the trash folder, its "files" and its
// "info" (each where it exists) are real folders, not links, of the user's
// own, as a volume's trash must be: a "files" linked elsewhere would list,
// empty and fill another folder. The error names the part that is not.
Status check_home_trash(const std::filesystem::path& root);

// The top folder of the volume that holds `path`: its last ancestor on the
// same mounted volume. None when `path` cannot be read.
std::optional<std::filesystem::path> volume_top_folder(const std::filesystem::path& path);

// The user's trash on the volume whose top folder is `top`, made when
// missing. Anyone may create names at a volume's top, so a folder is used
// only when it is a real folder (never a link) on the volume, and the
// user's trash, its "files" and its "info" belong to the user.
std::optional<TrashDirectory> volume_trash_for_moving(const std::filesystem::path& top);

// The user's existing trashes at each top folder (both places, the shared
// one first), under the same checks, for listing and emptying. Nothing is
// made. Repeated top folders count once.
std::vector<TrashDirectory> volume_trashes(std::span<const std::filesystem::path> tops);

// The desktop trash whose "files" folder directly holds `item`, judged by
// the shape of the path ("files" inside a folder named "Trash",
// ".Trash-<digits>" or "<digits>" inside ".Trash") and by an "info" folder
// beside it.
std::optional<TrashDirectory> desktop_trash_holding(const std::filesystem::path& item);

// Whether `item` lies directly in a folder of the earlier kind: one named
// ".Trash", or a user's folder inside ".Trashes". Nothing on disk is read.
bool lies_in_earlier_trash_folder(const std::filesystem::path& item);

// root/".Trashes"/<real uid> for each root where that is a usable folder of
// the earlier kind (below), in the order of the roots. Nothing is created.
std::vector<std::filesystem::path> earlier_volume_trash_folders(std::span<const std::filesystem::path> roots);

// A volume's ".Trashes" and the user's folder in it are only used when both
// are real folders (not links) on `device` and the user's folder belongs to
// the user.
bool is_usable_volume_trash_folder(const std::filesystem::path& user_folder, std::uint64_t device);

}  // namespace quillmere
