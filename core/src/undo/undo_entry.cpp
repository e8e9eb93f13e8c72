/*
 * Supplies the parts of an undo entry's label: a text key for its kind and, for a one-item action,
 * the item's name.
 */
#include "undo/undo_entry.h"

#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere {

std::string_view undo_kind_text_key(UndoKind kind) {
  switch (kind) {
    case UndoKind::Rename: return "undo.kind.rename";
    case UndoKind::Move: return "undo.kind.move";
    case UndoKind::Copy: return "undo.kind.copy";
    case UndoKind::Delete: return "undo.kind.delete";
    case UndoKind::NewFolder: return "undo.kind.new_folder";
    case UndoKind::NewFile: return "undo.kind.new_file";
    case UndoKind::Shortcut: return "undo.kind.shortcut";
    case UndoKind::Compress: return "undo.kind.compress";
    case UndoKind::Extract: return "undo.kind.extract";
    case UndoKind::Mixed: return "undo.kind.mixed";
  }
  // Reached only by a value outside the enumerators.
  return "undo.kind.mixed";
}

std::optional<std::string> UndoEntry::single_item_name() const {
  if (item_count != 1 || steps.empty()) return std::nullopt;
  // When an item was replaced, its move to the trash is recorded first, so the last step concerns
  // the item itself.
  const UndoStep& last = steps.back();
  std::filesystem::path named;
  if (const auto* created = std::get_if<UndoCreatedStep>(&last)) {
    named = created->path;
  } else {
    const auto& move = std::get<UndoMoveStep>(last);
    // A deleted item is named by its former path, because its name inside the trash may differ.
    named = kind == UndoKind::Delete ? move.from : move.to;
  }
  auto name = path_file_name(named);
  if (!name) return std::nullopt;
  return lossy_utf8(*name);
}

}  // namespace quillmere
