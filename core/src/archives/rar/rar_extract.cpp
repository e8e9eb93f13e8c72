// Validating and extracting RAR archives of every generation.

#include "archives/entry_paths.h"
#include "archives/rar/rar_archive.h"
#include "text/utf8.h"

namespace quillmere {

Status validate_rar_archive_entries(const RarArchive& archive) {
  for (const RarMember& member : archive.members()) {
    if (auto relative = safe_archive_entry_relative_path(lossy_utf8(member.name), "RAR"); !relative) {
      return std::unexpected(relative.error());
    }
  }
  return {};
}

Result<RarArchive::DataTarget> extract_rar_archive_entries(const RarMember& member, ExtractionFolder& destination,
                                                           std::uint64_t& count) {
  auto relative = safe_archive_entry_relative_path(lossy_utf8(member.name), "RAR");
  if (!relative) return std::unexpected(relative.error());
  RarArchive::DataTarget target;
  if (member.is_dir) {
    if (auto made = destination.make_folder(*relative); !made) return std::unexpected(made.error());
    ++count;
    return target;
  }
  auto file = destination.create_file(*relative);
  if (!file) return std::unexpected(file.error());
  ++count;
  target.file.emplace(std::move(*file));
  target.path = destination.path() / *relative;
  return target;
}

Result<std::uint64_t> extract_rar_archive(const fs::path& archive_path, const fs::path& destination) {
  auto archive = RarArchive::open(archive_path);
  if (!archive) return std::unexpected(rar_error_to_io(archive.error()));
  if (auto valid = validate_rar_archive_entries(*archive); !valid) return std::unexpected(valid.error());
  if (auto extractable = archive->check_extractable(); !extractable) {
    return std::unexpected(rar_error_to_io(extractable.error()));
  }
  auto folder = ExtractionFolder::create(destination);
  if (!folder) return std::unexpected(folder.error());
  std::uint64_t count = 0;
  auto extracted =
      archive->extract([&](const RarMember& member) { return extract_rar_archive_entries(member, *folder, count); });
  if (!extracted) return std::unexpected(extracted.error());
  return count;
}

}  // namespace quillmere
