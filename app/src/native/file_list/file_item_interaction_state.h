#pragma once
// What the Items view's item handling keeps from one frame to the next: the
// part of an item that a primary-button drag runs on and what that drag
// became, the part that took a double-click press (its release is no
// click), an open that waits until the view is drawn, and the lookup of the
// selected paths that the items ask every frame.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillmere::native {

// A press held this long before the drag moves the items; a quicker drag
// on an icon draws a marquee.
inline constexpr float native_item_drag_hold_seconds = 0.18f;

// What a primary-button drag that started on an item does until release.
enum class NativeItemDragKind : std::uint8_t { None = 0, Internal = 1, Finder = 2, Range = 3, Marquee = 4 };

struct NativeFileItemInteractionState {
  std::uint32_t dragging_part = 0;  // the toolkit id of the dragged part, 0 for none
  NativeItemDragKind drag_kind = NativeItemDragKind::None;
  std::uint32_t double_click_part = 0;
  // When the primary button went down on an item, by the steady clock: the
  // toolkit's own press duration counts the idle time before the frame.
  std::chrono::steady_clock::time_point pressed_at{};
  // A double-click opens after the drawing: the entries the view draws
  // from stay untouched while it draws.
  std::optional<std::filesystem::path> pending_open;
  // A drag of an item stopped in this frame: what it carried is let go once
  // the view is drawn, so a folder drawn after the dragged item still takes
  // the drop.
  bool drag_stopped_in_frame = false;
};

// Answers "is this path selected" in constant time for large selections;
// small ones are searched directly.
class NativeSelectedPathLookup {
 public:
  // `selection_revision` is the selection's own count of its changes: while
  // it and the list's place and length stay, a large selection is not
  // compared again (100,000 paths take milliseconds to compare each frame).
  void refresh(const std::vector<std::filesystem::path>& selected, std::uint64_t selection_revision);
  // Follows the selection after `gone` (paths it held) left it, without
  // copying and hashing the rest again; false when the lookup did not hold
  // the selection as it was before (the next refresh then works it out).
  // `revision_before` is the selection's revision before they left.
  bool follow_removal(const std::vector<std::filesystem::path>& selected, std::uint64_t revision_before,
                      std::uint64_t selection_revision, std::span<const std::filesystem::path> gone);
  bool contains(const std::filesystem::path& path) const;
  // The same for a path's text, spelled byte for byte.
  bool contains_text(const std::string& path_text) const;
  // Changes whenever the paths of a large selection do; what is worked out
  // from one is kept while it stays.
  std::uint64_t large_selection_revision() const { return large_revision_; }

 private:
  struct Seen {
    std::uint64_t selection_revision = 0;
    const std::filesystem::path* data = nullptr;
    std::size_t size = 0;
    bool operator==(const Seen&) const = default;
  };
  const std::vector<std::filesystem::path>* selected_ = nullptr;
  std::vector<std::filesystem::path> copy_;
  std::unordered_set<std::string> set_;
  std::optional<Seen> seen_;
  std::uint64_t large_revision_ = 0;
};

}  // namespace quillmere::native
