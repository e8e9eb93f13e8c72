// Choosing the format of a preview, and the listings read through libarchive
// (ZIP and NUPKG, TAR and TAR.GZ, 7z; TAR.GZ through our gzip decoder).

#include "archives/preview/archive_preview.h"

#include <cerrno>

#include "archives/entry_paths.h"
#include "archives/gzip_file_inflater.h"
#include "archives/libarchive_support.h"
#include "archives/plans/archive_naming.h"
#include "archives/plans/archive_plans.h"
#include "paths/path_text.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

enum class LibarchiveListing { Zip, Tar, TarGzip, SevenZip };

ArchivePreviewSummary finished(std::vector<ArchivePreviewEntry> entries, std::uint64_t total, std::string label) {
  ArchivePreviewSummary summary;
  summary.truncated = entries.size() < total;
  summary.entries = std::move(entries);
  summary.total_entries = total;
  summary.format_label = std::move(label);
  return summary;
}

// A TAR.GZ is read through the gzip decoder extraction uses (32 KiB reads,
// header and checksum checked), so a listing succeeds only where the
// validation pass of extraction would.
struct InflatedInput {
  GzipFileInflater inflater;
  std::optional<IoError> error;
};

la_ssize_t read_inflated(archive* a, void* client, const void** block) {
  auto* input = static_cast<InflatedInput*>(client);
  auto next = input->inflater.next_block();
  if (!next) {
    input->error = next.error();
    archive_set_error(a, EILSEQ, "%s", next.error().message().c_str());
    return -1;
  }
  *block = next->data();
  return static_cast<la_ssize_t>(next->size());
}

Result<ArchivePreviewSummary> list_with_libarchive(const fs::path& path, LibarchiveListing kind, std::string label,
                                                   std::uint64_t limit, ArchiveListingReach reach) {
  ScopedUtf8Locale locale;
  std::optional<InflatedInput> inflated;
  if (kind == LibarchiveListing::TarGzip) {
    auto inflater = GzipFileInflater::open(path);
    if (!inflater) return std::unexpected(inflater.error());
    inflated.emplace(InflatedInput{std::move(*inflater), std::nullopt});
  }
  // Declared after the input its callbacks read from, so it goes first.
  ArchiveReader reader(archive_read_new());
  if (!reader) return fail(ErrorKind::Other, "archive reader could not be created");
  switch (kind) {
    case LibarchiveListing::Zip: archive_read_support_format_zip_seekable(reader.get()); break;
    case LibarchiveListing::TarGzip:
    case LibarchiveListing::Tar: archive_read_support_format_tar(reader.get()); break;
    case LibarchiveListing::SevenZip: archive_read_support_format_7zip(reader.get()); break;
  }
  auto reader_error = [&] {
    if (inflated && inflated->error) return *inflated->error;
    return kind == LibarchiveListing::SevenZip ? seven_zip_error_to_io(reader.get()) : archive_read_error(reader.get());
  };
  const int opened = inflated ? archive_read_open(reader.get(), &*inflated, nullptr, read_inflated, nullptr)
                              : archive_read_open_filename(reader.get(), path.c_str(), 32 * 1024);
  if (opened != ARCHIVE_OK) return std::unexpected(reader_error());

  std::vector<ArchivePreviewEntry> entries;
  std::uint64_t total = 0;
  while (true) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) return std::unexpected(reader_error());
    const char* raw_name = archive_entry_pathname(entry);
    const std::string raw = raw_name != nullptr ? raw_name : "";
    const bool is_dir = archive_entry_filetype(entry) == AE_IFDIR;
    std::optional<std::uint64_t> size;
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0) {
      size = static_cast<std::uint64_t>(archive_entry_size(entry));
    }

    switch (kind) {
      case LibarchiveListing::Zip: {
        auto relative = zip_enclosed_relative_path(raw);
        const bool folder = !raw.empty() && (raw.back() == '/' || raw.back() == '\\');
        if (!relative || (!folder && relative->empty())) {
          return fail(ErrorKind::InvalidData, "archive entry path escapes destination");
        }
        push_archive_preview_entry(entries, total, relative->generic_string(), folder, size, limit);
        break;
      }
      case LibarchiveListing::Tar:
      case LibarchiveListing::TarGzip: {
        if (auto valid = validate_tar_entry_path(fs::path(raw)); !valid) return std::unexpected(valid.error());
        const bool regular = archive_entry_filetype(entry) == AE_IFREG;
        push_archive_preview_entry(entries, total, lossy_utf8(raw), is_dir, regular ? size : std::nullopt, limit);
        break;
      }
      case LibarchiveListing::SevenZip: {
        const std::string name = lossy_utf8(raw);
        if (auto valid = safe_archive_entry_relative_path(name, "7z"); !valid) return std::unexpected(valid.error());
        push_archive_preview_entry(entries, total, name, is_dir, size, limit);
        break;
      }
    }
    if (reach == ArchiveListingReach::StopAtLimit && entries.size() >= limit) break;
  }
  return finished(std::move(entries), total, std::move(label));
}

template <class Plan>
Status check_like_extraction(const fs::path& path) {
  auto plan = Plan::for_archive(path);
  if (!plan) return std::unexpected(plan.error());
  return {};
}

}  // namespace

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
  auto checked_then = [&]<class Plan>(auto list) -> Result<ArchivePreviewSummary> {
    if (auto valid = check_like_extraction<Plan>(archive); !valid) return std::unexpected(valid.error());
    return list();
  };
  auto libarchive = [&](LibarchiveListing kind, const char* label) {
    return [&archive, kind, label, limit, reach] { return list_with_libarchive(archive, kind, label, limit, reach); };
  };

  if (extension == "zip") {
    return checked_then.operator()<ZipExtractPlan>(libarchive(LibarchiveListing::Zip, "ZIP archive"));
  }
  if (extension == "nupkg") {
    return checked_then.operator()<NuPkgExtractPlan>(libarchive(LibarchiveListing::Zip, "NUPKG archive"));
  }
  if (extension == "tar") {
    return checked_then.operator()<TarExtractPlan>(libarchive(LibarchiveListing::Tar, "TAR archive"));
  }
  if (compressed_tar_destination_name(archive)) {
    return checked_then.operator()<TarGzipExtractPlan>(libarchive(LibarchiveListing::TarGzip, "TAR.GZ archive"));
  }
  if (extension == "cpio") {
    return checked_then.operator()<CpioExtractPlan>(
        [&] { return cpio_archive_preview_summary(archive, limit, reach); });
  }
  if (extension == "rar") {
    return checked_then.operator()<RarExtractPlan>([&] { return rar_archive_preview_summary(archive, limit); });
  }
  if (extension == "xar") {
    return checked_then.operator()<XarExtractPlan>([&] { return xar_archive_preview_summary(archive, limit); });
  }
  if (extension == "7z") {
    return checked_then.operator()<SevenZipExtractPlan>(libarchive(LibarchiveListing::SevenZip, "7z archive"));
  }
  if (extension == "uu") {
    return checked_then.operator()<UuExtractPlan>([&] { return uu_archive_preview_summary(archive, limit); });
  }
  return fail(ErrorKind::InvalidInput, "selected file is not a supported archive");
}

}  // namespace

Result<ArchivePreviewSummary> archive_summary_for_path_with_limit(const fs::path& archive, std::uint64_t limit) {
  return summary_for_path(archive, limit, ArchiveListingReach::CountAll);
}

Result<std::vector<std::string>> archive_entry_names_with_limit(const fs::path& archive, std::uint64_t limit) {
  auto summary = summary_for_path(archive, limit, ArchiveListingReach::StopAtLimit);
  if (!summary) return std::unexpected(summary.error());
  std::vector<std::string> names;
  names.reserve(summary->entries.size());
  for (ArchivePreviewEntry& entry : summary->entries) names.push_back(std::move(entry.name));
  return names;
}

}  // namespace quillmere
