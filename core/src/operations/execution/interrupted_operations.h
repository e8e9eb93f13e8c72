#pragma once
// What the program does at start for operations of earlier runs that ended
// mid-way (a crash, a kill, a power cut): it reads their journals, removes
// copies left under their temporary names, puts the old item of a replace
// back where the new one never arrived, and sends it to the Trash where the
// new one did. Journals of operations still running in another window are
// left alone.
//
// A journal is outside input like any file: it is acted on only when it is
// this user's, from this machine, and then only on items that are what its
// operation made, as it made them (the identity its record took, the
// operation's own temporary name, inside the folders its header names).
// Anything else is left where it is and reported. A journal with records
// that could not be finished is kept, and the next start tries them again.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "io_error.h"
#include "operations/execution/operation_journal.h"

namespace quillmere {

struct RecoveredItem {
  enum class Action : std::uint8_t {
    RemovedPartialCopy,  // `path`: the temporary name of a copy that never finished
    PutBack,             // `path`: the destination the replaced item is back at
    MovedToTrash,        // `path`: where in a trash folder the replaced item went
    RemovedMovedSource,  // `path`: the rest of a moved source whose copy was in place
  };
  Action action = Action::RemovedPartialCopy;
  std::filesystem::path path;

  bool operator==(const RecoveredItem&) const = default;
};

struct InterruptedOperationsReport {
  std::vector<RecoveredItem> recovered;
  // Items left where they are, with why; a journal that could not be read,
  // or is not this user's or this machine's, is reported under its own path.
  std::vector<std::pair<std::filesystem::path, IoError>> failures;
  // Journals kept for the next start to try again.
  std::size_t kept_journals = 0;

  bool empty() const { return recovered.empty() && failures.empty() && kept_journals == 0; }
};

// Finishes what the journals in `journal_folder` describe. A replaced item
// whose replacement did complete goes to the trash folder its operation was
// given, else to `trash_folder` (the user's Trash).
InterruptedOperationsReport recover_interrupted_operations(
    const std::filesystem::path& trash_folder,
    const std::optional<std::filesystem::path>& journal_folder = default_journal_folder());

}  // namespace quillmere
