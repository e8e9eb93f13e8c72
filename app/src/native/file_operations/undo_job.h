#pragma once
// Undo and redo replay the top entry of the history on a worker of their
// own, so that large moves never block the window. The entry is off both
// stacks while its job runs and comes back, on the other stack, with the
// job's result. Undo and redo jobs cannot be cancelled.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/background_job.h"
#include "undo/undo_history.h"
#include "undo/undo_run.h"

namespace quillmere::native {

struct NativeUndoJob {
  std::string label;  // the entry's display label, taken before the job starts
  platform::Receiver<UndoRun> receiver;
  bool redo = false;
};

// What replays an entry; the engine's undo_entry and redo_entry unless a
// test puts another in its place.
using NativeUndoReplayer =
    std::function<UndoRun(UndoEntry entry, bool redo, const std::filesystem::path& trash_folder)>;
NativeUndoReplayer native_engine_undo_replayer();

struct NativeUndoState {
  UndoHistory undo_history;
  std::optional<NativeUndoJob> undo_job;
  NativeUndoReplayer replayer = native_engine_undo_replayer();
};

// "{kind} '{name}'" for an entry about one named item, else
// "{kind} ({count} items)".
std::string native_undo_action_label(const UndoEntry& entry);

// The title bar's Undo (Redo) button: enabled when `possible` (the window is
// free and the list holds an entry); its hover text names the list's newest
// entry ("Undo Move 'a.txt' (Ctrl+Z)"), or says there is nothing to undo.
struct NativeUndoButtonState {
  bool enabled = false;
  std::string tooltip;
};
NativeUndoButtonState native_undo_button_state(const UndoHistory& history, bool redo, bool possible);

// Starts the worker; the thread is not joined.
NativeUndoJob native_start_undo_job(UndoEntry entry, bool redo, std::filesystem::path trash_folder,
                                    const NativeUndoReplayer& replayer);

// The reason of a failed run: the first failure's file name (Hangul
// composed; the whole path without one), a colon, a blank and its error.
std::string native_undo_failure_reason(const UndoRun& run);

}  // namespace quillmere::native
