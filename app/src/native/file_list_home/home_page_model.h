#pragma once
// The Home page's two lists: the pinned folders (the standard folders of the
// home folder, then the folders pinned to Quick access) and the recent files
// (the newest files under the home folder, found by a bounded walk), the
// search box filter and the page's status text.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"

namespace quillmere::native {

// The limits the window uses.
inline constexpr std::size_t native_home_pinned_limit = 12;
inline constexpr std::size_t native_home_recent_file_limit = 20;

// The place of a standard folder among the pinned ones: Desktop 0, Downloads,
// Documents, Pictures, Music, Videos 5, compared ignoring ASCII case.
std::optional<std::size_t> native_home_pinned_order(std::string_view name);

// The standard folders of the home folder, then the user's pins, at most
// `limit` in all. Fails only when the home folder cannot be read, or with
// InvalidInput "home pinned root is not a folder".
Result<std::vector<FileEntry>> native_home_pinned_entries_with_user_paths(
    const std::filesystem::path& home, const std::vector<std::filesystem::path>& pinned_paths, std::size_t limit);

// The standard folders as they exist under the home folder (links followed,
// the entries keep the joined paths), in pinned order, at most `limit`.
std::vector<FileEntry> native_home_pinned_entries(const std::filesystem::path& home, std::size_t limit);
// Keeps the folders with a pinned order and sorts them by it, then by the
// lower-case name, then by path; at most `limit`.
std::vector<FileEntry> native_home_pinned_entries_for_view(std::vector<FileEntry> entries, std::size_t limit);

// The pinned paths that are folders now, in their order, each once, at most `limit`.
std::vector<FileEntry> native_user_pinned_entries(const std::vector<std::filesystem::path>& pinned_paths,
                                                  std::size_t limit);

// The newest files under `root` within `folder_budget` folders, at most
// `file_limit`; the `excluded` folders are not entered. Only an unreadable
// root fails (with its error); a set cancel flag fails with Interrupted.
Result<std::vector<FileEntry>> native_home_recent_entries_bounded(
    const std::filesystem::path& root, std::size_t file_limit, std::size_t folder_budget,
    const std::atomic<bool>* cancel = nullptr, std::span<const std::filesystem::path> excluded = {});

// The folders whose files are the desktop's or the program's, not the
// user's: the desktop's cache folder ($XDG_CACHE_HOME when absolute, else
// HOME/.cache: thumbnails, the updater's downloads), and the program's own
// settings and state folders. The recent files leave them out.
std::vector<std::filesystem::path> native_home_recent_excluded_folders(
    const char* xdg_cache_home, const char* home, const std::optional<std::filesystem::path>& settings_folder,
    const std::optional<std::filesystem::path>& state_folder);
// Keeps the files, newest first, at most `file_limit`.
std::vector<FileEntry> native_home_recent_entries_for_view(std::vector<FileEntry> entries, std::size_t file_limit);

// "6 pinned folders and 20 recent items in Home.", "1 pinned folder in Home.",
// "0 recent items in Home.".
std::string native_home_summary_text(std::size_t pinned_count, std::size_t recent_count);

// The search box filter: the query trimmed and lower-cased; empty keeps all,
// else an entry stays when its lower-case name or its path's display text
// contains it. The order is kept.
void retain_entries_matching_query(std::vector<FileEntry>& entries, std::string_view query);
// The same rule one entry at a time: the needle is the query trimmed and
// lower-cased (native_query_needle), and an empty needle keeps every entry.
std::string native_query_needle(std::string_view query);
bool native_entry_matches_query_needle(const FileEntry& entry, std::string_view needle);

}  // namespace quillmere::native
