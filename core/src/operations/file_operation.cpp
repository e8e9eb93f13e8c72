/*
 * Maps a plain copy or move to its replacing form; applying it twice changes nothing more.
 */
#include "operations/file_operation.h"

namespace quillmere {

FileOperationKind replacing_kind(FileOperationKind kind) {
  switch (kind) {
    case FileOperationKind::Copy: return FileOperationKind::CopyReplacing;
    case FileOperationKind::Move: return FileOperationKind::MoveReplacing;
    default: return kind;
  }
}

}  // namespace quillmere
