/*
 * Reads what the preview pane needs from a file: a text sample, an archive listing, a PDF page
 * count, and a version that tells whether the file changed. Text, archive and PDF reads first pass
 * a shared regular-file check, so a folder or device is refused before its content is read. Text
 * goes from raw bytes to a text-or-binary verdict and a lossy UTF-8 string; archives go from a
 * summary to displayed cells or a tab-separated listing. The network test works apart from these,
 * on the mount table and the path's spelling alone.
 */
#include "native/preview_details/preview_file_reads.h"

#include <algorithm>
#include <chrono>

#include "native/formatting_files/size_text.h"
#include "native/localization/localization.h"
#include "native/preview_details/thumbnail_files.h"
#include "platform/file_head.h"
#include "platform/file_status.h"
#include "platform/mount_table.h"
#include "platform/pdf_document.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

// Both parts are added at nanosecond precision before the cast, so FileTime's own tick decides
// what is cut off.
FileTime file_time(const platform::FileTime& time) {
  return FileTime(std::chrono::duration_cast<FileTime::duration>(std::chrono::seconds(time.seconds) +
                                                                 std::chrono::nanoseconds(time.nanoseconds)));
}

// The regular-file check shared by the text and archive reads.
Status check_previewable_file(const std::filesystem::path& path) {
  auto status = platform::followed_status(path);
  if (!status) return fail_errno(status.error());
  if (!status->is_regular_file()) return fail(ErrorKind::InvalidInput, "preview requires a regular file");
  return {};
}

// How many bytes a UTF-8 lead byte announces; 0 for a byte that leads none.
std::size_t sequence_length(unsigned char lead) {
  // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could start only overlong forms, and 0xF5
  // upwards would pass U+10FFFF; these fall through to 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool NativePreviewFileVersion::operator==(const NativePreviewFileVersion& other) const {
  // Compares the paths as written: path's own equality works by components and would treat "a//b"
  // and "a/b" as equal. The cheap number tests come first.
  return length == other.length && modified == other.modified && path.native() == other.path.native();
}

Result<NativePreviewFileVersion> native_preview_file_version(const std::filesystem::path& path) {
  auto status = platform::followed_status(path);
  if (!status) return fail_errno(status.error());
  return NativePreviewFileVersion{path, file_time(status->modified), status->size};
}

NativePreviewFileVersion native_preview_listed_version(const FileEntry& entry) {
  // An entry without a size counts as length 0, so it can equal a version read from the file only
  // if that file is empty.
  return NativePreviewFileVersion{entry.path(), entry.modified, entry.size.value_or(0)};
}

bool native_path_is_on_network_volume(const std::filesystem::path& path) {
  const std::string& text = path.native();
  const platform::MountRecord* best = nullptr;
  // Held in a local until the end, because the best match points into it.
  const std::vector<platform::MountRecord> mounts = platform::watched_current_mounts();
  for (const platform::MountRecord& mount : mounts) {
    const std::string& point = mount.mount_point.native();
    // The slash test keeps "/mnt/shared/a" out of a mount at "/mnt/share". The root needs its own
    // case, as its slash is already part of the mount point.
    const bool inside = point == "/" || text == point ||
                        (text.starts_with(point) && text.size() > point.size() && text[point.size()] == '/');
    // The longest mount point wins, being the innermost mount. On a tie the later record replaces
    // the earlier one, as a later mount on the same point covers it.
    if (inside && (best == nullptr || point.size() >= best->mount_point.native().size())) best = &mount;
  }
  return best != nullptr && platform::is_network_file_system_type(best->file_system_type);
}

Result<std::string> native_text_preview_sample_bytes_for_path(const std::filesystem::path& path) {
  if (Status checked = check_previewable_file(path); !checked) return std::unexpected(checked.error());
  auto bytes = platform::read_regular_file_head(path, native_text_preview_sample_limit);
  if (!bytes) {
    // The path may come to name something else between the check and the read, so the read's own
    // refusal gets the same message.
    if (bytes.error() == platform::not_a_regular_file) {
      return fail(ErrorKind::InvalidInput, "preview requires a regular file");
    }
    return fail_errno(bytes.error());
  }
  return std::move(*bytes);
}

Result<std::string> native_text_preview_for_path(const std::filesystem::path& path) {
  auto bytes = native_text_preview_sample_bytes_for_path(path);
  if (!bytes) return std::unexpected(bytes.error());
  // Makes no text test: binary content is converted as well, and telling it apart is left to the
  // sample functions below.
  return lossy_utf8(*bytes);
}

bool native_text_preview_sample_is_text(std::string_view sample) {
  // A zero byte is valid UTF-8, so it has to be ruled out before the validity test.
  if (sample.find('\0') != std::string_view::npos) return false;
  if (is_valid_utf8(sample)) return true;
  // A sample below the limit was not cut short by it, so its invalid bytes belong to the content.
  if (sample.size() < native_text_preview_sample_limit) return false;
  // Step back over the continuation bytes at the end to the last lead byte:
  // when it announces more bytes than the sample still holds, that one
  // character was cut by the read limit.
  std::size_t lead = sample.size();
  std::size_t continuations = 0;
  // Three steps are enough, since a UTF-8 character has at most three continuation bytes.
  while (lead > 0 && continuations < 3 && (static_cast<unsigned char>(sample[lead - 1]) & 0xC0) == 0x80) {
    --lead;
    ++continuations;
  }
  if (lead == 0) return false;
  --lead;
  const std::size_t announced = sequence_length(static_cast<unsigned char>(sample[lead]));
  // A sample ending in E2 82 has one continuation byte while E2 announces three bytes, so 3 > 2
  // and the character was cut. With E2 82 AC the character is whole, 3 <= 3, and the invalid bytes
  // must lie elsewhere.
  if (announced < 2 || announced <= continuations + 1) return false;
  // The cut-off bytes must be a valid start of that character.
  std::string completed(sample.substr(lead));
  const auto second = static_cast<unsigned char>(completed.size() > 1 ? completed[1] : 0);
  const auto first = static_cast<unsigned char>(completed[0]);
  // Some lead bytes narrow the range of the second byte: below the bound, E0 and F0 would be
  // overlong; above it, ED would give a surrogate and F4 a value past U+10FFFF. If only the lead
  // byte remains, there is nothing to check.
  if (completed.size() > 1) {
    if (first == 0xE0 && second < 0xA0) return false;
    if (first == 0xED && second > 0x9F) return false;
    if (first == 0xF0 && second < 0x90) return false;
    if (first == 0xF4 && second > 0x8F) return false;
  }
  // Everything before the cut character must be valid by itself.
  return is_valid_utf8(sample.substr(0, lead));
}

Result<NativeTextPreviewSample> native_text_preview_sample_for_path(const std::filesystem::path& path) {
  auto bytes = native_text_preview_sample_bytes_for_path(path);
  if (!bytes) return std::unexpected(bytes.error());
  // All three values come from one read, so the text, the verdict and the zero-byte flag describe
  // the same bytes.
  return NativeTextPreviewSample{lossy_utf8(*bytes), native_text_preview_sample_is_text(*bytes),
                                 bytes->find('\0') != std::string::npos};
}

Result<ArchivePreviewSummary> native_archive_preview_for_path(const std::filesystem::path& path) {
  if (Status checked = check_previewable_file(path); !checked) return std::unexpected(checked.error());
  // Bounded for display; the clipboard text below reads with no limit, so it can hold more entries
  // than the pane.
  return archive_summary_for_path_with_limit(path, archive_preview_entry_limit);
}

std::string native_archive_entry_size(const ArchivePreviewEntry& entry) {
  // A folder shows the same placeholder as a file of unknown size, even if the archive records a
  // size for it.
  if (entry.is_dir || !entry.size) return "\xE2\x80\x94";
  if (*entry.size == 1) return native_text("size.byte_one");
  return native_format_text("size.byte_many", {{"count", format_grouped_u64(*entry.size)}});
}

std::string native_archive_entry_name(const ArchivePreviewEntry& entry) { return lossy_utf8(entry.name); }

std::string native_archive_entry_type(const ArchivePreviewEntry& entry) {
  return native_text(entry.is_dir ? "common.folder" : "common.file");
}

// Builds a heading row and one row per entry, with line feeds between rows and none at the end, so
// an empty archive gives the headings alone.
std::string native_archive_listing_text(const ArchivePreviewSummary& summary) {
  std::string text = native_text("sort.name") + "\t" + native_text("sort.type") + "\t" + native_text("sort.size");
  const std::string folder = native_text("common.folder");
  const std::string file = native_text("common.file");
  for (const ArchivePreviewEntry& entry : summary.entries) {
    text.push_back('\n');
    const std::string name = native_archive_entry_name(entry);
    // A tab or line break inside a name would otherwise start a new cell or row when pasted. Such
    // names are quoted and their quotes doubled: a"b becomes "a""b".
    if (name.find_first_of("\t\n\r\"") != std::string::npos) {
      text.push_back('"');
      for (const char c : name) {
        if (c == '"') text.push_back('"');
        text.push_back(c);
      }
      text.push_back('"');
    } else {
      text += name;
    }
    text.push_back('\t');
    text += entry.is_dir ? folder : file;
    text.push_back('\t');
    text += native_archive_entry_size(entry);
  }
  return text;
}

Result<std::string> native_archive_listing_clipboard_text_for_path(const std::filesystem::path& path) {
  if (Status checked = check_previewable_file(path); !checked) return std::unexpected(checked.error());
  auto summary = archive_summary_for_path_with_limit(path, archive_preview_no_limit);
  if (!summary) return std::unexpected(summary.error());
  return native_archive_listing_text(*summary);
}

std::optional<std::size_t> native_pdf_page_count_for_path(const std::filesystem::path& path) {
  // Every failure here, from a missing file to a PDF that does not open, gives no count rather
  // than an error. The whole file is read into memory to count its pages.
  if (!check_previewable_file(path)) return std::nullopt;
  auto bytes = native_read_source_file(path);
  if (!bytes) return std::nullopt;
  auto document = platform::PdfDocument::from_bytes(std::move(*bytes));
  if (!document) return std::nullopt;
  return document->page_count();
}

}  // namespace quillmere::native
