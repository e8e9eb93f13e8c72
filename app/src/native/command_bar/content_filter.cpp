/*
 * Decides which entries of a listing the picked filter keeps, and gives each filter its localised
 * label. Trimming a list runs one test per entry, and that test settles All and folders first, so
 * only files are compared by kind. Nothing is remembered between calls: after a trim, going back
 * to a wider filter needs the full list again.
 */
#include "native/command_bar/content_filter.h"

#include <algorithm>
#include <array>

#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

using F = NativeContentFilter;

constexpr std::array<F, native_content_filter_count> kFilters{F::All,      F::Folders,    F::Documents, F::Pictures,
                                                              F::Archives, F::SourceCode, F::Other};

}  // namespace

std::span<const NativeContentFilter> native_all_content_filters() { return kFilters; }

std::string native_content_filter_label(NativeContentFilter filter) {
  switch (filter) {
    case F::All: return native_text("filter.all");
    case F::Folders: return native_text("filter.folders");
    case F::Documents: return native_text("filter.documents");
    case F::Pictures: return native_text("filter.pictures");
    case F::Archives: return native_text("filter.archives");
    case F::SourceCode: return native_text("filter.source_code");
    case F::Other: return native_text("filter.other");
  }
  // Reached only by a value outside the enumeration, such as a cast number; it reads as All.
  return native_text("filter.all");
}

bool native_content_filter_passes(NativeContentFilter filter, const FileEntry& entry) {
  if (filter == F::All) return true;
  if (filter == F::Folders) return entry.is_dir;
  // Folders stop here whatever their kind says, so one whose kind is Other still does not pass
  // Other.
  if (entry.is_dir) return false;
  switch (filter) {
    case F::Documents: return entry.kind == FileKind::Document;
    case F::Pictures: return entry.kind == FileKind::Image;
    case F::Archives: return entry.kind == FileKind::Archive;
    case F::SourceCode: return entry.kind == FileKind::SourceCode;
    case F::Other: return entry.kind == FileKind::Other;
    default: return true;
  }
}

void native_apply_content_filter(std::vector<FileEntry>& entries, NativeContentFilter filter) {
  if (filter == F::All) return;
  // Erases in place and keeps the order of the entries that stay.
  std::erase_if(entries, [&](const FileEntry& entry) { return !native_content_filter_passes(filter, entry); });
}

}  // namespace quillmere::native
