#pragma once
// The search box: the query in force (applied only through the window's
// set_search_query), the box's own text, the recent searches and the state
// of their drop-down list, and the rules each frame applies to the keys the
// box takes before and after it is drawn.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::native {

struct NativeSearchBoxState {
  std::string search_query;                 // the query in force
  std::string search_text;                  // the box's content
  std::vector<std::string> search_history;  // newest first, at most 10
  std::optional<std::size_t> search_history_selection;
  bool search_focus_requested = false;  // the field takes the keyboard when next drawn
  bool search_history_open = false;     // wanted; drawn only while the box is empty
  bool search_field_focus = false;      // the field has or had the keyboard, as drawn in this frame

  // The list is drawn: the box is empty, it is wanted and there is a history.
  bool history_list_shown() const { return search_text.empty() && search_history_open && !search_history.empty(); }
};

// The keys of one frame the box may take, each pressed without Control or
// Command.
struct NativeSearchBoxKeys {
  bool escape = false;
  bool down = false;
  bool up = false;
  bool enter = false;
};

// What the rules before drawing made of the keys.
struct NativeSearchBoxKeyOutcome {
  bool cleared = false;                        // Escape emptied the box
  std::optional<std::string> keyboard_choice;  // Enter on the selected recent search
  NativeSearchBoxKeys taken;                   // to be removed from the frame's input
};

// Escape in a box with text empties `text`; in the empty box with the list
// open, Escape closes the list, Enter picks the selected entry, and Down and
// Up walk the list, wrapping (Down from nothing selects the first, Up the
// last). Only while the field has or had the keyboard.
NativeSearchBoxKeyOutcome native_search_box_take_keys(NativeSearchBoxState& state, std::string& text,
                                                      bool has_or_had_focus, NativeSearchBoxKeys keys);

// What one frame of the box reported once it was drawn.
struct NativeSearchBoxFrame {
  std::string text{};            // the box's text as the frame left it
  bool changed = false;          // the text changed (typing, the clear button, Escape)
  bool cleared = false;          // by Escape, before drawing
  bool released_inside = false;  // the primary button went up over the box
  bool enter_pressed = false;    // taken while the field has or had the keyboard
  bool has_or_had_focus = false;
  std::optional<std::string> keyboard_choice{};
};

// What one frame of the recent-searches list reported.
struct NativeSearchHistoryListOutput {
  std::optional<std::string> chosen;
  std::optional<std::string> removed;
  bool pointer_over_list = false;
};

}  // namespace quillmere::native
