// The recent searches and the keys the search box takes.

#include "native/address_search/search_box.h"

#include <gtest/gtest.h>

#include "native/address_search/search_history.h"

namespace quillmere::native {
namespace {

using History = std::vector<std::string>;

TEST(SearchHistory, RecordingTrimsMovesRepeatsToTheFrontAndKeepsTen) {
  // The list before and after, with whether the text was recorded; a refused text must leave the
  // list as it was.
  struct Case {
    History before;
    std::string text;
    bool recorded;
    History after;
  };
  const History ten = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // Trimming comes before the search for a repeat, so "report" with blanks around it moves the
  // existing entry. With ten entries, "new" pushes out "9", the oldest, while recording "9" again
  // only moves it and loses nothing. A line feed is refused because the stored form keeps one
  // entry per line; a lone carriage return does not end a line there.
  const Case cases[] = {
      {{}, "report", true, {"report"}},
      {{"a", "report", "b"}, "  report\u3000", true, {"report", "a", "b"}},
      {{"Report"}, "report", true, {"report", "Report"}},  // byte for byte: case matters
      {ten, "new", true, {"new", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {ten, "9", true, {"9", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {{"a"}, " \t ", false, {"a"}},
      {{"a"}, "", false, {"a"}},
      {{"a"}, "two\nlines", false, {"a"}},
      {{"a"}, "lone\rreturn", true, {"lone\rreturn", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Recording edits the list in place, so each row works on a copy of its constant input.
    History history = c.before;
    EXPECT_EQ(native_search_history_record(history, c.text), c.recorded);
    EXPECT_EQ(history, c.after);
  }
}

TEST(SearchHistory, TheStoredTextReadsBackNewestFirstWithinTheRules) {
  struct Case {
    std::string stored;
    History history;
  };
  std::string twelve;
  // Two entries more than the list keeps; the first ten lines win, as they are the newest.
  for (int i = 0; i < 12; ++i) twelve += "s" + std::to_string(i) + "\n";
  std::string many;  // ten thousand lines, most of them repeats
  // The names repeat every 25 lines, from q0 to q24, so the ten distinct entries kept are q0 to
  // q9.
  for (int i = 0; i < 10'000; ++i) many += "q" + std::to_string(i % 25) + "\r\n";
  // Lines may end in LF or CR LF, and the last needs no ending. Blank lines are skipped, the rest
  // trimmed, and of repeats the first, being the newest, keeps its place: x, x, y, x gives x, y.
  const Case cases[] = {
      {"b\r\na\n", {"b", "a"}},
      {"", {}},
      {"\n\n  \n", {}},
      {"  padded  \nother", {"padded", "other"}},
      {"x\nx\ny\nx", {"x", "y"}},
      {twelve, {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"}},
      {many, {"q0", "q1", "q2", "q3", "q4", "q5", "q6", "q7", "q8", "q9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.substr(0, 40));
    EXPECT_EQ(native_search_history_from_storage_value(c.stored), c.history);
  }
  // Writing applies the same rules, whatever the list holds.
  EXPECT_EQ(native_search_history_storage_value({"b", " a ", "b", "", "multi\nline", "c"}), "b\na\nc");
  EXPECT_EQ(native_search_history_storage_value({}), "");
  const History history = {"one", "two words", "three"};
  // A list that already keeps the rules comes back unchanged, with order and inner spaces
  // preserved.
  EXPECT_EQ(native_search_history_from_storage_value(native_search_history_storage_value(history)), history);
}

TEST(SearchBoxKeys, EscapeClearsTheBoxOrClosesTheListAndArrowsWalkIt) {
  // The state before the keys, then the state and outcome expected after them.
  struct Case {
    const char* name;
    std::string text;
    bool open;
    std::optional<std::size_t> selection;
    bool focus;
    NativeSearchBoxKeys keys;
    // Afterwards:
    std::string text_after;
    bool open_after;
    std::optional<std::size_t> selection_after;
    // The keys the box used up. A key that is not marked here is left for others to handle.
    NativeSearchBoxKeys taken;
    bool cleared;
    std::optional<std::string> choice;
  };
  const NativeSearchBoxKeys esc{.escape = true}, down{.down = true}, up{.up = true}, enter{.enter = true};
  const NativeSearchBoxKeys none{};
  // The list holds three entries, so up with nothing selected gives 2. For the arrows a selection
  // of 7 counts as 2, and up gives 1; for Enter it names no entry, so the key is taken but nothing
  // is chosen. Enter with no selection at all is not taken. Escape does one thing at a time: it
  // clears a text first and closes the list only when the box is already empty.
  const Case cases[] = {
      {"escape empties the box", "abc", false, {}, true, esc, "", false, {}, esc, true, {}},
      {"and does not also close the list", "abc", true, {}, true, esc, "", true, {}, esc, true, {}},
      {"escape closes the list", "", true, 1, true, esc, "", false, 1, esc, false, {}},
      {"without focus nothing is taken", "abc", true, {}, false, esc, "abc", true, {}, none, false, {}},
      {"down selects the first", "", true, {}, true, down, "", true, 0, down, false, {}},
      {"up selects the last", "", true, {}, true, up, "", true, 2, up, false, {}},
      {"down wraps", "", true, 2, true, down, "", true, 0, down, false, {}},
      {"up wraps", "", true, 0, true, up, "", true, 2, up, false, {}},
      {"past the end is the last", "", true, 7, true, up, "", true, 1, up, false, {}},
      {"enter picks the selected", "", true, 1, true, enter, "", true, 1, enter, false, "b"},
      {"enter with none selected is left", "", true, {}, true, enter, "", true, {}, none, false, {}},
      {"enter past the end picks nothing", "", true, 7, true, enter, "", true, 7, enter, false, {}},
      {"a closed list takes no arrows", "", false, {}, true, down, "", false, {}, none, false, {}},
      {"with text the arrows are the field's", "x", true, {}, true, down, "x", true, {}, none, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeSearchBoxState state;
    state.search_history = {"a", "b", "c"};
    state.search_history_open = c.open;
    state.search_history_selection = c.selection;
    // The box writes to this text when Escape clears it, so it gets a copy.
    std::string text = c.text;
    const NativeSearchBoxKeyOutcome outcome = native_search_box_take_keys(state, text, c.focus, c.keys);
    EXPECT_EQ(text, c.text_after);
    EXPECT_EQ(state.search_history_open, c.open_after);
    // Closing the list leaves the selection alone: the row that starts with 1 still has 1
    // afterwards.
    EXPECT_EQ(state.search_history_selection, c.selection_after);
    EXPECT_EQ(outcome.cleared, c.cleared);
    EXPECT_EQ(outcome.keyboard_choice, c.choice);
    // The taken keys are compared one by one, so a failure names the key that was wrongly taken or
    // left.
    EXPECT_EQ(outcome.taken.escape, c.taken.escape);
    EXPECT_EQ(outcome.taken.down, c.taken.down);
    EXPECT_EQ(outcome.taken.up, c.taken.up);
    EXPECT_EQ(outcome.taken.enter, c.taken.enter);
  }
}

}  // namespace
}  // namespace quillmere::native
