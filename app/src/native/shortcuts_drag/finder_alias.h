#pragma once
// The ".alias" companion of a shortcut. Linux has no Finder alias files, so
// the companion is a small file of this program's own: the magic line
// "QUILLMERE-ALIAS 1", a line feed, then the bytes of the target's absolute
// path (which may itself hold line feeds, so it runs to the end of the file).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"
#include "model/file_entry.h"

namespace quillmere::native {

inline constexpr std::string_view native_alias_magic_line = "QUILLMERE-ALIAS 1\n";
// An alias file is small; anything larger is not one.
inline constexpr std::uint64_t native_alias_file_limit = 64 * 1024;

// The companion's bytes for a target; none when the target is not an
// absolute path or holds a zero byte.
std::optional<std::string> native_finder_alias_data(const std::filesystem::path& target);
// The target an alias file's bytes name; none when they are not an alias.
std::optional<std::filesystem::path> native_finder_alias_target_from_data(std::string_view data);

// A regular file of at most 64 KiB (symbolic links followed) whose bytes
// are an alias. A relative path, an unreadable file or anything else gives
// false.
bool native_is_finder_alias_path(const std::filesystem::path& path);

// Whether a listed entry is worth reading as an alias: an item that is not a
// symbolic link nor a folder, named "*.alias" in any letter case, whose size
// (where the listing read it) fits an alias.
bool native_may_be_finder_alias_entry(const FileEntry& entry);
// Sets the entry's alias flag from the item's bytes, read only when the entry
// may be an alias. For the jobs that make entries, never for a frame.
void native_read_finder_alias_flag(FileEntry& entry);

// The existing target of an alias file, expressed under the folder the user
// reached the alias through when that folder leads to the same place.
Result<std::filesystem::path> native_resolve_finder_alias(const std::filesystem::path& alias_path);

// Writes a new alias file for `target` at `alias_path` (never replacing
// anything), then checks that it reads back as an alias; a failure leaves
// no file behind.
Status native_write_finder_alias(const std::filesystem::path& target, const std::filesystem::path& alias_path);

}  // namespace quillmere::native
