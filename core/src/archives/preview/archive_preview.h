#pragma once
// Archive preview summaries: the first entries of an archive up to a limit,
// the count of all of them and a label naming the format. Listing reads the
// archive only; nothing is extracted or written. Every entry name passes the
// same safety rule extraction uses, so a summary is either complete up to
// the limit or not produced at all.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "io_error.h"

namespace quillmere {

struct ArchivePreviewEntry {
  std::string name;  // a folder's name always ends with "/"
  bool is_dir = false;
  std::optional<std::uint64_t> size;  // uncompressed; never for folders
};

struct ArchivePreviewSummary {
  std::vector<ArchivePreviewEntry> entries;  // archive order, at most the limit
  std::string format_label;                  // "ZIP archive", "TAR.GZ archive", …
  std::uint64_t total_entries = 0;           // also those beyond the limit
  bool truncated = false;                    // fewer kept than counted
};

// The preview pane and the search show this many; the copied listing passes
// the largest value (no limit).
inline constexpr std::uint64_t archive_preview_entry_limit = 200;
inline constexpr std::uint64_t archive_preview_no_limit = std::numeric_limits<std::uint64_t>::max();

// Chooses the format by the file's extension (.tar.gz and .tgz by the
// compressed-TAR name rule), checks the path as extraction would, and lists.
Result<ArchivePreviewSummary> archive_summary_for_path_with_limit(const std::filesystem::path& archive,
                                                                  std::uint64_t limit);

// The names of the first `limit` entries, in archive order and in the
// summary's form. Reading stops at the last of them: a search asks this of
// every archive in a tree, and counting what lies beyond would inflate a
// large TAR.GZ whole. Names beyond the limit are not checked.
Result<std::vector<std::string>> archive_entry_names_with_limit(const std::filesystem::path& archive,
                                                                std::uint64_t limit);

// How far a listing reads: to the end, counting every entry, or only until
// `limit` entries are kept (where the format allows stopping early).
enum class ArchiveListingReach : std::uint8_t { CountAll, StopAtLimit };

// Counts one entry and keeps it while fewer than `limit` are kept.
void push_archive_preview_entry(std::vector<ArchivePreviewEntry>& entries, std::uint64_t& total, std::string name,
                                bool is_dir, std::optional<std::uint64_t> size, std::uint64_t limit);

// The listings of the formats read by the system's own readers.
Result<ArchivePreviewSummary> uu_archive_preview_summary(const std::filesystem::path& archive, std::uint64_t limit);
Result<ArchivePreviewSummary> rar_archive_preview_summary(const std::filesystem::path& archive, std::uint64_t limit);
Result<ArchivePreviewSummary> xar_archive_preview_summary(const std::filesystem::path& archive, std::uint64_t limit);
Result<ArchivePreviewSummary> cpio_archive_preview_summary(const std::filesystem::path& archive, std::uint64_t limit,
                                                           ArchiveListingReach reach = ArchiveListingReach::CountAll);

}  // namespace quillmere
