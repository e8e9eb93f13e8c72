#pragma once
// What one finished user action changed, step by step, so that it can be
// taken back and done again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmere {

// An item went from `from` to `to`.
struct UndoMoveStep {
  std::filesystem::path from;
  std::filesystem::path to;
  bool operator==(const UndoMoveStep&) const = default;
};

// An item was created at `path`; undoing it moves it into a trash folder.
struct UndoCreatedStep {
  std::filesystem::path path;
  bool operator==(const UndoCreatedStep&) const = default;
};

using UndoStep = std::variant<UndoMoveStep, UndoCreatedStep>;

enum class UndoKind : std::uint8_t {
  Rename = 0,
  Move = 1,
  Copy = 2,
  Delete = 3,
  NewFolder = 4,
  NewFile = 5,
  Shortcut = 6,
  Compress = 7,
  Extract = 8,
  Mixed = 9,
};

// "undo.kind.rename" and so on: the label's text key.
std::string_view undo_kind_text_key(UndoKind kind);

struct UndoEntry {
  std::vector<UndoStep> steps;  // in the order the changes happened
  std::uint64_t item_count = 0;
  UndoKind kind = UndoKind::Mixed;

  // The one item's name for "{kind} '{name}'": only when item_count is 1
  // and there are steps.
  std::optional<std::string> single_item_name() const;

  bool operator==(const UndoEntry&) const = default;
};

}  // namespace quillmere
