#pragma once
// Staging and installing an update. The installed program is the folder
// `cmake --install` filled (the program in its "bin"), marked as ours by
// "share/quillmere/bundle" (platform/program_layout.h); a program run from
// anywhere else (the build tree), or a folder that holds files of other
// programs too, is never replaced. The new folder is staged under the user's cache,
// and a generated script swaps it in once the program has exited, keeping
// the old one as a backup until the copy succeeded.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "io_error.h"
#include "native/update/update_manifest.h"
#include "native/update/update_transfer.h"
#include "platform/program_layout.h"

namespace quillmere::native {

// Inside an installed program folder.
inline constexpr std::string_view native_update_bundle_marker = platform::kInstalledFolderMark;

// $XDG_CACHE_HOME (else HOME/.cache)/quillmere/update/<major.minor.patch>.
std::optional<std::filesystem::path> native_update_workdir(const char* xdg_cache_home, const char* home,
                                                           const NativeUpdateVersion& version);

// The installed folder of a program at .../bin/<program>, when it carries the marker.
std::optional<std::filesystem::path> native_app_bundle_root_from_exe(const std::filesystem::path& executable);

// The first entry of `folder` (top level only) that is a folder carrying the
// marker; Other "no program folder in archive" otherwise.
Result<std::filesystem::path> native_find_app_bundle(const std::filesystem::path& folder);

// Whether the folder holding `path` takes a new file (a probe written and removed).
bool native_parent_is_writable(const std::filesystem::path& path);

// Single quotes for the shell: each ' becomes '\''.
std::string native_shell_quote(const std::string& text);

// The swap script: wait up to 10 s for the old process, give up when it
// still runs, keep the old folder as the backup, copy the new one in (cp -a),
// restore the backup on failure, start the program again.
std::string native_render_updater_script(const std::filesystem::path& target, const std::filesystem::path& staged,
                                         const std::filesystem::path& backup, const std::filesystem::path& log_folder,
                                         long process_id, const std::filesystem::path& relaunch_program);

// The desktop entry of an installed program folder, inside it.
inline constexpr std::string_view native_desktop_entry_file = "share/applications/quillmere.desktop";

// The program part of a desktop entry's Exec value for `program` (Desktop
// Entry Specification): the path as is when it holds only plain characters,
// else in double quotes with ", `, $ and \ escaped; % doubled; then the key
// file's own escaping doubles every \.
std::string native_desktop_entry_exec(const std::filesystem::path& program);

// Points the Exec of the staged folder's desktop entry at `program`, the
// path the swap puts it at (an archive's entry names the folder it was
// installed into when it was made), keeping the entry's field codes; where
// that path needs quoting and the folder has the launcher bin/quillmere, as
// the install does: "TryExec=quillmere" and "Exec=quillmere" with the field
// codes. The entry is replaced whole or not at all; a folder without one is
// left alone.
Status native_point_desktop_entry_at(const std::filesystem::path& staged, const std::filesystem::path& program);

// Writes the script (mode 0700) and starts bash on it, detached.
Status native_spawn_updater(const std::filesystem::path& script_path, const std::string& script);

struct NativeUpdateStageInputs {
  NativeUpdateManifest manifest;
  std::filesystem::path workdir;
  std::string public_key_hex;
  NativeUpdateTrust trust;
  NativeUpdateTransferLimits limits = native_update_archive_limits;
  std::function<void(std::uint8_t)> progress;  // percent
  const std::atomic<bool>* cancel = nullptr;
};

// Downloads, checks and unpacks the update: the signature first (nothing is
// fetched for a manifest the built-in key did not sign), the archive's
// digest and the signature again before unpacking; the staged program folder.
Result<std::filesystem::path> native_download_and_stage(const NativeUpdateStageInputs& inputs);

}  // namespace quillmere::native
