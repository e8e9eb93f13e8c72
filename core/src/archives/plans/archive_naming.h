#pragma once
// Choosing what an archive operation works on: the checked sources and the
// free archive name beside them, or the checked archive and the free folder
// name it extracts into.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io_error.h"

namespace quillmere {

// The sources in the caller's order; each must exist (links followed) and
// have a final name.
Result<std::vector<std::filesystem::path>> collect_archive_sources(std::span<const std::filesystem::path> sources,
                                                                   std::string_view label);

struct ArchiveSourcesAndDestination {
  std::vector<std::filesystem::path> sources;
  std::filesystem::path destination;
};

// One source names the archive after its stem ("photos" -> photos.zip), more
// than one gives "Archive.<extension>"; the name is then made free beside the
// first source.
Result<ArchiveSourcesAndDestination> archive_sources_and_destination(std::span<const std::filesystem::path> sources,
                                                                     std::string_view label,
                                                                     std::string_view extension);

// The same for TAR.GZ, whose number goes before ".tar.gz" (Archive 2.tar.gz).
Result<ArchiveSourcesAndDestination> tar_gzip_sources_and_destination(std::span<const std::filesystem::path> sources);

struct ArchiveAndDestination {
  std::filesystem::path archive;
  std::filesystem::path destination;
};

// The archive must be a regular file (links followed) whose extension equals
// `extension` ignoring ASCII case; it extracts into a free folder named after
// its stem.
Result<ArchiveAndDestination> extract_archive_and_destination(const std::filesystem::path& archive,
                                                              std::string_view label, std::string_view extension);

// The folder name of a .tar.gz or .tgz file: the name without that ending, in
// its own case; "Archive" when nothing is left; none for any other name.
std::optional<std::string> compressed_tar_destination_name(const std::filesystem::path& path);

Result<ArchiveAndDestination> tar_gzip_archive_and_destination(const std::filesystem::path& archive);

}  // namespace quillmere
