// Validating and extracting RAR archives of every generation.

#include "archives/entry_paths.h"
#include "archives/extraction_space.h"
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
                                                           std::uint64_t& count, ArchiveProgress& progress) {
  auto relative = safe_archive_entry_relative_path(lossy_utf8(member.name), "RAR");
  if (!relative) return std::unexpected(relative.error());
  const fs::path path = destination.path() / *relative;
  RarArchive::DataTarget target;
  if (auto begun = progress.begin_item(path, member.is_dir ? 0 : member.size.value_or(0)); !begun) {
    return std::unexpected(begun.error());
  }
  if (member.is_dir) {
    if (auto made = destination.make_folder(*relative); !made) return std::unexpected(made.error());
    ++count;
    progress.end_item();
    return target;
  }
  auto file = destination.create_file(*relative);
  if (!file) return std::unexpected(file.error());
  ++count;
  target.file.emplace(std::move(*file));
  target.path = path;
  target.declared_size = member.size;
  target.progress = &progress;
  return target;
}

Result<std::uint64_t> extract_rar_archive(const fs::path& archive_path, const fs::path& destination,
                                          ArchiveProgress progress) {
  auto archive = RarArchive::open(archive_path);
  if (!archive) return std::unexpected(rar_error_to_io(archive.error()));
  if (auto valid = validate_rar_archive_entries(*archive); !valid) return std::unexpected(valid.error());
  if (auto extractable = archive->check_extractable(); !extractable) {
    return std::unexpected(rar_error_to_io(extractable.error()));
  }
  std::uint64_t declared = 0;
  for (const RarMember& member : archive->members()) {
    if (member.is_dir) continue;
    // Data of no declared size could run on without end.
    if (!member.size) return std::unexpected(rar_error_to_io(RarError{"RAR member size is unknown"}));
    declared = add_declared_size(declared, *member.size);
  }
  if (auto space = require_space_for_extraction(archive_path, destination, declared); !space) {
    return std::unexpected(space.error());
  }
  if (auto go_on = progress.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  progress.set_totals(archive->members().size(), declared);
  return extract_into_new_folder(destination, [&](ExtractionFolder& folder) -> Result<std::uint64_t> {
    std::uint64_t count = 0;
    auto extracted = archive->extract(
        [&](const RarMember& member) { return extract_rar_archive_entries(member, folder, count, progress); });
    if (!extracted) return std::unexpected(extracted.error());
    return count;
  });
}

}  // namespace quillmere
