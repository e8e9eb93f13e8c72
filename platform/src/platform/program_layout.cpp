/*
 * Decides from the executable's path and a mark file whether the program belongs to an installed
 * folder, and where its parts then lie. program_parts_folder relies on installed_folder_of, which
 * tests only that the mark exists. installed_folder_is_its_own goes further: it reads the mark's
 * list and walks the whole folder against it, and an error on the way counts as a no.
 */
#include "platform/program_layout.h"

#include <fstream>
#include <set>
#include <string>
#include <system_error>

namespace quillmere::platform {

namespace fs = std::filesystem;

namespace {

// A mark larger than this lists far more than an install puts anywhere.
constexpr std::uintmax_t kMarkLimit = 1 << 20;

}  // namespace

std::optional<fs::path> installed_folder_of(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  if (folder.filename() != "bin") return std::nullopt;
  fs::path root = folder.parent_path();
  std::error_code error;
  // A relative "bin/app" leaves an empty root, for which the mark would be looked up below the
  // current folder.
  if (root.empty() || !fs::is_regular_file(root / kInstalledFolderMark, error)) return std::nullopt;
  return root;
}

fs::path program_parts_folder(const fs::path& executable, const fs::path& build_folder) {
  if (std::optional<fs::path> root = installed_folder_of(executable)) return *root / kInstalledPartsFolder;
  return build_folder;
}

bool installed_folder_is_its_own(const fs::path& folder) {
  const fs::path mark = folder / kInstalledFolderMark;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(mark, error);
  if (error || !fs::is_regular_file(status) || fs::file_size(mark, error) > kMarkLimit || error) return false;
  std::ifstream file(mark, std::ios::binary);
  std::string line;
  if (!std::getline(file, line) || line != "quillmere") return false;
  // The mark counts as listed from the start, so the walk accepts it even if its own lines leave
  // it out.
  std::set<fs::path> listed{fs::path(kInstalledFolderMark)};
  while (std::getline(file, line)) {
    // Normalised so that "./bin/app" matches "bin/app", the form lexically_relative gives below.
    if (!line.empty()) listed.insert(fs::path(line).lexically_normal());
  }
  // Links are not followed: a link is a file of the folder like any other.
  fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
  if (error) return false;
  for (fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
    if (error) return false;
    const fs::file_status entry = walk->symlink_status(error);
    if (error) return false;
    if (fs::is_directory(entry)) continue;
    if (!listed.contains(walk->path().lexically_relative(folder))) return false;
  }
  // A failed increment turns the iterator into the end one, which leaves the loop before its own
  // check, so that error shows only here.
  return !error;
}

}  // namespace quillmere::platform
