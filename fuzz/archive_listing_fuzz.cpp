// Lists an arbitrary byte string as each archive format we read, with the
// name checks that run before anything is extracted: our own ZIP reader
// (every entry's data decoded too), our own TAR reader, the 7z header names
// and layout (every folder it places unpacked) with libarchive's 7z reader
// after them (as the program runs it: only on a header our reader accepted),
// and our own CPIO reader. Whole files of every
// format, gzip included, are the archive_files target's.
#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archives/cpio_archive.h"
#include "archives/entry_paths.h"
#include "archives/libarchive_support.h"
#include "archives/seven_zip_folder_reader.h"
#include "archives/seven_zip_names.h"
#include "archives/tar_reader.h"
#include "archives/zip_reader.h"
#include "text/utf8.h"

namespace {

using namespace quillmere;

void list_zip(const std::uint8_t* data, std::size_t size) {
  auto reader = ZipReader::open(memory_source(std::span(data, size)));
  if (!reader) return;
  // The reader stops each entry at its declared size; the sizes together
  // are kept small so that one input cannot run for long.
  std::uint64_t budget = 64u << 20;
  for (const ZipDirectoryEntry& entry : reader->entries()) {
    (void)zip_enclosed_relative_path(entry.name);
    if (entry.uncompressed_size > budget) continue;
    budget -= entry.uncompressed_size;
    (void)reader->read_data(entry, [](std::span<const std::uint8_t>) { return Status{}; });
  }
}

void list_tar(const std::uint8_t* data, std::size_t size) {
  TarReader reader(tar_memory_input(std::span(data, size)));
  for (int n = 0; n < 10000; ++n) {
    auto header = reader.next();
    if (!header || !*header) return;
    (void)tar_entry_relative_path((*header)->path);
    if ((*header)->is_regular() && !reader.read_data([](std::span<const char>) { return Status{}; })) return;
  }
}

void list_7z(const std::uint8_t* data, std::size_t size) {
  auto names = read_7z_entry_names(*memory_source(std::span(data, size)));
  if (!names) return;
  for (const auto& name : *names) (void)safe_archive_entry_relative_path(name, "7z");
  const auto source = memory_source(std::span(data, size));
  if (auto layout = read_7z_layout(*source); layout && *layout) {
    const SevenZipStreamSink discard{[](std::size_t, std::span<const std::uint8_t>) { return Status{}; },
                                     [](std::size_t) { return Status{}; }};
    for (const SevenZipFolderPlace& folder : (*layout)->folders) (void)unpack_7z_folder(*source, folder, discard);
  }
  ArchiveReader reader(archive_read_new());
  archive_read_support_format_7zip(reader.get());
  if (archive_read_open_memory(reader.get(), data, size) != ARCHIVE_OK) return;
  archive_entry* entry = nullptr;
  char buffer[4096];
  for (int n = 0; n < 10000 && archive_read_next_header(reader.get(), &entry) >= ARCHIVE_WARN; ++n) {
    if (archive_entry_filetype(entry) == AE_IFREG) {
      while (archive_read_data(reader.get(), buffer, sizeof buffer) > 0) {
      }
    }
  }
}

void list_cpio(const std::uint8_t* data, std::size_t size) {
  auto input = cpio_memory_input(std::string_view(reinterpret_cast<const char*>(data), size));
  CpioReader reader(*input);
  for (int n = 0; n < 10000; ++n) {
    auto header = reader.next();
    if (!header || !*header) return;
    (void)safe_archive_entry_relative_path(lossy_utf8((*header)->name), "CPIO");
    if (!reader.skip_data()) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScopedUtf8Locale utf8;
  list_zip(data, size);
  list_tar(data, size);
  list_7z(data, size);
  list_cpio(data, size);
  return 0;
}
