// Choosing the format of a preview, and the listings of ZIP and NUPKG, TAR
// and TAR.GZ (TAR.GZ through the gzip decoder extraction uses, so a listing
// succeeds only where the validation pass of extraction would) and 7z.

#include "archives/preview/archive_preview.h"

#include "archives/entry_paths.h"
#include "archives/plans/archive_naming.h"
#include "archives/plans/archive_plans.h"
#include "archives/seven_zip_archive.h"
#include "archives/tar_reader.h"
#include "archives/zip_archive.h"
#include "archives/zip_reader.h"
#include "paths/path_text.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// The total covers the entries looked at, kept or not: 250 looked at with 100 kept sets truncated.
// That is meaningful only for a full count. With StopAtLimit the loops here end once the list is
// full, so neither total nor truncated tells whether more entries follow.
ArchivePreviewSummary finished(std::vector<ArchivePreviewEntry> entries, std::uint64_t total, std::string label) {
  ArchivePreviewSummary summary;
  // Has to be worked out before the entries are moved away.
  summary.truncated = entries.size() < total;
  summary.entries = std::move(entries);
  summary.total_entries = total;
  summary.format_label = std::move(label);
  return summary;
}

// A name that fails the check ends the listing with its error, even past the limit when all
// entries are counted. With StopAtLimit, names after the last kept one are not looked at.
Result<ArchivePreviewSummary> list_zip(const fs::path& path, std::string label, std::uint64_t limit,
                                       ArchiveListingReach reach) {
  auto reader = ZipReader::open(path);
  if (!reader) return std::unexpected(reader.error());
  std::vector<ArchivePreviewEntry> entries;
  std::uint64_t total = 0;
  for (const ZipDirectoryEntry& entry : reader->entries()) {
    auto checked = check_zip_entry_name(entry.name, "archive");
    if (!checked) return std::unexpected(checked.error());
    push_archive_preview_entry(entries, total, checked->relative.generic_string(), checked->is_folder,
                               entry.uncompressed_size, limit);
    // Tested after the push, so with limit 0 one entry is still checked and counted, though none
    // is kept.
    if (reach == ArchiveListingReach::StopAtLimit && entries.size() >= limit) break;
  }
  return finished(std::move(entries), total, std::move(label));
}

Result<ArchivePreviewSummary> list_tar(const fs::path& path, bool gzip, std::string label, std::uint64_t limit,
                                       ArchiveListingReach reach) {
  auto input = gzip ? tar_gzip_file_input(path) : tar_file_input(path);
  if (!input) return std::unexpected(input.error());
  TarReader reader(std::move(*input));
  std::vector<ArchivePreviewEntry> entries;
  std::uint64_t total = 0;
  for (;;) {
    auto header = reader.next();
    if (!header) return std::unexpected(header.error());
    // The outer value carries a read error; the inner one is empty at the end of the archive.
    if (!*header) break;
    const TarHeader& entry = **header;
    // An entry for the archive's own root skips the path check and is left out of both the list
    // and the count.
    if (tar_entry_is_archive_root(fs::path(entry.path), entry.is_folder())) continue;
    if (auto valid = validate_tar_entry_path(fs::path(entry.path)); !valid) return std::unexpected(valid.error());
    // The path check used the stored bytes; only the text shown is made lossy UTF-8. Entries other
    // than regular files get no size.
    push_archive_preview_entry(entries, total, lossy_utf8(entry.path), entry.is_folder(),
                               entry.is_regular() ? std::optional<std::uint64_t>(entry.size) : std::nullopt, limit);
    if (reach == ArchiveListingReach::StopAtLimit && entries.size() >= limit) break;
  }
  return finished(std::move(entries), total, std::move(label));
}

Result<ArchivePreviewSummary> list_7z(const fs::path& path, std::uint64_t limit, ArchiveListingReach reach) {
  auto listed = list_7z_archive_entries(path);
  if (!listed) return std::unexpected(listed.error());
  std::vector<ArchivePreviewEntry> entries;
  std::uint64_t total = 0;
  // The complete list is already in memory, so stopping at the limit saves only the work per
  // entry. The entries are not const because their names are moved out, which must come after the
  // name check.
  for (SevenZipListedEntry& entry : *listed) {
    if (auto valid = safe_archive_entry_relative_path(entry.name, "7z"); !valid) return std::unexpected(valid.error());
    push_archive_preview_entry(entries, total, std::move(entry.name), entry.is_dir, entry.size, limit);
    if (reach == ArchiveListingReach::StopAtLimit && entries.size() >= limit) break;
  }
  return finished(std::move(entries), total, "7z archive");
}

// Builds the plan extraction would use and drops it, as only the outcome of its checks matters. A
// directory named a.zip is thus refused with the same error as on extraction.
template <class Plan>
Status check_like_extraction(const fs::path& path) {
  auto plan = Plan::for_archive(path);
  if (!plan) return std::unexpected(plan.error());
  return {};
}

}  // namespace

// The count rises before the limit is tested: with limit 2, a third entry makes total 3 and leaves
// two in the list. A folder "docs" is stored as "docs/" without a size, and a name that already
// ends in a slash gets no second one.
void push_archive_preview_entry(std::vector<ArchivePreviewEntry>& entries, std::uint64_t& total, std::string name,
                                bool is_dir, std::optional<std::uint64_t> size, std::uint64_t limit) {
  ++total;
  if (entries.size() >= limit) return;
  if (is_dir) {
    if (!name.ends_with('/')) name += '/';
    size.reset();
  }
  entries.push_back(ArchivePreviewEntry{std::move(name), is_dir, size});
}

namespace {

Result<ArchivePreviewSummary> summary_for_path(const fs::path& archive, std::uint64_t limit,
                                               ArchiveListingReach reach) {
  const std::string extension = normalized_extension(archive).value_or("");
  // The plan type cannot be deduced from the argument, hence the explicit operator() calls below.
  // The listing runs only after the plan has been accepted.
  auto checked_then = [&]<class Plan>(auto list) -> Result<ArchivePreviewSummary> {
    if (auto valid = check_like_extraction<Plan>(archive); !valid) return std::unexpected(valid.error());
    return list();
  };

  if (extension == "zip") {
    return checked_then.operator()<ZipExtractPlan>([&] { return list_zip(archive, "ZIP archive", limit, reach); });
  }
  if (extension == "nupkg") {
    return checked_then.operator()<NuPkgExtractPlan>([&] { return list_zip(archive, "NUPKG archive", limit, reach); });
  }
  if (extension == "tar") {
    return checked_then.operator()<TarExtractPlan>([&] { return list_tar(archive, false, "TAR archive", limit, reach); });
  }
  // Matched on the whole name, because neither .tar.gz nor .tgz is covered by the extension tests
  // around it.
  if (compressed_tar_destination_name(archive)) {
    return checked_then.operator()<TarGzipExtractPlan>(
        [&] { return list_tar(archive, true, "TAR.GZ archive", limit, reach); });
  }
  if (extension == "cpio") {
    return checked_then.operator()<CpioExtractPlan>(
        [&] { return cpio_archive_preview_summary(archive, limit, reach); });
  }
  if (extension == "rar") {
    // The RAR, XAR and UU listings are not told the reach, so they get the same call whether names
    // or a summary is wanted.
    return checked_then.operator()<RarExtractPlan>([&] { return rar_archive_preview_summary(archive, limit); });
  }
  if (extension == "xar") {
    return checked_then.operator()<XarExtractPlan>([&] { return xar_archive_preview_summary(archive, limit); });
  }
  if (extension == "7z") {
    return checked_then.operator()<SevenZipExtractPlan>([&] { return list_7z(archive, limit, reach); });
  }
  if (extension == "uu") {
    return checked_then.operator()<UuExtractPlan>([&] { return uu_archive_preview_summary(archive, limit); });
  }
  return fail(ErrorKind::InvalidInput, "selected file is not a supported archive");
}

}  // namespace

Result<ArchivePreviewSummary> archive_summary_for_path_with_limit(const fs::path& archive, std::uint64_t limit) {
  // Counting goes on past the limit, so that the summary can give the full number beside a
  // shortened list.
  return summary_for_path(archive, limit, ArchiveListingReach::CountAll);
}

Result<std::vector<std::string>> archive_entry_names_with_limit(const fs::path& archive, std::uint64_t limit) {
  // Only names are wanted, so the listing may stop once it has enough of them, and the summary's
  // count is ignored. Folder names keep their trailing slash.
  auto summary = summary_for_path(archive, limit, ArchiveListingReach::StopAtLimit);
  if (!summary) return std::unexpected(summary.error());
  std::vector<std::string> names;
  names.reserve(summary->entries.size());
  for (ArchivePreviewEntry& entry : summary->entries) names.push_back(std::move(entry.name));
  return names;
}

}  // namespace quillmere
