/*
 * Pairs a file kind with a fixed glyph and a label from the localised texts, looked up at each
 * call.
 */
#include "native/toolbar/file_kind_icons.h"

#include "native/localization/localization.h"

namespace quillmere::native {

NativeFileKindIcon native_file_icon_for_kind(FileKind kind) {
  switch (kind) {
    case FileKind::Folder: return {"📁", native_text("common.folder")};
    case FileKind::Image: return {"🖼", native_text("common.image_file")};
    case FileKind::Document: return {"📄", native_text("common.document_file")};
    case FileKind::SourceCode: return {"{ }", native_text("common.source_file")};
    case FileKind::Archive: return {"🗜", native_text("common.archive_file")};
    // Leaves the switch for the generic entry below, which also answers a value outside the enum.
    case FileKind::Other: break;
  }
  return {"□", native_text("common.file")};
}

}  // namespace quillmere::native
