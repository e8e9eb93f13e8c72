/*
 * Packs files and folders into one UU text archive and unpacks such an archive into a new folder.
 * Creation measures the sources, opens the output and has write_path_to_uu append the sections of
 * one source after another. Extraction first decodes the whole archive into memory, then checks
 * names, sizes and free space, and only then writes, so a malformed archive is refused before the
 * first file is created.
 */
#include "archives/uu/uu_archive.h"

#include "archives/entry_paths.h"
#include "archives/extraction_folder.h"
#include "archives/extraction_space.h"
#include "archives/source_walk.h"
#include "archives/uu/uu_codec.h"

namespace quillmere {

namespace fs = std::filesystem;

Result<std::uint64_t> create_uu_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                        ArchiveProgress progress) {
  // Measured before the output is opened, so a source that cannot be measured fails with the
  // destination untouched.
  if (auto measured = measure_archive_sources(sources, progress); !measured) return std::unexpected(measured.error());
  auto out = ArchiveOutputFile::create(destination);
  if (!out) return std::unexpected(out.error());
  for (const auto& source : sources) {
    auto name = archive_entry_name_for_path(source);
    if (!name) return std::unexpected(name.error());
    if (auto written = write_path_to_uu(*out, source, *name, &progress); !written)
      return std::unexpected(written.error());
  }
  if (auto finished = out->finish(); !finished) return std::unexpected(finished.error());
  // Counts the given sources, not the sections written: one folder holding ten files gives 1 here,
  // while extraction counts every section.
  return sources.size();
}

Result<std::uint64_t> extract_uu_archive(const fs::path& archive, const fs::path& destination,
                                         ArchiveProgress progress) {
  auto entries = read_uu_archive_entries(archive);
  if (!entries) return std::unexpected(entries.error());
  std::vector<fs::path> relative_paths;
  relative_paths.reserve(entries->size());
  std::uint64_t bytes = 0;
  for (const auto& entry : *entries) {
    auto relative = safe_archive_entry_relative_path(entry.name, "UU");
    if (!relative) return std::unexpected(relative.error());
    if (entry.is_dir && !entry.data.empty()) {
      return fail(ErrorKind::InvalidData, "UU directory entry cannot contain data");
    }
    // Stays index-aligned with the entries: the extraction loop pairs entry i with
    // relative_paths[i], so each pass that goes on must add exactly one path.
    relative_paths.push_back(std::move(*relative));
    bytes = add_declared_size(bytes, entry.data.size());
  }
  if (auto space = require_space_for_extraction(archive, destination, bytes); !space) {
    return std::unexpected(space.error());
  }
  if (auto go_on = progress.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  progress.set_totals(entries->size(), bytes);
  return extract_into_new_folder(destination, [&](ExtractionFolder& folder) -> Result<std::uint64_t> {
    for (std::size_t i = 0; i < entries->size(); ++i) {
      const auto& entry = (*entries)[i];
      if (auto begun = progress.begin_item(folder.path() / relative_paths[i], entry.data.size()); !begun) {
        return std::unexpected(begun.error());
      }
      if (entry.is_dir) {
        if (auto made = folder.make_folder(relative_paths[i]); !made) return std::unexpected(made.error());
      } else {
        auto file = folder.create_file(relative_paths[i]);
        if (!file) return std::unexpected(file.error());
        if (auto written = file->write_all(entry.data.data(), entry.data.size()); !written) {
          return std::unexpected(written.error());
        }
        // Closed explicitly because a delayed write error may surface only at close, and it must
        // fail the extraction.
        if (auto closed = file->close(); !closed) return std::unexpected(closed.error());
        if (auto advanced = progress.advance(entry.data.size()); !advanced) return std::unexpected(advanced.error());
      }
      progress.end_item();
    }
    return entries->size();
  });
}

}  // namespace quillmere
