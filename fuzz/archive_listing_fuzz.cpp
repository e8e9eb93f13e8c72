// Lists an arbitrary byte string as each archive format we read, with the
// name checks that run before anything is extracted: libarchive's ZIP, TAR,
// TAR.GZ and 7z readers over memory, and our own CPIO reader.
#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archives/cpio_archive.h"
#include "archives/entry_paths.h"
#include "archives/libarchive_support.h"
#include "text/utf8.h"

namespace {

using quillmere::ArchiveReader;

void list_with_libarchive(const std::uint8_t* data, std::size_t size, int (*support)(archive*), bool gzip,
                          int which) {
  ArchiveReader reader(archive_read_new());
  support(reader.get());
  if (gzip) archive_read_support_filter_gzip(reader.get());
  if (archive_read_open_memory(reader.get(), data, size) != ARCHIVE_OK) return;
  archive_entry* entry = nullptr;
  char buffer[4096];
  for (int n = 0; n < 10000 && archive_read_next_header(reader.get(), &entry) >= ARCHIVE_WARN; ++n) {
    const char* name = archive_entry_pathname(entry);
    const std::string text = name != nullptr ? name : "";
    if (which == 0) (void)quillmere::zip_enclosed_relative_path(text);
    if (which == 1) (void)quillmere::tar_entry_relative_path(text);
    if (which == 2) (void)quillmere::safe_archive_entry_relative_path(text, "7z");
    if (archive_entry_filetype(entry) == AE_IFREG) {
      while (archive_read_data(reader.get(), buffer, sizeof buffer) > 0) {
      }
    }
  }
}

void list_cpio(const std::uint8_t* data, std::size_t size) {
  auto input = quillmere::cpio_memory_input(std::string_view(reinterpret_cast<const char*>(data), size));
  quillmere::CpioReader reader(*input);
  for (int n = 0; n < 10000; ++n) {
    auto header = reader.next();
    if (!header || !*header) return;
    (void)quillmere::safe_archive_entry_relative_path(quillmere::lossy_utf8((*header)->name), "CPIO");
    if (!reader.skip_data()) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillmere::ScopedUtf8Locale utf8;
  list_with_libarchive(data, size, archive_read_support_format_zip_seekable, false, 0);
  list_with_libarchive(data, size, archive_read_support_format_tar, false, 1);
  list_with_libarchive(data, size, archive_read_support_format_tar, true, 1);
  list_with_libarchive(data, size, archive_read_support_format_7zip, false, 2);
  list_cpio(data, size);
  return 0;
}
