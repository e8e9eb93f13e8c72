#pragma once
// The user commands: every key, menu-bar item, command-bar button and context
// menu entry becomes one NativeQuillmereCommand and goes through one dispatch.
// The order is fixed; a command stored as a number is its position here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::native {

// X(name) for each command, in the fixed order.
#define QUILLMERE_NATIVE_COMMANDS(X)                                                                               \
  X(Back) X(Forward) X(Up) X(NewWindow) X(NewTab) X(CloseTab) X(RestoreClosedTab) X(NextTab) X(PreviousTab)        \
  X(ToggleFullscreen) X(ToggleThemeMode) X(CloseWindow) X(SwitchToTab) X(ShowAbout) X(Open) X(OpenInNewTab)        \
  X(OpenInNewWindow) X(OpenWith) X(ShowMoreOptions) X(ShowCompressionOptions) X(Share) X(NewFolder)                \
  X(NewTextDocument) X(Cut) X(Copy) X(SelectNextItem) X(SelectPreviousItem) X(SelectNextGridRowItem)              \
  X(SelectPreviousGridRowItem) X(SelectNextPageItem) X(SelectPreviousPageItem) X(SelectNextPageRangeItem)          \
  X(SelectPreviousPageRangeItem) X(SelectNextRangeItem) X(SelectPreviousRangeItem) X(SelectNextFocusedRangeItem)   \
  X(SelectPreviousFocusedRangeItem) X(SelectFirstFocusedRangeItem) X(SelectLastFocusedRangeItem)                  \
  X(SelectFirstRangeItem) X(SelectLastRangeItem) X(ToggleFocusedItemSelection) X(SelectFirstItem)                 \
  X(SelectLastItem) X(MoveFileListFocus) X(MoveFileListFocusToEdge) X(MoveNavigationTreeFocus)                     \
  X(OpenFocusedNavigationTreeItem) X(ExpandOrEnterNavigationTreeSelection)                                        \
  X(CollapseOrParentNavigationTreeSelection) X(ExpandNavigationTreeSelection) X(CollapseNavigationTreeSelection)   \
  X(ExpandAllNavigationTreeSubfolders) X(SelectAll) X(CopyAsPath) X(CopyNavigationFolderAsPath) X(Paste) X(Undo)   \
  X(Redo) X(RestoreFromTrash) X(RestoreAllFromTrash) X(EmptyTrash) X(Delete) X(PermanentDelete) X(CreateShortcut)  \
  X(PinToQuickAccess) X(AddToFavorites) X(UnpinFromQuickAccess) X(StartRename) X(Properties) X(FolderOptions)      \
  X(CompressToZip) X(CompressToTar) X(CompressToTarGzip) X(CompressToSevenZip)       \
  X(CompressToRar) X(CompressToCpio) X(CompressToNuPkg) X(CompressToUu) X(CompressToXar) X(ExtractAll)             \
  X(MapNetworkDrive) X(DisconnectNetworkDrive) X(EjectDrive) X(FocusNextRegion) X(FocusPreviousRegion)             \
  X(FocusSearchBox) X(FocusAddressBar) X(ShowAddressBarList) X(ExpandNavigationTreeToSelection)                    \
  X(CancelLatestPending) X(Refresh) X(ToggleNavigationPane) X(ToggleStatusBar) X(TogglePreviewPane)                \
  X(ToggleDetailsPane) X(ToggleHiddenItems) X(AutoFitDetailsColumns) X(IncreaseFileViewSize)                       \
  X(DecreaseFileViewSize) X(SetDetailsView) X(SetListView) X(SetExtraLargeIconsView) X(SetLargeIconsView)          \
  X(SetMediumIconsView) X(SetSmallIconsView) X(SetTilesView) X(SetContentView)                                     \
  X(FocusNextControl) X(FocusPreviousControl)

enum class NativeCommandKind : std::uint8_t {
#define QUILLMERE_NATIVE_COMMAND_ENUMERATOR(name) name,
  QUILLMERE_NATIVE_COMMANDS(QUILLMERE_NATIVE_COMMAND_ENUMERATOR)
#undef QUILLMERE_NATIVE_COMMAND_ENUMERATOR
};

inline constexpr std::size_t native_command_kind_count = 110;
static_assert(static_cast<std::size_t>(NativeCommandKind::FocusPreviousControl) + 1 == native_command_kind_count);

// A command: its kind and, for SwitchToTab (the tab number from 1) and the three
// focus moves (a direction or edge flag, 1 or 0), one value. Every other kind
// keeps the value 0, so equality compares what matters.
struct NativeQuillmereCommand {
  NativeCommandKind kind = NativeCommandKind::Back;
  std::uint32_t value = 0;

  constexpr NativeQuillmereCommand() = default;
  constexpr NativeQuillmereCommand(NativeCommandKind command_kind) : kind(command_kind) {}  // NOLINT: implicit

  static constexpr NativeQuillmereCommand switch_to_tab(std::uint32_t number) {
    return {NativeCommandKind::SwitchToTab, number};
  }
  // true: to the next item (stopping at the last); false: to the previous one.
  static constexpr NativeQuillmereCommand move_file_list_focus(bool next) {
    return {NativeCommandKind::MoveFileListFocus, next ? 1u : 0u};
  }
  // true: to the first item; false: to the last.
  static constexpr NativeQuillmereCommand move_file_list_focus_to_edge(bool first) {
    return {NativeCommandKind::MoveFileListFocusToEdge, first ? 1u : 0u};
  }
  // true: to the next visible folder-tree row; false: to the previous one.
  static constexpr NativeQuillmereCommand move_navigation_tree_focus(bool next) {
    return {NativeCommandKind::MoveNavigationTreeFocus, next ? 1u : 0u};
  }

  constexpr bool flag() const { return value != 0; }
  constexpr std::size_t position() const { return static_cast<std::size_t>(kind); }
  constexpr bool operator==(const NativeQuillmereCommand&) const = default;

 private:
  constexpr NativeQuillmereCommand(NativeCommandKind command_kind, std::uint32_t command_value)
      : kind(command_kind), value(command_value) {}
};

// The error of a command whose feature the window does not have yet (kind
// Unsupported); docs/commands.md lists those commands.
inline constexpr std::string_view native_command_not_available_message = "command is not available yet";

// Whether the kind carries a value (SwitchToTab and the three focus moves).
constexpr bool native_command_kind_has_value(NativeCommandKind kind) {
  return kind == NativeCommandKind::SwitchToTab || kind == NativeCommandKind::MoveFileListFocus ||
         kind == NativeCommandKind::MoveFileListFocusToEdge || kind == NativeCommandKind::MoveNavigationTreeFocus;
}

// Every kind in the fixed order.
const std::array<NativeCommandKind, native_command_kind_count>& native_all_command_kinds();

// The kind at a position of the fixed order, or none past the last.
std::optional<NativeCommandKind> native_command_kind_at(std::size_t position);

// The variant name ("Back").
std::string_view native_command_kind_name(NativeCommandKind kind);

// The variant name, with the value in parentheses for the four valued kinds:
// "SwitchToTab(3)", "MoveFileListFocus(true)".
std::string native_command_debug_text(const NativeQuillmereCommand& command);

}  // namespace quillmere::native
