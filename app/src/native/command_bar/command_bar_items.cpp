/*
 * Builds the command bar's buttons and the rows of its More and Filter menus from the availability
 * flags and the current filter, and estimates a button's size from its label. Nothing is kept
 * between calls: texts are looked up by key each time, and unavailable commands are disabled, not
 * left out, so positions hold still. The size estimate decodes UTF-8 itself and tolerates broken
 * text.
 */
#include "native/command_bar/command_bar_items.h"

#include <algorithm>

#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

using K = NativeCommandKind;
using Kind = NativeCommandBarItemKind;

// One key serves twice: "command.cut" names the label and "command.cut.tooltip" the tooltip, so
// both texts must exist for a new command.
NativeCommandBarItem command_item(const char* key, NativeCommandKind command, bool enabled, bool icon_only) {
  const std::string prefix(key);
  return {native_text(prefix), native_text(prefix + ".tooltip"), command, Kind::Command, enabled, icon_only};
}

NativeCommandBarItem menu_item(const char* key, Kind kind) {
  const std::string prefix(key);
  return {native_text(prefix), native_text(prefix + ".tooltip"), std::nullopt, kind, true, false};
}

// Unicode's white space characters, written out so that the answer does not depend on the locale.
// The zero-width space U+200B is not among them.
bool is_white_space(char32_t c) {
  switch (c) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

// The next code point of UTF-8 text; a broken byte counts as one character.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  // `at` must be inside the text. Every path moves it on by at least one byte, which is what ends
  // the caller's loop.
  const auto byte = static_cast<unsigned char>(text[at]);
  // The high bits of the first byte give the length: 0xE2 >> 4 is 0xE, so three bytes. A stray
  // continuation byte matches no pattern and counts as one.
  std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text is read as a single byte, so the loop below never
  // reads past the end.
  if (at + length > text.size()) length = 1;
  // The mask keeps the first byte's payload bits. For E2 9C 93 it is 0x0F, leaving 2; the next
  // bytes make that 0x9C and then 0x2713, the check mark.
  char32_t c = length == 1 ? byte : byte & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto continuation = static_cast<unsigned char>(text[at + i]);
    if ((continuation & 0xC0) != 0x80) {
      // Only the first byte is passed over, so what follows is still counted: E2 41 42 gives
      // U+FFFD, then A and B.
      at += 1;
      return 0xFFFD;
    }
    c = (c << 6) | (continuation & 0x3F);
  }
  at += length;
  return c;
}

}  // namespace

std::string_view native_command_bar_item_kind_name(NativeCommandBarItemKind kind) {
  switch (kind) {
    case Kind::Command: return "Command";
    case Kind::SortMenu: return "SortMenu";
    case Kind::ViewMenu: return "ViewMenu";
    case Kind::FilterMenu: return "FilterMenu";
    case Kind::MoreMenu: return "MoreMenu";
  }
  return "Command";
}

std::string native_command_bar_accessibility_id(const NativeCommandBarItem& item) {
  std::string id = "command-bar-";
  id += native_command_bar_item_kind_name(item.kind);
  // Only the command's kind enters the id, so it stays the same in every language and whether or
  // not the button is enabled.
  id += item.command ? "-Some(" + std::string(native_command_kind_name(item.command->kind)) + ")" : "-None";
  return id;
}

std::string native_command_bar_accessibility_label(const NativeCommandBarItem& item) {
  return item.kind == Kind::MoreMenu ? "More commands" : item.label;
}

// The order matters to the layout, which places separators and gives up buttons by index and
// relies on the More button being last.
std::array<NativeCommandBarItem, 10> native_command_bar_primary_items(const NativeCommandBarAvailability& flags) {
  NativeCommandBarItem more{"...", native_text("command.more.tooltip"), std::nullopt, Kind::MoreMenu, true, true};
  return {command_item("command.new", K::NewFolder, true, false),
          command_item("command.cut", K::Cut, flags.any_selected && !flags.connection_selected, true),
          command_item("command.copy", K::Copy, flags.any_selected, true),
          command_item("command.paste", K::Paste, flags.location_is_folder, true),
          command_item("command.rename", K::StartRename, flags.single_editable && !flags.connection_selected, true),
          command_item("command.share", K::Share, flags.any_selected, true),
          command_item("command.delete", K::Delete, flags.any_selected && !flags.connection_selected, true),
          menu_item("command.view", Kind::ViewMenu),
          menu_item("command.filter", Kind::FilterMenu),
          std::move(more)};
}

std::vector<NativeCommandBarMoreMenuItem> native_command_bar_more_menu_items(
    const NativeCommandBarAvailability& flags) {
  // Rows appear in this order. A key need not resemble its command: the network drive row uses a
  // text from another group.
  const struct {
    const char* key;
    NativeCommandKind command;
    bool enabled;
  } rows[] = {
      {"command.open", K::Open, flags.any_selected},
      {"command.open_with", K::OpenWith, flags.any_selected},
      {"command.pin_quick_access", K::PinToQuickAccess, flags.any_selected},
      {"boundary.network_discovery.action", K::MapNetworkDrive, true},
      {"command.disconnect_network_drive", K::DisconnectNetworkDrive, true},
      {"command.eject", K::EjectDrive, flags.ejectable_volume_selected},
      {"command.properties", K::Properties, flags.any_selected},
      {"command.options", K::FolderOptions, true},
      {"command.compress_zip", K::CompressToZip, flags.any_selected},
      {"command.extract_all", K::ExtractAll, flags.extractable_archive_selected},
      {"command.refresh", K::Refresh, true},
      {"common.cancel", K::CancelLatestPending, flags.operation_pending},
  };
  std::vector<NativeCommandBarMoreMenuItem> items;
  items.reserve(std::size(rows));
  for (const auto& row : rows) {
    items.push_back({native_text(row.key), row.command, native_menu_shortcut_label(row.command), row.enabled});
  }
  return items;
}

std::vector<NativeCommandBarFilterMenuItem> native_command_bar_filter_menu_items(NativeContentFilter current) {
  using F = NativeContentFilter;
  // The menu's own order; a filter missing here would get no row, and no row would then be marked
  // while it is current.
  static constexpr F kMenuOrder[] = {F::All,      F::Folders,    F::Documents, F::Pictures,
                                     F::Archives, F::SourceCode, F::Other};
  std::vector<NativeCommandBarFilterMenuItem> items;
  items.reserve(std::size(kMenuOrder));
  for (NativeContentFilter filter : kMenuOrder) {
    items.push_back({native_text(native_content_filter_label_key(filter)), filter, filter == current, true});
  }
  return items;
}

std::string native_command_bar_checked_label(const std::string& label, bool checked) {
  // The bytes are the check mark in UTF-8, escaped so that the source file's encoding does not
  // matter.
  return checked ? "\xE2\x9C\x93 " + label : label;
}

std::string native_command_bar_check_box_label(const std::string& label, bool on) {
  return (on ? "\xE2\x9C\x93 " : "  ") + label;
}

NativeCommandBarButtonSize native_command_bar_text_button_size_for_label(std::string_view text) {
  if (text.empty()) return {};
  float sum = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = next_code_point(text, at);
    sum += is_white_space(c) ? 4.0f : c < 0x80 ? 7.0f : 14.0f;
  }
  // "Cut" gives 21 + 46 = 67 and is raised to 88; "New folder" gives 9 x 7 + 4 + 46 = 113. Up to
  // six ASCII letters fit the least width.
  return {std::max(88.0f, sum + 34 + 12), 26};
}

}  // namespace quillmere::native
