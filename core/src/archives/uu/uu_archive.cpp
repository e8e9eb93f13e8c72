#include "archives/uu/uu_archive.h"

#include "archives/entry_paths.h"
#include "archives/extraction_folder.h"
#include "archives/uu/uu_codec.h"

namespace quillmere {

namespace fs = std::filesystem;

Result<std::uint64_t> create_uu_archive(const std::vector<fs::path>& sources, const fs::path& destination) {
  auto out = ArchiveOutputFile::create(destination);
  if (!out) return std::unexpected(out.error());
  for (const auto& source : sources) {
    auto name = archive_entry_name_for_path(source);
    if (!name) return std::unexpected(name.error());
    if (auto written = write_path_to_uu(*out, source, *name); !written) return std::unexpected(written.error());
  }
  if (auto finished = out->finish(); !finished) return std::unexpected(finished.error());
  return sources.size();
}

Result<std::uint64_t> extract_uu_archive(const fs::path& archive, const fs::path& destination) {
  auto entries = read_uu_archive_entries(archive);
  if (!entries) return std::unexpected(entries.error());
  std::vector<fs::path> relative_paths;
  relative_paths.reserve(entries->size());
  for (const auto& entry : *entries) {
    auto relative = safe_archive_entry_relative_path(entry.name, "UU");
    if (!relative) return std::unexpected(relative.error());
    if (entry.is_dir && !entry.data.empty()) {
      return fail(ErrorKind::InvalidData, "UU directory entry cannot contain data");
    }
    relative_paths.push_back(std::move(*relative));
  }
  auto folder = ExtractionFolder::create(destination);
  if (!folder) return std::unexpected(folder.error());
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const auto& entry = (*entries)[i];
    if (entry.is_dir) {
      if (auto made = folder->make_folder(relative_paths[i]); !made) return std::unexpected(made.error());
      continue;
    }
    auto file = folder->create_file(relative_paths[i]);
    if (!file) return std::unexpected(file.error());
    if (auto written = file->write_all(entry.data.data(), entry.data.size()); !written) {
      return std::unexpected(written.error());
    }
    if (auto closed = file->close(); !closed) return std::unexpected(closed.error());
  }
  return entries->size();
}

}  // namespace quillmere
