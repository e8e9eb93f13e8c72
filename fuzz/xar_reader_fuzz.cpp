// The XAR reader on arbitrary bytes: header, table of contents and its
// checksum, and the data of every file record (checksums and decoders).

#include <cstddef>
#include <cstdint>

#include "archives/xar/xar_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  auto archive = XarArchive::open(memory_source(std::span(data, size)));
  if (!archive) return 0;
  if (!archive->check_extractable()) return 0;
  for (const XarFileRecord& record : archive->files()) {
    (void)archive->read_data(record, [](std::span<const std::uint8_t>) { return Status{}; });
  }
  return 0;
}
