/*
 * Answers which keyboard shortcut belongs to a command, from one constant table with a row per
 * command kind. The plain look-up copies the matching row into the public shortcut struct, with
 * both labels, the key and the modifiers. The menu label builds on that look-up: it settles two
 * commands by hand, then takes the Windows label of the rest and rewrites the Mac modifier names
 * in it. Nothing here changes after start, so no order of calls is needed.
 */
#include "native/commands/keyboard_shortcut.h"

namespace quillmere::native {
namespace {

// The fields are filled by position below, in the order control, option, shift, command. Swapping
// two of them would still compile and silently change shortcuts.
struct Modifier {
  bool control, option, shift, command;
};
constexpr Modifier none{false, false, false, false};
constexpr Modifier cmd{false, false, false, true};
constexpr Modifier shift_cmd{false, false, true, true};
constexpr Modifier option_cmd{false, true, false, true};
// Control is kept apart from Command, although both read "Ctrl" in the Windows labels: NextTab
// ("Ctrl+Tab") uses this one, NewTab ("Ctrl+T") uses cmd.
constexpr Modifier ctrl{true, false, false, false};
constexpr Modifier ctrl_shift{true, false, true, false};
constexpr Modifier option_only{false, true, false, false};
constexpr Modifier option_shift{false, true, true, false};

// The modifiers follow the macOS label, not the Windows one: Redo reads "Ctrl+Y" for Windows but
// holds z with Shift and Command.
struct Row {
  NativeCommandKind kind;
  std::string_view macos_label;
  std::string_view windows_label;
  char32_t key;
  Modifier modifiers;
};

using K = NativeCommandKind;
constexpr Row shortcut_rows[] = {
    {K::Back, "⌘[", "Alt+Left", U'[', cmd},
    {K::Forward, "⌘]", "Alt+Right", U']', cmd},
    {K::Up, "⌘↑", "Alt+Up", native_key_equivalent_up_arrow, cmd},
    {K::NewWindow, "⌘N", "Ctrl+N", U'n', cmd},
    {K::NewTab, "⌘T", "Ctrl+T", U't', cmd},
    {K::CloseTab, "⌘W", "Ctrl+W", U'w', cmd},
    {K::RestoreClosedTab, "⇧⌘T", "Ctrl+Shift+T", U't', shift_cmd},
    {K::NextTab, "⌃⇥", "Ctrl+Tab", U'\t', ctrl},
    {K::PreviousTab, "⌃⇧⇥", "Ctrl+Shift+Tab", U'\t', ctrl_shift},
    {K::CloseWindow, "⌥F4", "Alt+F4", native_key_equivalent_f4, option_only},
    {K::ShowAbout, "F1", "F1", native_key_equivalent_f1, none},
    {K::Open, "⌘O", "Enter", U'o', cmd},
    {K::NewFolder, "⇧⌘N", "Ctrl+Shift+N", U'n', shift_cmd},
    {K::Cut, "⌘X", "Ctrl+X", U'x', cmd},
    {K::Copy, "⌘C", "Ctrl+C", U'c', cmd},
    {K::SelectAll, "⌘A", "Ctrl+A", U'a', cmd},
    {K::CopyAsPath, "⌘⌥C", "Command+Option+C", U'c', option_cmd},
    {K::Paste, "⌘V", "Ctrl+V", U'v', cmd},
    {K::Undo, "⌘Z", "Ctrl+Z", U'z', cmd},
    {K::Redo, "⇧⌘Z", "Ctrl+Y", U'z', shift_cmd},
    {K::Delete, "⌘⌫", "Delete", native_key_equivalent_forward_delete, cmd},
    {K::StartRename, "F2", "F2", native_key_equivalent_f2, none},
    {K::Properties, "⌘I", "Alt+Enter", U'i', cmd},
    {K::FolderOptions, "⌘J", "Ctrl+Shift+O", U'j', cmd},
    {K::MapNetworkDrive, "⌘K", "Command+K", U'k', cmd},
    {K::EjectDrive, "⌘E", "Command+E", U'e', cmd},
    {K::CancelLatestPending, "Esc", "Esc", U'\x1b', none},
    {K::Refresh, "F5", "F5", native_key_equivalent_f5, none},
    {K::ToggleNavigationPane, "⌥⌘S", "Command+Option+S", U's', option_cmd},
    {K::ToggleStatusBar, "⌘/", "Command+/", U'/', cmd},
    {K::TogglePreviewPane, "⇧⌘P", "Alt+P", U'p', shift_cmd},
    {K::ToggleDetailsPane, "⌥⇧P", "Alt+Shift+P", U'p', option_shift},
    {K::ToggleHiddenItems, "⇧⌘.", "Command+Shift+.", U'.', shift_cmd},
    {K::SetDetailsView, "⌃⇧6", "Ctrl+Shift+6", U'6', ctrl_shift},
    {K::SetListView, "⌃⇧5", "Ctrl+Shift+5", U'5', ctrl_shift},
    {K::SetExtraLargeIconsView, "⌃⇧1", "Ctrl+Shift+1", U'1', ctrl_shift},
    {K::SetLargeIconsView, "⌃⇧2", "Ctrl+Shift+2", U'2', ctrl_shift},
    {K::SetMediumIconsView, "⌃⇧3", "Ctrl+Shift+3", U'3', ctrl_shift},
    {K::SetSmallIconsView, "⌃⇧4", "Ctrl+Shift+4", U'4', ctrl_shift},
    {K::SetTilesView, "⌃⇧7", "Ctrl+Shift+7", U'7', ctrl_shift},
    {K::SetContentView, "⌃⇧8", "Ctrl+Shift+8", U'8', ctrl_shift},
};
// Adding or removing a row fails to compile until this number is changed too.
static_assert(std::size(shortcut_rows) == 41);

}  // namespace

std::optional<NativeCommandKeyboardShortcut> native_command_keyboard_shortcut(const NativeQuillmereCommand& command) {
  for (const Row& row : shortcut_rows) {
    // Each kind has one row, so the first match is the only one; a second row for a kind would
    // never be reached.
    if (row.kind != command.kind) continue;
    return NativeCommandKeyboardShortcut{row.macos_label,        row.windows_label,       row.key,
                                         row.modifiers.control, row.modifiers.option,   row.modifiers.shift,
                                         row.modifiers.command};
  }
  return std::nullopt;
}

std::optional<std::string> native_menu_shortcut_label(const NativeQuillmereCommand& command) {
  // These two must be settled before the table is read: its labels would come out as "Ctrl+E" and
  // "Ctrl+Alt+C".
  switch (command.kind) {
    // Control+E is the search box here; no key ejects.
    case K::EjectDrive: return std::nullopt;
    // Copy as path is Super with Alt: Control+Alt+C copies, as Control+C
    // does.
    case K::CopyAsPath: return std::string("Super+Alt+C");
    default: break;
  }
  const std::optional<NativeCommandKeyboardShortcut> shortcut = native_command_keyboard_shortcut(command);
  if (!shortcut) return std::nullopt;
  // A copy, because the label is a view of a constant text and the replacements below edit in
  // place.
  std::string text(shortcut->windows_label);
  const auto replace_all = [&](std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement is not scanned again and the
    // loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  };
  // Labels that already say "Ctrl+" or "Alt+" pass unchanged; "Command+Option+S" becomes
  // "Ctrl+Option+S" here and "Ctrl+Alt+S" on the next line.
  replace_all("Command+", "Ctrl+");
  replace_all("Option+", "Alt+");
  return text;
}

}  // namespace quillmere::native
