#pragma once
// What the preview pane reads of a file, each bounded: the text sample (at
// most 64 KiB), the archive summary (200 entries and the count), the whole
// archive listing as tab-separated text, and a PDF's page count. These run on
// background jobs (preview_read_jobs.h); the frame only compares versions.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "archives/preview/archive_preview.h"
#include "io_error.h"
#include "model/file_entry.h"

namespace quillmere::native {

inline constexpr std::size_t native_text_preview_sample_limit = 65536;

// A version of a file: a cached result holds for the same path, length and
// modification time (two absent times are equal).
struct NativePreviewFileVersion {
  std::filesystem::path path;
  std::optional<FileTime> modified;
  std::uint64_t length = 0;

  bool operator==(const NativePreviewFileVersion& other) const;
};

// The file's version from its metadata, links followed; a time that cannot
// be read is absent.
Result<NativePreviewFileVersion> native_preview_file_version(const std::filesystem::path& path);
// The version a listed entry gives, for a file on a network volume, whose
// metadata read could hang the frame.
NativePreviewFileVersion native_preview_listed_version(const FileEntry& entry);
// Whether the path lies on a network file system (the mount table).
bool native_path_is_on_network_volume(const std::filesystem::path& path);

// At most 64 KiB from the start of a regular file. There are no dataless
// cloud placeholders here, so only the regular-file check refuses.
Result<std::string> native_text_preview_sample_bytes_for_path(const std::filesystem::path& path);
Result<std::string> native_text_preview_for_path(const std::filesystem::path& path);

// Text for a file of no known kind: no zero byte and valid UTF-8. A sample
// that stops at the read limit may end inside a character; that cut-off
// sequence counts as valid, so the answer does not depend on where the
// limit fell.
bool native_text_preview_sample_is_text(std::string_view sample);

// The sample as the pane keeps it: the text with U+FFFD for invalid bytes,
// whether the raw bytes passed the text test, and whether they hold a zero
// byte (no text file does, whatever its name says).
struct NativeTextPreviewSample {
  std::string text;
  bool is_text = false;
  bool holds_zero_byte = false;
};
Result<NativeTextPreviewSample> native_text_preview_sample_for_path(const std::filesystem::path& path);

// The summary of the first 200 entries, after the same checks as the text
// sample.
Result<ArchivePreviewSummary> native_archive_preview_for_path(const std::filesystem::path& path);
// "—" for a folder or an unknown size, else "{count} bytes" for every count.
std::string native_archive_entry_size(const ArchivePreviewEntry& entry);
std::string native_archive_entry_name(const ArchivePreviewEntry& entry);
std::string native_archive_entry_type(const ArchivePreviewEntry& entry);
// The listing of every entry: a header line, then name, type and size
// joined by tabs; a name holding a tab, a line break or a double quote is
// quoted with its quotes doubled. No line feed at the end.
std::string native_archive_listing_text(const ArchivePreviewSummary& summary);
Result<std::string> native_archive_listing_clipboard_text_for_path(const std::filesystem::path& path);

// The page count of a PDF; none when it does not open or is locked.
std::optional<std::size_t> native_pdf_page_count_for_path(const std::filesystem::path& path);

}  // namespace quillmere::native
