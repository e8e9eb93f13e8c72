#pragma once
// The names the desktop gives the network shares GIO mounted. gvfs names a
// share's folder for its address ("dav:host=nas,ssl=false"); the window calls
// the share by GIO's name ("nas") wherever it shows it. The window hands over
// each new answer of its GIO read; any thread may ask (the folder tree's and
// the dialogs' texts are made on jobs too).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/mount_table.h"

namespace quillmere::native {

// Replaces the known shares by those of `mounts` that have a name.
void native_set_share_names(const std::vector<platform::MountRecord>& mounts);

// The name of the share whose folder is `folder` itself, if any.
std::optional<std::string> native_share_name(const std::filesystem::path& folder);

// The address of the share whose folder is `folder` itself, as GIO gives it
// ("dav://nas:8080/"), if any.
std::optional<std::string> native_share_address(const std::filesystem::path& folder);

// The share holding `path` (its folder or anything inside it): the share's
// folder and its name.
struct NativeShareOfPath {
  std::filesystem::path folder;
  std::string name;
};
std::optional<NativeShareOfPath> native_share_of_path(const std::filesystem::path& path);

// The folder a text that starts with a share's name stands for ("nas/docs"
// is the share's folder and "docs" in it); none when it starts with no
// share's name.
std::optional<std::filesystem::path> native_share_folder_of_text(std::string_view text);

}  // namespace quillmere::native
