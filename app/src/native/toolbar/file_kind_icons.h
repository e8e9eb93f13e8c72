#pragma once
// The glyph and the name that stand for a file kind wherever no icon image
// is available.

#include <string>

#include "model/file_kind.h"

namespace quillmere::native {

struct NativeFileKindIcon {
  std::string glyph;  // "📁", "🖼", "📄", "{ }", "🗜", "□"
  std::string label;  // "Folder", "Image file", "Document file", ...
};

NativeFileKindIcon native_file_icon_for_kind(FileKind kind);

}  // namespace quillmere::native
