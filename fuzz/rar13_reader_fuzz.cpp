// The reader of the RAR 1.3 family on arbitrary bytes: parsing, name
// validation and extraction of every member into a sink that drops the data;
// and the RAR 1.5-4.x and RAR5 checksum walks.

#include <cstddef>
#include <cstdint>

#include "archives/rar/rar_stored_checksums.h"
#include "archives/rar/rar_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  // The checksum walks over the headers of RAR 1.5-4.x and RAR5, on the same bytes.
  Rar15PackedMembers packed;
  (void)rar4_stored_member_checksums(*memory_source(std::span(data, size)), &packed);
  (void)rar5_stored_member_checksums(*memory_source(std::span(data, size)));
  auto archive = RarArchive::open_rar13(memory_source(std::span(data, size)));
  if (!archive) return 0;
  (void)validate_rar_archive_entries(*archive);
  if (!archive->check_extractable()) return 0;
  (void)archive->extract([](const RarMember&) -> Result<RarArchive::DataTarget> { return RarArchive::DataTarget{}; });
  return 0;
}
