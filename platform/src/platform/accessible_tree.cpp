/*
 * Compares two snapshots of the accessible tree and lists the events that lead a client from the
 * first to the second, and answers questions about a text by character offset. Objects are matched
 * by id; structure changes come first, then the changes of each object that stayed in place, then
 * container selections, and focus last. Texts are UTF-8 bytes while the offsets taken and given
 * are in characters, so the text code passes through one pair of helpers that count characters and
 * find their bytes. Carets are brought into range before they are compared, so both snapshots are
 * judged by the same rules. Nothing is kept between calls.
 */
#include "platform/accessible_tree.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace quillmere::platform {
namespace {

using Kind = AccessibleEvent::Kind;

// The states whose changes are announced, focus last.
constexpr std::array kAnnouncedStates = {
    AccessibleState::Enabled,   AccessibleState::Sensitive, AccessibleState::Showing,   AccessibleState::Visible,
    AccessibleState::Checked,   AccessibleState::Expanded,  AccessibleState::Collapsed, AccessibleState::Selected,
    AccessibleState::Focusable, AccessibleState::Focused,
};

// UTF-8 bytes of the form 10xxxxxx carry on a character that began earlier; "é" is C3 A9, and A9 &
// C0 is 80. The cast keeps the test independent of whether char is signed.
bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The byte where character `offset` starts (the text's size past its end).
std::size_t byte_of(std::string_view text, std::int32_t offset) {
  if (offset <= 0) return 0;
  // Counts character starts from the front, so the cost grows with the offset. In "aéb", offset 2
  // passes "a" and the two bytes of "é" and returns byte 3.
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(text[i])) continue;
    if (seen == offset) return i;
    ++seen;
  }
  return text.size();
}

// `byte` must lie inside the text, as it is indexed unchecked; callers compare the character
// offset with the length first. A line break is no space here, so it doesn't end a word.
bool is_space(std::string_view text, std::size_t byte) {
  const char c = text[byte];
  return c == ' ' || c == '\t';
}

// Each parent's children, in snapshot order.
std::unordered_map<AccessibleId, std::vector<AccessibleId>> children_by_parent(const AccessibleTreeSnapshot& tree) {
  std::unordered_map<AccessibleId, std::vector<AccessibleId>> children;
  // Filed under the parent's id whether or not an object with that id is in the snapshot, so
  // looking up the parent of an object from the same snapshot with at() can't throw.
  for (const AccessibleObject& object : tree.objects) children[object.parent].push_back(object.id);
  return children;
}

// An id that isn't among the siblings would give their count, so callers pass the list of the
// object's own parent.
std::int32_t index_of(const std::vector<AccessibleId>& siblings, AccessibleId id) {
  const auto found = std::find(siblings.begin(), siblings.end(), id);
  return static_cast<std::int32_t>(found - siblings.begin());
}

AccessibleEvent state_event(AccessibleId source, AccessibleState state, bool on) {
  return {source, Kind::StateChanged, std::string(accessible_state_name(state)), on ? 1 : 0, 0, {}};
}

// A text change as the part that differs: what was deleted, then what was
// inserted, at the first character that differs.
void text_events(AccessibleId source, std::string_view before, std::string_view after,
                 std::vector<AccessibleEvent>& events) {
  // Counted in bytes first, then drawn back to character borders. "cat" to "cart" has prefix "ca"
  // and suffix "t", which leaves an insert of "r" at 2.
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  // Back to the start of a character in both texts.
  auto inside_character = [](std::string_view text, std::size_t at) {
    // The end of a text counts as a border. From "é" (C3 A9) to "è" (C3 A8) the first byte agrees,
    // so the prefix goes back from 1 to 0 and the whole character is replaced instead of half of
    // one.
    return at < text.size() && is_continuation(text[at]);
  };
  while (prefix > 0 && (inside_character(before, prefix) || inside_character(after, prefix))) --prefix;
  // The suffix may not reach into the prefix, or the lengths below would wrap around. "aa" to
  // "aaa" has prefix 2 and no room for a suffix, so one "a" is inserted at 2. The suffix bytes are
  // equal in both texts, so checking `before` alone is enough to start it on a whole character.
  std::size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  while (suffix > 0 && is_continuation(before[before.size() - suffix])) --suffix;
  const std::int32_t at = accessible_text_length(before.substr(0, prefix));
  const std::string_view removed = before.substr(prefix, before.size() - prefix - suffix);
  const std::string_view inserted = after.substr(prefix, after.size() - prefix - suffix);
  // The delete goes first and both carry the same offset: once the old part is gone, the new one
  // starts where it stood.
  if (!removed.empty()) {
    events.push_back({source, Kind::TextChanged, "delete", at, accessible_text_length(removed), std::string(removed)});
  }
  if (!inserted.empty()) {
    events.push_back(
        {source, Kind::TextChanged, "insert", at, accessible_text_length(inserted), std::string(inserted)});
  }
}

}  // namespace

// Without a default case, a compiler that warns about unhandled enum values can point out a role
// added without a name. A value outside the enum ends at the last return.
std::string_view accessible_role_name(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::CheckBox: return "check box";
    case AccessibleRole::Dialog: return "dialog";
    case AccessibleRole::Frame: return "frame";
    case AccessibleRole::Image: return "image";
    case AccessibleRole::Label: return "label";
    case AccessibleRole::List: return "list";
    case AccessibleRole::ListItem: return "list item";
    case AccessibleRole::Menu: return "menu";
    case AccessibleRole::MenuItem: return "menu item";
    case AccessibleRole::PageTab: return "page tab";
    case AccessibleRole::Panel: return "panel";
    case AccessibleRole::PopupMenu: return "popup menu";
    case AccessibleRole::PushButton: return "push button";
    case AccessibleRole::RadioButton: return "radio button";
    case AccessibleRole::RadioMenuItem: return "radio menu item";
    case AccessibleRole::Slider: return "slider";
    case AccessibleRole::StatusBar: return "status bar";
    case AccessibleRole::Table: return "table";
    case AccessibleRole::TableCell: return "table cell";
    case AccessibleRole::TableColumnHeader: return "table column header";
    case AccessibleRole::Text: return "text";
    case AccessibleRole::Tree: return "tree";
    case AccessibleRole::Unknown: return "unknown";
    case AccessibleRole::Application: return "application";
    case AccessibleRole::TableRow: return "table row";
    case AccessibleRole::TreeItem: return "tree item";
  }
  return "unknown";
}

// These names also go out as the detail of state events, so changing one changes what clients
// receive, not just a label.
std::string_view accessible_state_name(AccessibleState state) {
  switch (state) {
    case AccessibleState::Active: return "active";
    case AccessibleState::Checked: return "checked";
    case AccessibleState::Collapsed: return "collapsed";
    case AccessibleState::Editable: return "editable";
    case AccessibleState::Enabled: return "enabled";
    case AccessibleState::Expandable: return "expandable";
    case AccessibleState::Expanded: return "expanded";
    case AccessibleState::Focusable: return "focusable";
    case AccessibleState::Focused: return "focused";
    case AccessibleState::Horizontal: return "horizontal";
    case AccessibleState::Selectable: return "selectable";
    case AccessibleState::Selected: return "selected";
    case AccessibleState::Sensitive: return "sensitive";
    case AccessibleState::Showing: return "showing";
    case AccessibleState::SingleLine: return "single-line";
    case AccessibleState::Visible: return "visible";
    case AccessibleState::Checkable: return "checkable";
  }
  return "invalid";
}

// The maps point into both snapshots, which must stay unchanged during the call. Ids should be
// unique within a snapshot: emplace keeps the first object of an id and ignores later ones.
std::vector<AccessibleEvent> accessible_tree_changes(const AccessibleTreeSnapshot& before,
                                                     const AccessibleTreeSnapshot& after) {
  std::vector<AccessibleEvent> events;
  std::unordered_map<AccessibleId, const AccessibleObject*> old_objects;
  for (const AccessibleObject& object : before.objects) old_objects.emplace(object.id, &object);
  std::unordered_map<AccessibleId, const AccessibleObject*> new_objects;
  for (const AccessibleObject& object : after.objects) new_objects.emplace(object.id, &object);
  const auto old_children = children_by_parent(before);
  const auto new_children = children_by_parent(after);

  if (before.window_title != after.window_title) {
    // The title belongs to no object in the list, so its event has source 0.
    events.push_back({0, Kind::PropertyChange, "accessible-name", 0, 0, after.window_title});
  }

  // Removed (or moved to another parent): last first, so that each index is
  // the one the client still has.
  for (auto it = before.objects.rbegin(); it != before.objects.rend(); ++it) {
    // If b and c go from a, b, c, this sends c at 2 and then b at 1. Going forwards, c would be
    // announced at 2 when the client already has it at 1.
    const auto now = new_objects.find(it->id);
    // A move to another parent is sent as a remove here and an add below. A new order under the
    // same parent sends nothing.
    if (now != new_objects.end() && now->second->parent == it->parent) continue;
    events.push_back({it->parent, Kind::ChildrenChanged, "remove", index_of(old_children.at(it->parent), it->id), 0,
                      AccessibleEvent::ObjectRef{it->id}});
  }
  // Holds new and moved objects alike. The comparison below passes over them, apart from their
  // focus.
  std::unordered_set<AccessibleId> added;
  for (const AccessibleObject& object : after.objects) {
    const auto was = old_objects.find(object.id);
    if (was != old_objects.end() && was->second->parent == object.parent) continue;
    added.insert(object.id);
    // Indexes are those of the finished list, taken front to back: from a, c to a, x, y, c, x is
    // added at 1 and then y at 2, each right at the moment it is sent.
    events.push_back({object.parent, Kind::ChildrenChanged, "add", index_of(new_children.at(object.parent), object.id),
                      0, AccessibleEvent::ObjectRef{object.id}});
  }

  // Focus events are held back because the loop runs in snapshot order: when focus moves to an
  // earlier object, the gain is found before the loss.
  std::vector<AccessibleEvent> focus_lost;
  std::vector<AccessibleEvent> focus_gained;
  std::unordered_set<AccessibleId> selection_containers;
  // The set finds repeats, but its order is unspecified; this list keeps the containers in the
  // order they were first met.
  std::vector<AccessibleId> selection_order;
  for (const AccessibleObject& object : after.objects) {
    const auto was = old_objects.find(object.id);
    if (was == old_objects.end() || added.contains(object.id)) {
      // A new object that has the focus (the list's first row drawn with it).
      if (object.states.has(AccessibleState::Focused)) {
        focus_gained.push_back(state_event(object.id, AccessibleState::Focused, true));
      }
      continue;
    }
    const AccessibleObject& old = *was->second;
    if (old == object) continue;
    if (old.name != object.name) {
      events.push_back({object.id, Kind::PropertyChange, "accessible-name", 0, 0, object.name});
    }
    if (old.description != object.description) {
      events.push_back({object.id, Kind::PropertyChange, "accessible-description", 0, 0, object.description});
    }
    // Goes by the current value alone; an object that no longer has a value sends no event for it.
    if (object.value && (!old.value || old.value->current != object.value->current)) {
      events.push_back({object.id, Kind::PropertyChange, "accessible-value", 0, 0, object.value->current});
    }
    // A missing text counts as empty, so one that appears is a single insert at 0. The temporary
    // strings live until the call returns, which is long enough for the views taken of them.
    if (old.text != object.text) text_events(object.id, old.text.value_or(""), object.text.value_or(""), events);
    // The caret of a field being edited, or of one that just was; a text the
    // window set in a field nobody edits moves no caret anyone follows.
    if (object.text && old.text && (object.caret || old.caret)) {
      // A missing caret reads as the end of the text. If editing "abc" ends with the caret at 1, a
      // move to 3 is sent.
      const AccessibleObject::Caret was_at = accessible_caret_of(old);
      const AccessibleObject::Caret now_at = accessible_caret_of(object);
      if (was_at.offset != now_at.offset) {
        events.push_back({object.id, Kind::TextCaretMoved, "", now_at.offset, 0, {}});
      }
      // All empty selections become the same pair. Otherwise a plain caret step from 2 to 3 would
      // compare 2–2 with 3–3 and pass for a selection change.
      auto selected = [](const AccessibleObject::Caret& caret) {
        return caret.selection_start < caret.selection_end
                   ? std::pair{caret.selection_start, caret.selection_end}
                   : std::pair{0, 0};
      };
      if (selected(was_at) != selected(now_at)) {
        events.push_back({object.id, Kind::TextSelectionChanged, "", 0, 0, {}});
      }
    }
    for (const AccessibleState state : kAnnouncedStates) {
      const bool on = object.states.has(state);
      if (old.states.has(state) == on) continue;
      AccessibleEvent event = state_event(object.id, state, on);
      if (state != AccessibleState::Focused) {
        events.push_back(std::move(event));
      } else {
        (on ? focus_gained : focus_lost).push_back(std::move(event));
      }
      // insert() reports true just the first time, so a selection that moves from one row to its
      // sibling sends two state changes but one event for their parent.
      if (state == AccessibleState::Selected && selection_containers.insert(object.parent).second) {
        selection_order.push_back(object.parent);
      }
    }
  }
  // A focused object that went away loses its focus with it; one that stays
  // loses it before the next one gains it.
  for (const AccessibleId container : selection_order) {
    events.push_back({container, Kind::SelectionChanged, "", 0, 0, {}});
  }
  events.insert(events.end(), focus_lost.begin(), focus_lost.end());
  events.insert(events.end(), focus_gained.begin(), focus_gained.end());
  return events;
}

// Counts code points, not what a reader sees as one letter: an "e" followed by a combining accent
// is two.
std::int32_t accessible_text_length(std::string_view text) {
  return static_cast<std::int32_t>(std::count_if(text.begin(), text.end(), [](char c) { return !is_continuation(c); }));
}

// Gives a caret that fits the text, with the selection in ascending order. For "hello", offset 9
// with selection 4 to 2 becomes offset 5 with selection 2 to 4. An object without a text has
// length 0, so everything is 0.
AccessibleObject::Caret accessible_caret_of(const AccessibleObject& object) {
  const std::int32_t length = object.text ? accessible_text_length(*object.text) : 0;
  if (!object.caret) return {length, length, length};
  // Never past the text, whatever the window said; an empty selection sits at the caret.
  auto clamp = [&](std::int32_t at) { return std::clamp(at, 0, length); };
  AccessibleObject::Caret caret{clamp(object.caret->offset), clamp(object.caret->selection_start),
                                clamp(object.caret->selection_end)};
  if (caret.selection_start > caret.selection_end) std::swap(caret.selection_start, caret.selection_end);
  // Runs after the clamping, which can itself empty a selection: in "hello", 7 to 9 becomes 5 to 5
  // and then moves to the caret.
  if (caret.selection_start == caret.selection_end) caret.selection_start = caret.selection_end = caret.offset;
  return caret;
}

// A negative start means the beginning and a negative end means the end of the text; offsets past
// the text stop at its size. In "aéb", 1 to 2 covers bytes 1 to 3, which is "é".
std::string accessible_text_range(std::string_view text, std::int32_t start, std::int32_t end) {
  const std::size_t from = byte_of(text, std::max(start, 0));
  const std::size_t to = end < 0 ? text.size() : byte_of(text, end);
  // Also catches a start after the end, where the unsigned subtraction below would wrap.
  if (to <= from) return {};
  return std::string(text.substr(from, to - from));
}

AccessibleTextSpan accessible_text_at(std::string_view text, std::int32_t offset,
                                      AccessibleTextGranularity granularity) {
  const std::int32_t length = accessible_text_length(text);
  if (granularity == AccessibleTextGranularity::Char) {
    // Outside the text the span is empty and sits at the nearest end: offset 7 in "abc" gives 3 to
    // 3.
    if (offset < 0 || offset >= length) return {"", std::clamp(offset, 0, length), std::clamp(offset, 0, length)};
    return {accessible_text_range(text, offset, offset + 1), offset, offset + 1};
  }
  // Granularities other than character and word get the whole text, whatever the offset.
  if (granularity != AccessibleTextGranularity::Word) return {std::string(text), 0, length};
  // The word under the offset, or the next one after spaces, or the last one.
  std::int32_t at = std::clamp(offset, 0, length);
  // Callers must check the bounds before this. Each call scans the text from its start, so walking
  // over a long text is costly.
  auto space_at = [&](std::int32_t character) { return is_space(text, byte_of(text, character)); };
  while (at < length && space_at(at)) ++at;
  // Reached at the text's end or after trailing spaces. In "ab cd  ", offset 6 runs on to 7, goes
  // back over the spaces to 5 and steps onto the "d" at 4, so the word is "cd", 3 to 5. A text of
  // spaces alone ends at 0 with an empty span.
  if (at == length) {
    while (at > 0 && space_at(at - 1)) --at;
    if (at > 0) --at;
  }
  if (length == 0) return {"", 0, 0};
  std::int32_t start = at;
  while (start > 0 && !space_at(start - 1)) --start;
  std::int32_t end = at;
  while (end < length && !space_at(end)) ++end;
  return {accessible_text_range(text, start, end), start, end};
}

AccessibleTextSpan accessible_text_at_boundary(std::string_view text, std::int32_t offset,
                                               AccessibleTextBoundary boundary) {
  const std::int32_t length = accessible_text_length(text);
  switch (boundary) {
    case AccessibleTextBoundary::Char: return accessible_text_at(text, offset, AccessibleTextGranularity::Char);
    case AccessibleTextBoundary::WordStart:
    case AccessibleTextBoundary::WordEnd: {
      // Both boundaries start from the same word and differ in which side's spaces they take in.
      // In "ab  cd", offset 0 with WordStart gives "ab  ", 0 to 4; offset 4 with WordEnd gives "
      // cd", 2 to 6.
      AccessibleTextSpan word = accessible_text_at(text, offset, AccessibleTextGranularity::Word);
      auto space_at = [&](std::int32_t character) { return is_space(text, byte_of(text, character)); };
      std::int32_t start = word.start;
      std::int32_t end = word.end;
      if (boundary == AccessibleTextBoundary::WordStart) {
        // From this word's start to the next one's.
        while (end < length && space_at(end)) ++end;
      } else {
        // From the previous word's end to this one's.
        while (start > 0 && space_at(start - 1)) --start;
      }
      return {accessible_text_range(text, start, end), start, end};
    }
    // The remaining boundaries get the whole text, matching the granularity version above.
    default: return {std::string(text), 0, length};
  }
}

}  // namespace quillmere::platform
