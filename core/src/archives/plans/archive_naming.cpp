/*
 * Each operation first checks its paths with a stat that follows links, then derives a name and
 * asks for a free variant of it in the parent folder of the first source or of the archive. A stem
 * that is missing, empty or not valid UTF-8 gives way to a fallback name, while a compressed TAR
 * whose name is not valid UTF-8 is refused. The chosen name is not held for the caller, so it has
 * to be tested again when the work starts.
 */
#include "archives/plans/archive_naming.h"

#include <sys/stat.h>

#include <cerrno>

#include "paths/path_parts.h"
#include "paths/unique_destination.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFallbackName = "Archive";

Result<struct stat> stat_following_links(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail_errno(errno);
  return st;
}

// Needs at least one source; collect_archive_sources refuses an empty list before this runs. A
// source without a parent gives an empty path, which leaves the joined name relative.
fs::path folder_of_first_source(const std::vector<fs::path>& sources) {
  return path_parent(sources.front()).value_or(fs::path());
}

// The stem of a single source when it is usable text, else the fallback.
std::string single_source_stem(const std::vector<fs::path>& sources) {
  if (sources.size() != 1) return std::string(kFallbackName);
  auto stem = path_file_stem(sources.front());
  if (!stem || stem->empty() || !is_valid_utf8(*stem)) return std::string(kFallbackName);
  return *stem;
}

}  // namespace

Result<std::vector<fs::path>> collect_archive_sources(std::span<const fs::path> sources, std::string_view label) {
  std::vector<fs::path> collected(sources.begin(), sources.end());
  if (collected.empty()) {
    return fail(ErrorKind::InvalidInput, "no selected file for " + std::string(label) + " archive");
  }
  // The first source that fails ends the whole request; none is skipped.
  for (const auto& source : collected) {
    if (auto st = stat_following_links(source); !st) return std::unexpected(st.error());
    if (!path_file_name(source)) return fail(ErrorKind::InvalidInput, "source path has no file name");
  }
  return collected;
}

Result<ArchiveSourcesAndDestination> archive_sources_and_destination(std::span<const fs::path> sources,
                                                                     std::string_view label,
                                                                     std::string_view extension) {
  auto collected = collect_archive_sources(sources, label);
  if (!collected) return std::unexpected(collected.error());
  const fs::path folder = folder_of_first_source(*collected);
  // The extension comes without its dot: a lone notes.txt with "zip" gives notes.zip, two sources
  // give Archive.zip.
  std::string name = single_source_stem(*collected) + "." + std::string(extension);
  fs::path destination = unique_destination_path(folder / name);
  // The list is moved only here, after the folder and the stem have been read from it.
  return ArchiveSourcesAndDestination{std::move(*collected), std::move(destination)};
}

Result<ArchiveSourcesAndDestination> tar_gzip_sources_and_destination(std::span<const fs::path> sources) {
  auto collected = collect_archive_sources(sources, "TAR.GZ");
  if (!collected) return std::unexpected(collected.error());
  const fs::path folder = folder_of_first_source(*collected);
  fs::path destination = unique_destination_path_with_suffix(folder, single_source_stem(*collected), ".tar.gz");
  return ArchiveSourcesAndDestination{std::move(*collected), std::move(destination)};
}

Result<ArchiveAndDestination> extract_archive_and_destination(const fs::path& archive, std::string_view label,
                                                              std::string_view extension) {
  auto st = stat_following_links(archive);
  if (!st) return std::unexpected(st.error());
  if (!S_ISREG(st->st_mode)) {
    return fail(ErrorKind::InvalidInput, std::string(label) + " archive path is not a file");
  }
  // Extension, stem and parent are taken from the path as given; only the file type test looked at
  // a link's target.
  auto actual = path_extension(archive);
  if (!actual || !is_valid_utf8(*actual) || !equals_ignoring_ascii_case(*actual, extension)) {
    return fail(ErrorKind::InvalidInput, "selected file is not a " + std::string(label) + " archive");
  }
  std::string name(kFallbackName);
  // A wrong extension is an error, but an unusable stem is not: it just leaves the fallback name
  // in place.
  if (auto stem = path_file_stem(archive); stem && !stem->empty() && is_valid_utf8(*stem)) name = *stem;
  const fs::path parent = path_parent(archive).value_or(fs::path());
  return ArchiveAndDestination{archive, unique_destination_path(parent / name)};
}

std::optional<std::string> compressed_tar_destination_name(const fs::path& path) {
  auto name = path_file_name(path);
  if (!name || !is_valid_utf8(*name)) return std::nullopt;
  // The lowered copy serves the comparison, and the cut is made on the original. "Photos.TAR.GZ"
  // has 13 bytes, and taking off 7 leaves "Photos"; a file called just ".tgz" leaves nothing and
  // becomes "Archive".
  const std::string lower = ascii_lower(*name);
  std::string rest;
  if (lower.ends_with(".tar.gz")) {
    rest = name->substr(0, name->size() - 7);
  } else if (lower.ends_with(".tgz")) {
    rest = name->substr(0, name->size() - 4);
  } else {
    return std::nullopt;
  }
  if (rest.empty()) return std::string(kFallbackName);
  return rest;
}

Result<ArchiveAndDestination> tar_gzip_archive_and_destination(const fs::path& archive) {
  auto st = stat_following_links(archive);
  if (!st) return std::unexpected(st.error());
  if (!S_ISREG(st->st_mode)) return fail(ErrorKind::InvalidInput, "TAR.GZ archive path is not a file");
  // The whole name is tested here, since the extension of a.tar.gz is only its last part and could
  // not tell it from another gzip file.
  auto name = compressed_tar_destination_name(archive);
  if (!name) return fail(ErrorKind::InvalidInput, "selected file is not a TAR.GZ archive");
  const fs::path parent = path_parent(archive).value_or(fs::path());
  return ArchiveAndDestination{archive, unique_destination_path(parent / *name)};
}

}  // namespace quillmere
