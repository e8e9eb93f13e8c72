#pragma once
// Names inside archives are "/"-separated paths relative to the archive root.
// These rules turn a source item into an entry name when writing, and an
// entry name read from an archive into a relative path that cannot leave the
// extraction folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"

namespace quillmere {

// The source's final component as text (invalid UTF-8 becomes U+FFFD) with
// "\" turned into "/". Fails with "path has no file name".
Result<std::string> archive_entry_name_for_path(const std::filesystem::path& path);

// A directory-entry name as it appears inside an entry name: lossy UTF-8,
// "\" turned into "/".
std::string archive_child_name(std::string_view directory_entry_name);

// The shared rule (7z, UU, RAR, XAR, CPIO): "\" counts as "/", empty and "."
// components are dropped, and "..", a root, a drive letter ("C:") or a NUL
// byte is an escape. The label names the format in the message.
Result<std::filesystem::path> safe_archive_entry_relative_path(std::string_view name, std::string_view label);

// The TAR rule: only "/" separates; a root, ".." or a NUL byte is an escape;
// the result holds the normal components only.
Result<std::filesystem::path> tar_entry_relative_path(const std::filesystem::path& path);
Status validate_tar_entry_path(const std::filesystem::path& path);

// Whether a TAR entry is the archived folder itself: a folder whose path has
// no normal component ("./", ".", "./."), as "tar -cf x.tar ." writes first.
// Readers pass over it; anything else with such a path is refused by the
// rule above.
bool tar_entry_is_archive_root(const std::filesystem::path& path, bool is_folder);

// The ZIP rule for a stored name (raw bytes; names that are not UTF-8 are
// read as code page 437): "/" and "\" separate, a leading root or drive is
// dropped, "." is skipped and ".." removes the previous component. None when
// the name contains NUL or climbs above the root. The result may be empty
// (a name such as "/" or "./").
std::optional<std::filesystem::path> zip_enclosed_relative_path(std::string_view stored_name);

// Text of a ZIP name as the reader understands it (UTF-8, or code page 437).
std::string zip_name_text(std::string_view stored_name);

}  // namespace quillmere
