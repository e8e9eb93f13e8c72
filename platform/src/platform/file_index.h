#pragma once
// The system's file index: plocate's database of every path on the machine,
// asked with a glob over the whole path, ignoring case. The index holds the
// paths as updatedb found them, from "/" and without symbolic links, so
// what it prints are canonical paths; it may be missing, stale or hold paths
// of other users' folders, so every path it prints must be checked again.
//
//   auto ran = query_file_index("/home/me/docs/*report*", cancel, [&](std::string_view path) {
//     hits.push_back(std::string(path));
//     return hits.size() < 20000;  // false ends the query
//   });

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_result.h"

namespace quillmere::platform {

// The program asked; ZQM_PLOCATE_DB, when set, names the database it reads
// (tests build their own with `updatedb -U FOLDER -o DB`).
inline constexpr const char* file_index_program = "/usr/bin/plocate";
inline constexpr const char* file_index_database_variable = "ZQM_PLOCATE_DB";

// Paths longer than this are dropped unread: no file system stores one.
inline constexpr std::size_t file_index_longest_path = 64 * 1024;

// The arguments of one query: -i -0 [-d DB] -- PATTERN.
std::vector<std::string> file_index_arguments(const std::string& pattern,
                                              const std::string& program = file_index_program);

// Runs the query and calls `on_path` with each path printed, in order (paths
// are split at NUL, so a name may hold a line feed; empty ones are skipped).
// `on_path` returning false, or the cancel flag (looked at least every 50 ms,
// even while the program prints nothing), ends the query: the program is
// killed, and it is always reaped before the call returns. Fails only when
// the program cannot be started; a missing database prints nothing.
SysStatus query_file_index(const std::string& pattern, const std::atomic<bool>* cancel,
                           const std::function<bool(std::string_view)>& on_path,
                           const std::string& program = file_index_program);

}  // namespace quillmere::platform
