/*
 * Turns key presses into Items view commands and picks the text for type-ahead out of a list of
 * input events. The key mapping depends on its arguments alone: it sorts the modifiers into
 * Control with Shift, Control, Shift and none, and each case has a switch of its own that ends in
 * none for unlisted keys. The two text functions walk the events in order through the same
 * filters; one stops at the first usable text, the other collects them. Nothing is kept between
 * calls.
 */
#include "native/file_list/items_view_keys.h"

#include <unicode/utf8.h>

#include <cstdint>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

// Whether type-ahead takes it (letters and digits start a word, other
// characters may go on one) is for type-ahead to decide; here only text with
// a control character is left out.
bool usable_typeahead_text(std::string_view text) {
  // Empty text has to be refused here: the loop below would run zero times and accept it.
  if (text.empty() || !is_valid_utf8(text)) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t at = 0;
  while (at < length) {
    UChar32 c;
    // U8_NEXT moves `at` past the whole sequence, so the loop has no step of its own. The test
    // below needs code points, not bytes: U+00C0 is the bytes 195, 128, and its second byte alone
    // would look like a control character.
    U8_NEXT(bytes, at, length, c);
    // One control character rejects the whole text, not just itself. A space (32) passes.
    if (c < 32 || (c >= 127 && c <= 159)) return false;
  }
  return true;
}

}  // namespace

std::optional<NativeQuillmereCommand> native_items_view_key_command(shell::Key key,
                                                                    const shell::Modifiers& modifiers,
                                                                    bool rows_form_grid) {
  using shell::Key;
  // With Alt and Super gone, only Control and Shift are left to tell apart below.
  if (modifiers.alt || modifiers.super) return std::nullopt;
  const bool control = modifiers.control;
  const bool shift = modifiers.shift;
  // Tested before either modifier alone, otherwise Control+Shift+Down would be taken for
  // Control+Down and leave the selection as it is.
  if (control && shift) {
    switch (key) {
      case Key::Down: return NativeCommandKind::SelectNextFocusedRangeItem;
      case Key::Up: return NativeCommandKind::SelectPreviousFocusedRangeItem;
      case Key::Home: return NativeCommandKind::SelectFirstFocusedRangeItem;
      case Key::End: return NativeCommandKind::SelectLastFocusedRangeItem;
      default: return std::nullopt;
    }
  }
  if (control) {
    switch (key) {
      case Key::Down: return NativeQuillmereCommand::move_file_list_focus(true);
      case Key::Up: return NativeQuillmereCommand::move_file_list_focus(false);
      // True stands for the first item here, while in the two moves above it stands for forward.
      case Key::Home: return NativeQuillmereCommand::move_file_list_focus_to_edge(true);
      case Key::End: return NativeQuillmereCommand::move_file_list_focus_to_edge(false);
      case Key::Space: return NativeCommandKind::ToggleFocusedItemSelection;
      default: return std::nullopt;
    }
  }
  if (shift) {
    switch (key) {
      case Key::Down: return NativeCommandKind::SelectNextRangeItem;
      case Key::Up: return NativeCommandKind::SelectPreviousRangeItem;
      case Key::PageDown: return NativeCommandKind::SelectNextPageRangeItem;
      case Key::PageUp: return NativeCommandKind::SelectPreviousPageRangeItem;
      case Key::Home: return NativeCommandKind::SelectFirstRangeItem;
      case Key::End: return NativeCommandKind::SelectLastRangeItem;
      default: return std::nullopt;
    }
  }
  switch (key) {
    case Key::Right: return NativeCommandKind::SelectNextItem;
    case Key::Left: return NativeCommandKind::SelectPreviousItem;
    case Key::Down: return rows_form_grid ? NativeCommandKind::SelectNextGridRowItem : NativeCommandKind::SelectNextItem;
    case Key::Up:
      return rows_form_grid ? NativeCommandKind::SelectPreviousGridRowItem : NativeCommandKind::SelectPreviousItem;
    case Key::PageDown: return NativeCommandKind::SelectNextPageItem;
    case Key::PageUp: return NativeCommandKind::SelectPreviousPageItem;
    case Key::Home: return NativeCommandKind::SelectFirstItem;
    case Key::End: return NativeCommandKind::SelectLastItem;
    default: return std::nullopt;
  }
}

std::optional<std::string> native_items_view_typeahead_text(const shell::InputEventList& events) {
  for (const auto& event : events) {
    if (event.kind != shell::InputEventKind::Text) continue;
    const auto& m = event.modifiers;
    // Shift is not tested, so capitals get through.
    if (m.control || m.alt || m.super) continue;
    // An unusable text does not end the search; a later event may still supply one.
    if (usable_typeahead_text(event.text)) return event.text;
  }
  return std::nullopt;
}

std::vector<std::string> native_items_view_typeahead_texts(const shell::InputEventList& events) {
  std::vector<std::string> texts;
  for (const auto& event : events) {
    if (event.kind != shell::InputEventKind::Text) continue;
    const auto& m = event.modifiers;
    if (m.control || m.alt || m.super) continue;
    if (usable_typeahead_text(event.text)) texts.push_back(event.text);
  }
  return texts;
}

}  // namespace quillmere::native
