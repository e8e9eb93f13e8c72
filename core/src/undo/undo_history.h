#pragma once
// The window's undo and redo stacks, newest last.

#include <cstddef>
#include <vector>

#include "undo/undo_entry.h"

namespace quillmere {

struct UndoHistory {
  static constexpr std::size_t max_undo_entries = 50;

  std::vector<UndoEntry> undo_stack;
  std::vector<UndoEntry> redo_stack;

  // An entry without steps is dropped; any other clears the redo stack.
  void record(UndoEntry entry);
  // Appends, dropping the oldest entry beyond the limit.
  void push_undo(UndoEntry entry);
  // The entry of a finished undo run goes onto the redo stack (no limit).
  void finish_undo(UndoEntry entry);
  // The entry of a finished redo run goes back onto the undo stack.
  void finish_redo(UndoEntry entry);
};

}  // namespace quillmere
