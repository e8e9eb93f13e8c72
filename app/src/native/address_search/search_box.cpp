/*
 * Turns one frame's keys into changes of the box's text and of the drop-down's state, and reports
 * which keys it used so that nothing else acts on them.
 */
#include "native/address_search/search_box.h"

#include <algorithm>

namespace quillmere::native {

NativeSearchBoxKeyOutcome native_search_box_take_keys(NativeSearchBoxState& state, std::string& text,
                                                      bool has_or_had_focus, NativeSearchBoxKeys keys) {
  NativeSearchBoxKeyOutcome outcome;
  if (!has_or_had_focus) return outcome;
  if (!text.empty() && keys.escape) {
    outcome.taken.escape = true;
    // The text is empty from here on, so without this the same press would go on to close the list
    // below.
    keys.escape = false;
    text.clear();
    outcome.cleared = true;
  }
  const std::size_t count = state.search_history.size();
  if (!text.empty() || !state.search_history_open || count == 0) return outcome;

  outcome.taken.escape = outcome.taken.escape || keys.escape;
  outcome.taken.down = keys.down;
  outcome.taken.up = keys.up;
  // Enter with no entry selected is left untaken.
  outcome.taken.enter = keys.enter && state.search_history_selection.has_value();
  if (keys.escape) {
    state.search_history_open = false;
  } else if (outcome.taken.enter) {
    // A selection past the end of the history still uses up Enter but yields no choice.
    if (*state.search_history_selection < count) {
      outcome.keyboard_choice = state.search_history[*state.search_history_selection];
    }
  } else if (keys.down || keys.up) {
    const std::optional<std::size_t>& selected = state.search_history_selection;
    if (!selected) {
      state.search_history_selection = keys.down ? 0 : count - 1;
    } else {
      // With 3 entries, a selection of 5 counts as 2: Down then wraps to 0 and Up goes to 1.
      const std::size_t i = std::min(*selected, count - 1);
      state.search_history_selection = keys.down ? (i + 1) % count : (i == 0 ? count - 1 : i - 1);
    }
  }
  return outcome;
}

}  // namespace quillmere::native
