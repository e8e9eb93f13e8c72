/*
 * Decides which entries a chosen filter lets through and removes the rest from a list. The
 * per-entry test settles All and folders first, so the match on file kind sees files only; the
 * list version applies that same test to each entry.
 */
#include "native/file_list/content_filter.h"

#include <algorithm>

namespace quillmere::native {

const char* native_content_filter_label_key(NativeContentFilter filter) {
  switch (filter) {
    case NativeContentFilter::All: return "filter.all";
    case NativeContentFilter::Folders: return "filter.folders";
    case NativeContentFilter::Documents: return "filter.documents";
    case NativeContentFilter::Pictures: return "filter.pictures";
    case NativeContentFilter::Archives: return "filter.archives";
    case NativeContentFilter::SourceCode: return "filter.source_code";
    case NativeContentFilter::Other: return "filter.other";
  }
  // Reached only by a value outside the enum.
  return "filter.all";
}

bool native_content_filter_keeps(NativeContentFilter filter, const FileEntry& entry) {
  if (filter == NativeContentFilter::All) return true;
  // Tested before the kind, so whatever kind a folder carries has no effect on the result.
  if (entry.is_dir) return filter == NativeContentFilter::Folders;
  switch (filter) {
    case NativeContentFilter::Documents: return entry.kind == FileKind::Document;
    case NativeContentFilter::Pictures: return entry.kind == FileKind::Image;
    case NativeContentFilter::Archives: return entry.kind == FileKind::Archive;
    case NativeContentFilter::SourceCode: return entry.kind == FileKind::SourceCode;
    case NativeContentFilter::Other: return entry.kind == FileKind::Other;
    // All has returned above; Folders gets here only with a file, which it rejects.
    case NativeContentFilter::All:
    case NativeContentFilter::Folders: break;
  }
  return false;
}

void native_entries_after_content_filter(std::vector<FileEntry>& entries, NativeContentFilter filter) {
  if (filter == NativeContentFilter::All) return;
  std::erase_if(entries, [filter](const FileEntry& entry) { return !native_content_filter_keeps(filter, entry); });
}

}  // namespace quillmere::native
