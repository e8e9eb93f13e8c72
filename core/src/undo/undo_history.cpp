/*
 * Moves entries between the two stacks; finish_redo uses push_undo, not record, so the remaining
 * redo entries survive.
 */
#include "undo/undo_history.h"

namespace quillmere {

void UndoHistory::record(UndoEntry entry) {
  if (entry.steps.empty()) return;
  redo_stack.clear();
  push_undo(std::move(entry));
}

void UndoHistory::push_undo(UndoEntry entry) {
  const bool full = undo_stack.size() >= max_undo_entries;
  undo_stack.push_back(std::move(entry));
  // Trimmed only when full, since end() - 50 would otherwise lie before begin().
  if (full) undo_stack.erase(undo_stack.begin(), undo_stack.end() - max_undo_entries);
}

void UndoHistory::finish_undo(UndoEntry entry) {
  if (entry.steps.empty()) return;
  redo_stack.push_back(std::move(entry));
}

void UndoHistory::finish_redo(UndoEntry entry) {
  if (entry.steps.empty()) return;
  push_undo(std::move(entry));
}

}  // namespace quillmere
