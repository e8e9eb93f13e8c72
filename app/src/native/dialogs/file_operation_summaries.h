#pragma once
// The texts of the delete confirmation and of the paste conflict dialog,
// rebuilt from their states every frame in the current language, and the
// three choices the conflict dialog offers.

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "operations/paste_plan.h"

namespace quillmere::native {

struct NativeDeleteConfirmationSummary {
  std::string title;    // the caption
  std::string message;  // the question
  std::string detail;   // the names line
};

// One path: the ".file" texts (a folder too) and its name; any other count
// (none included): the ".multiple" texts with the count and "a and 2 more".
NativeDeleteConfirmationSummary native_delete_confirmation_summary_with_mode(
    std::span<const std::filesystem::path> paths, bool permanent);

struct NativePasteConflictSummary {
  std::string title;
  std::string message;
  std::string detail;
};

NativePasteConflictSummary native_paste_conflict_summary(std::span<const PasteConflict> conflicts);

struct NativePasteConflictActionOption {
  std::string title;
  std::string description;
  PasteConflictChoice choice = PasteConflictChoice::Replace;
};

// Replace, Skip, Keep both, in that order.
std::array<NativePasteConflictActionOption, 3> native_paste_conflict_action_options();

}  // namespace quillmere::native
