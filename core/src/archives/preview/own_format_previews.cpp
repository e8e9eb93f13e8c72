// Preview listings of the formats the system reads itself: RAR, XAR, CPIO
// and UU.

#include "archives/cpio_archive.h"
#include "archives/entry_paths.h"
#include "archives/preview/archive_preview.h"
#include "archives/rar/rar_archive.h"
#include "archives/uu/uu_codec.h"
#include "archives/xar/xar_archive.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

ArchivePreviewSummary finished(std::vector<ArchivePreviewEntry> entries, std::uint64_t total, const char* label) {
  ArchivePreviewSummary summary;
  // Taken before the move below, while the vector still holds its elements. With 200 entries kept
  // out of 350 counted, 200 < 350 marks the summary as truncated.
  summary.truncated = entries.size() < total;
  summary.entries = std::move(entries);
  summary.total_entries = total;
  summary.format_label = label;
  return summary;
}

}  // namespace

Result<ArchivePreviewSummary> rar_archive_preview_summary(const std::filesystem::path& archive, std::uint64_t limit) {
  auto opened = RarArchive::open(archive);
  // RAR failures come in their own error type and are mapped to the I/O error that the other
  // listings return directly.
  if (!opened) return std::unexpected(rar_error_to_io(opened.error()));
  std::vector<ArchivePreviewEntry> entries;
  std::uint64_t total = 0;
  for (const RarMember& member : opened->members()) {
    std::string name = lossy_utf8(member.name);
    // The check runs on the converted name, the same text that is listed, and before the limit
    // plays any part. With a limit of 200, an unacceptable 201st name still fails the whole
    // listing.
    if (auto valid = safe_archive_entry_relative_path(name, "RAR"); !valid) return std::unexpected(valid.error());
    push_archive_preview_entry(entries, total, std::move(name), member.is_dir, member.size, limit);
  }
  return finished(std::move(entries), total, "RAR archive");
}

Result<ArchivePreviewSummary> xar_archive_preview_summary(const std::filesystem::path& archive, std::uint64_t limit) {
  auto opened = XarArchive::open(archive);
  if (!opened) return std::unexpected(opened.error());
  std::vector<ArchivePreviewEntry> entries;
  std::uint64_t total = 0;
  for (const XarFileRecord& record : opened->files()) {
    std::string name = lossy_utf8(record.path);
    if (auto valid = safe_archive_entry_relative_path(name, "XAR"); !valid) return std::unexpected(valid.error());
    // One entry that is neither file nor folder rejects the archive, even beyond the limit,
    // whereas the CPIO listing keeps such entries.
    if (!record.is_file() && !record.is_directory()) {
      return fail(ErrorKind::InvalidData, "XAR entry type is not supported");
    }
    std::optional<std::uint64_t> size;
    // A file record without data keeps an empty size rather than zero.
    if (record.is_file() && record.data) size = record.data->size;
    push_archive_preview_entry(entries, total, std::move(name), record.is_directory(), size, limit);
  }
  return finished(std::move(entries), total, "XAR archive");
}

Result<ArchivePreviewSummary> cpio_archive_preview_summary(const std::filesystem::path& archive, std::uint64_t limit,
                                                           ArchiveListingReach reach) {
  auto input = cpio_file_input(archive);
  if (!input) return std::unexpected(input.error());
  CpioReader reader(**input);
  std::vector<ArchivePreviewEntry> entries;
  std::uint64_t total = 0;
  while (true) {
    auto header = reader.next();
    if (!header) return std::unexpected(header.error());
    // A result that holds no header is the normal end of the archive; a read error was already
    // returned above.
    if (!*header) break;
    const CpioHeader& entry = **header;
    std::string name = lossy_utf8(entry.name);
    if (auto valid = safe_archive_entry_relative_path(name, "CPIO"); !valid) return std::unexpected(valid.error());
    // Keeps only the file type bits of the mode: 0100644 gives 0100000, a regular file, and
    // 0040755 gives 0040000, a folder. A symbolic link gives 0120000, so it is listed as a
    // non-folder without a size.
    const std::uint32_t type = entry.mode & 0170000;
    std::optional<std::uint64_t> size;
    if (type == 0100000) size = entry.file_size;
    push_archive_preview_entry(entries, total, std::move(name), type == 0040000, size, limit);
    // Leaves before the last kept entry's data is passed over. The total then covers only the
    // entries read: stopping at 200 gives a total of 200 and truncated false, even if more follow.
    if (reach == ArchiveListingReach::StopAtLimit && entries.size() >= limit) break;
    if (auto skipped = reader.skip_data(); !skipped) return std::unexpected(skipped.error());
  }
  return finished(std::move(entries), total, "CPIO archive");
}

// The entries arrive with their data in memory, so the limit bounds only the list that is kept,
// not the reading.
Result<ArchivePreviewSummary> uu_archive_preview_summary(const std::filesystem::path& archive, std::uint64_t limit) {
  auto parsed = read_uu_archive_entries(archive);
  if (!parsed) return std::unexpected(parsed.error());
  std::vector<ArchivePreviewEntry> entries;
  std::uint64_t total = 0;
  for (UuArchiveEntry& entry : *parsed) {
    if (auto valid = safe_archive_entry_relative_path(entry.name, "UU"); !valid) return std::unexpected(valid.error());
    // Moving the name leaves the data untouched, so its size is right in whichever order the
    // arguments are evaluated.
    push_archive_preview_entry(entries, total, std::move(entry.name), entry.is_dir, entry.data.size(), limit);
  }
  return finished(std::move(entries), total, "UU archive");
}

}  // namespace quillmere
