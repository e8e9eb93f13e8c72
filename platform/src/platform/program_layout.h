#pragma once
// Where the program's parts lie. `cmake --install` fills a folder (any
// prefix) with the program in bin/, its helper program and loadable modules
// in lib/quillmere/, and the mark share/quillmere/bundle, which lists every
// file the install put there. An installed program finds its parts beside
// itself, never at the build tree's paths; a program run from anywhere else
// (the build tree, a test) has no such folder and uses the build tree's.

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillmere::platform {

// The mark of an installed folder, below it: the line "quillmere", then the
// path of each installed file below the folder, one a line.
inline constexpr std::string_view kInstalledFolderMark = "share/quillmere/bundle";
// The folder of the helper program and the modules, below an installed folder.
inline constexpr std::string_view kInstalledPartsFolder = "lib/quillmere";

// The installed folder of a program at FOLDER/bin/NAME when FOLDER carries
// the mark; none otherwise.
std::optional<std::filesystem::path> installed_folder_of(const std::filesystem::path& executable);

// Where the program at `executable` finds its helper program and modules:
// lib/quillmere/ of its installed folder, else `build_folder`.
std::filesystem::path program_parts_folder(const std::filesystem::path& executable,
                                           const std::filesystem::path& build_folder);

// Whether every file below the installed folder is one its mark lists, so
// that replacing the folder whole takes nothing else with it: a prefix
// shared with other programs (/usr/local, ~/.local) never is.
bool installed_folder_is_its_own(const std::filesystem::path& folder);

}  // namespace quillmere::platform
