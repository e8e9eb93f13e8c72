#pragma once
// The forms in which files travel on the system clipboard of the desktop:
// written as a URI list (text/uri-list: one file URL a line, each ended by
// CR LF), as the GNOME file managers' list (x-special/gnome-copied-files:
// "copy", then one URL a line) and as the plain paths; read back from either
// list. The URLs carry every byte of a name that is not plain ASCII
// percent-encoded, so any name, even one that is not UTF-8, comes back as
// the same bytes.
//
// A list from another program is outside input. Only local files are taken:
// an item that is not a "file://" URL of this machine (another scheme,
// another host, a relative reference), or whose path has no last name of
// its own (the root, "." or "..") or holds a zero byte after decoding, is
// left out. Each item is later pasted under its own last name, so nothing
// lands outside the folder the user chose.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"

namespace quillmere::native {

// At most this many files are read from another program's list.
inline constexpr std::size_t native_pasteboard_item_limit = 100'000;

std::string native_uri_list_text(std::span<const std::filesystem::path> paths);
// "copy" and the URLs, one a line; no line break at the end.
std::string native_gnome_copied_files_text(std::span<const std::filesystem::path> paths);
// The paths one a line as UTF-8 text (bytes that are not UTF-8 replaced).
std::string native_pasteboard_paths_text(std::span<const std::filesystem::path> paths);

// The local files of a URI list, in order. Lines starting with "#" are
// comments; CR LF and LF both end a line. More than `limit` items: Other
// "the clipboard holds too many items".
Result<std::vector<std::filesystem::path>> native_paths_from_uri_list(std::string_view text,
                                                                      std::size_t limit = native_pasteboard_item_limit);
// The same for the GNOME list, whose first line is its action: "cut" reads
// as "copy", since what the window pastes from another program is a copy.
Result<std::vector<std::filesystem::path>> native_paths_from_gnome_copied_files(
    std::string_view text, std::size_t limit = native_pasteboard_item_limit);

// The same items as the file URLs this program writes (file_url.h), without
// a path made of each: the clipboard's payload of another program's list.
Result<std::vector<std::string>> native_file_urls_from_uri_list(std::string_view text,
                                                                std::size_t limit = native_pasteboard_item_limit);
Result<std::vector<std::string>> native_file_urls_from_gnome_copied_files(
    std::string_view text, std::size_t limit = native_pasteboard_item_limit);

// The path of one item of a list, or none when the item is left out.
std::optional<std::filesystem::path> native_local_path_from_pasteboard_url(std::string_view url);

}  // namespace quillmere::native
