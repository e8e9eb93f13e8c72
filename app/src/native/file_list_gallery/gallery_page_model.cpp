/*
 * Collects image files by walking folders breadth-first and narrowing each entry by its type, then
 * its extension, then its metadata. The shared newest-first helper then cuts the candidates to the
 * limit. A second path applies the same kind, order and limit rules to entries already in memory,
 * without touching the disk.
 */
#include "native/file_list_gallery/gallery_page_model.h"

#include <algorithm>

#include "model/file_kind.h"
#include "native/file_list/bounded_walk.h"
#include "text/utf8.h"

namespace quillmere::native {

bool native_gallery_walks_into_folder(std::string_view raw_name) {
  if (!is_valid_utf8(raw_name)) return false;
  return !raw_name.starts_with('.') && raw_name != "Library";
}

Result<std::vector<FileEntry>> native_gallery_image_entries_bounded(const std::filesystem::path& root,
                                                                    std::size_t image_limit, std::size_t folder_budget,
                                                                    const std::atomic<bool>* cancel) {
  std::vector<NativeFoundFile> found;
  const std::filesystem::path roots[] = {root};
  Status walked = native_walk_breadth_first(
      roots, NativeWalkLimits{folder_budget, true, cancel}, [&](NativeWalkEntry& entry) -> NativeWalkStep {
        // The extension decides the kind, so only image names cost a status read.
        auto type = entry.reader.type_of(entry.raw);
        // An entry whose type cannot be read is passed over, so one bad entry does not end the
        // walk.
        if (!type) return {};
        if (*type == platform::DirectoryEntryType::Directory) {
          return {.queue = native_gallery_walks_into_folder(entry.raw.name)};
        }
        std::filesystem::path path = entry.path();
        if (FileKind::from_path(path, false) != FileKind::Image) return {};
        auto metadata = entry.reader.metadata_of(entry.raw.name);
        // Metadata may report a directory where the listing's type did not, so the type is checked
        // again; a failed read drops just this entry.
        if (!metadata || metadata->type == platform::DirectoryEntryType::Directory) return {};
        found.push_back({std::move(path), *metadata});
        return {};
      });
  if (!walked) return std::unexpected(walked.error());
  return native_newest_file_entries(std::move(found), image_limit);
}

std::vector<FileEntry> native_gallery_image_entries_for_view(std::vector<FileEntry> entries, std::size_t image_limit) {
  // Filtering comes first so that folders and other kinds do not use up the limit, and sorting
  // comes before the cut so that the oldest images are the ones dropped.
  std::erase_if(entries, [](const FileEntry& e) { return e.is_dir || e.kind != FileKind::Image; });
  native_sort_entries_newest_first(entries);
  if (entries.size() > image_limit) entries.resize(image_limit);
  return entries;
}

}  // namespace quillmere::native
