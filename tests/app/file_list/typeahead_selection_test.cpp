/*
 * Checks jumping to a file by typing the beginning of its name, driven through a small harness. A
 * typed text first moves a hand-set clock, is then accepted into a buffer or refused, and if
 * accepted selects a displayed entry through the test view. The buffer and the time of the last
 * input carry over from one text to the next, so the order of the calls and their pauses decide
 * whether a word grows or starts afresh. Results are read from the view, the buffer and the
 * returned name.
 */
#include "native/file_list/typeahead_selection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/file_list/items_view_test_selection.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

using testing::TestItemsView;
using namespace std::chrono_literals;

std::vector<FileEntry> named(std::vector<std::string> names) {
  std::vector<FileEntry> entries;
  for (auto& name : names) {
    FileEntry entry;
    // The path is built before the name is moved from, as the string's content cannot be relied on
    // after the move.
    entry.set_path(std::filesystem::path("/data") / name);
    entry.name = std::move(name);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The window's type-ahead: a clock that tests move by hand.
struct Typing {
  explicit Typing(std::vector<FileEntry> shown) : entries(std::move(shown)) {}

  std::vector<FileEntry> entries;
  TestItemsView view;
  NativeTypeaheadState state;
  NativeViewOptions options;
  NativeTypeaheadClock::time_point now{std::chrono::hours(1)};

  // Types the text after the given pause; the selected name, or "" for none.
  std::string type(std::string_view text, NativeTypeaheadClock::duration pause = 100ms) {
    // The clock moves even for a text that is then ignored, so pauses add up across ignored texts.
    now += pause;
    // A refused text returns before the view is touched. Its mark differs from "", which means the
    // text was accepted but nothing was selected.
    if (!accept_typeahead_text(state, text, now)) return "<ignored>";
    auto selection = view.selection();
    // The selection writes through to the view, which is where the tests read the paths, focus and
    // messages.
    const auto landed = select_displayed_entry_by_typeahead_query(entries, selection, options, state);
    return landed ? landed->filename().string() : "";
  }
};

TEST(TypeaheadTest, RepeatedLettersCycleAndWrap) {
  Typing typing{named({"alpha", "beta", "bravo", "charlie"})};
  typing.view.select_path_with_mode("/data/alpha", NativeSelectionMode::Replace);
  EXPECT_EQ(typing.type("b"), "beta");
  // "bb" is one letter repeated, so the search is for "b" and starts after beta. The buffer still
  // keeps the letters as typed.
  EXPECT_EQ(typing.type("b"), "bravo");
  EXPECT_EQ(typing.type("b"), "beta");  // wraps
  EXPECT_EQ(typing.state.buffer, "bbb");
  EXPECT_EQ(typing.view.selected_paths, std::vector<std::filesystem::path>{"/data/beta"});
  EXPECT_EQ(typing.view.keyboard_focus, std::filesystem::path("/data/beta"));
  EXPECT_EQ(typing.view.scroll_target, std::filesystem::path("/data/beta"));
  EXPECT_EQ(typing.view.status_message, native_format_text("status.typeahead_selected", {{"name", "beta"}}));
  EXPECT_EQ(typing.view.error_message, std::nullopt);
}

TEST(TypeaheadTest, GrowingTextKeepsTheCurrentItemWhileItMatches) {
  Typing typing{named({"bravo", "brick"})};
  EXPECT_EQ(typing.type("b"), "bravo");  // nothing selected: from the first
  EXPECT_EQ(typing.type("r"), "bravo");  // "br" still matches bravo
  EXPECT_EQ(typing.type("i"), "brick");  // "bri" moves on
  EXPECT_EQ(typing.type("b", 2s), "bravo");  // a new word starts after brick and wraps

  // Typing a whole name stays on it, even with later names that begin alike.
  Typing file{named({"file.txt", "file2.txt", "filed"})};
  // The later names begin with the same letters, so a search that moved on as the text grew would
  // leave file.txt.
  for (const char* letter : {"f", "i", "l", "e"}) EXPECT_EQ(file.type(letter), "file.txt") << letter;
}

TEST(TypeaheadTest, PunctuationAndSpacesGoOnAWordButNeverStartOne) {
  Typing typing{named({"file0500", "file-0499", "file-0500", "my notes", "mynotes"})};
  // The selection moves with the word: file0500 up to "file", file-0499 at the hyphen, file-0500
  // at the 5. Without the hyphen in the buffer, "file05" would match file0500.
  for (const char* letter : {"f", "i", "l", "e", "-", "0", "5"}) typing.type(letter);
  EXPECT_EQ(typing.state.buffer, "file-05");
  EXPECT_EQ(typing.view.selected_paths, std::vector<std::filesystem::path>{"/data/file-0500"});
  typing.type("m", 2s);
  typing.type("y");
  EXPECT_EQ(typing.type(" "), "my notes");
  EXPECT_EQ(typing.type("n"), "my notes");
  // After the pause a space would start the text: it is dropped.
  EXPECT_EQ(typing.type(" ", 2s), "<ignored>");
  // The refused space leaves the old word in the buffer, although the pause has run out.
  EXPECT_EQ(typing.state.buffer, "my n");
}

TEST(TypeaheadTest, ThePauseThatResetsTheBuffer) {
  struct Case {
    NativeTypeaheadClock::duration pause;
    const char* buffer;
  };
  // The limit is one second inclusive: at exactly 1s the h joins the c, and one nanosecond more
  // starts a new word.
  const Case cases[] = {{1s + 1ns, "h"}, {1s, "ch"}, {999ms, "ch"}, {10s, "h"}};
  for (const auto& c : cases) {
    Typing typing{named({"charlie", "hotel"})};
    typing.type("c");
    typing.type("h", c.pause);
    EXPECT_EQ(typing.state.buffer, c.buffer) << c.pause.count();
  }
}

TEST(TypeaheadTest, CaseAndDisplayNames) {
  Typing typing{named({"alpha", "bravo", "Report.txt", "\u00C9t\u00E9.md"})};
  EXPECT_EQ(typing.type("B"), "bravo");
  EXPECT_EQ(typing.type("R", 2s), "Report.txt");  // Shift+R matches
  EXPECT_EQ(typing.type("\u00E9", 2s), "\u00C9t\u00E9.md");  // full lower-casing on both sides

  // Extensions hidden: "report" matches, "report.t" does not.
  EXPECT_EQ(typing.type("report", 2s), "Report.txt");
  // The buffer grows to "report.t", but the name compared is "Report" while extensions are hidden.
  EXPECT_EQ(typing.type(".t"), "");
  EXPECT_EQ(typing.view.status_message, native_format_text("status.no_item_typeahead", {{"query", "report.t"}}));
  typing.options.show_extensions = true;
  EXPECT_EQ(typing.type("report.t", 2s), "Report.txt");
}

TEST(TypeaheadTest, CharactersBeyondSixteenBitsMatchWhole) {
  // A Han character of plane 2 starts a word; an emoji goes on one.
  Typing typing{named({"abc.txt", "a\U0001F389b.txt", "\U00020000\u6587\u4EF6.txt", "\U00020001.txt"})};
  // The two Han characters share their first three UTF-8 bytes and differ in the fourth, so a
  // match on fewer bytes would land on the earlier entry.
  EXPECT_EQ(typing.type("\U00020001"), "\U00020001.txt");
  EXPECT_EQ(typing.type("\U00020000", 2s), "\U00020000\u6587\u4EF6.txt");
  EXPECT_EQ(typing.type("a", 2s), "abc.txt");
  EXPECT_EQ(typing.type("\U0001F389"), "a\U0001F389b.txt");
  EXPECT_EQ(typing.state.buffer, "a\U0001F389");
}

TEST(TypeaheadTest, NoMatchKeepsSelectionAndBuffer) {
  Typing typing{named({"alpha", "beta"})};
  typing.type("b");
  EXPECT_EQ(typing.type("zz", 2s), "");
  EXPECT_EQ(typing.view.selected_paths, std::vector<std::filesystem::path>{"/data/beta"});
  // The message quotes the text searched for, not the buffer: "zz" is one letter repeated and
  // shrinks to "z", while "zzq" below stays whole.
  EXPECT_EQ(typing.view.status_message, native_format_text("status.no_item_typeahead", {{"query", "z"}}));
  EXPECT_EQ(typing.type("q"), "");
  EXPECT_EQ(typing.state.buffer, "zzq");
  EXPECT_EQ(typing.view.status_message, native_format_text("status.no_item_typeahead", {{"query", "zzq"}}));
}

TEST(TypeaheadTest, TextWithoutLettersOrDigitsNeitherStartsNorRestartsTheWindow) {
  for (const char* text : {" ", ".", "\t", "\x7f", "\xC2\x85", "", "!?"}) {
    Typing typing{named({"charlie", "hotel"})};
    typing.view.select_path_with_mode("/data/hotel", NativeSelectionMode::Replace);
    EXPECT_EQ(typing.type(text), "<ignored>") << text;
    EXPECT_EQ(typing.state.buffer, "") << text;
    EXPECT_FALSE(typing.state.last_input) << text;
    // After a pause the text would start the buffer afresh: still ignored, and
    // the old word's second is not restarted.
    typing.type("c");
    EXPECT_EQ(typing.type(text, 1500ms), "<ignored>") << text;
    // This h comes 1600 ms after the c, so it starts a new word. Had the ignored text counted as
    // input, just 100 ms would have passed and the buffer would read "ch".
    typing.type("h", 100ms);
    EXPECT_EQ(typing.state.buffer, "h") << text;
    EXPECT_EQ(typing.view.selected_paths, std::vector<std::filesystem::path>{"/data/hotel"}) << text;
  }
  // Control characters alone are nothing, even inside a word.
  for (const char* text : {"\t", "\x7f", "\xC2\x85", ""}) {
    Typing typing{named({"charlie"})};
    typing.type("c");
    EXPECT_EQ(typing.type(text), "<ignored>") << text;
    EXPECT_EQ(typing.state.buffer, "c") << text;
  }
}

TEST(TypeaheadTest, ControlCharactersAreDroppedFromTheText) {
  // The literals are split because a hex escape takes in the hex digits after it: "\x01b" would be
  // read as one escape.
  EXPECT_EQ(native_clean_typeahead_text("A\x01" "b\x7f" "C"), "abc");
  EXPECT_EQ(native_clean_typeahead_text("\xC2\x9F" "D"), "d");
  EXPECT_EQ(native_typeahead_query("bbb"), "b");
  // Repeats are found by character, not by byte: é takes two bytes, and two of them shrink to one
  // whole é.
  EXPECT_EQ(native_typeahead_query("\u00E9\u00E9"), "\u00E9");
  EXPECT_EQ(native_typeahead_query("b"), "b");
  EXPECT_EQ(native_typeahead_query("bab"), "bab");
}

TEST(TypeaheadTest, EmptyListClearsTheSelection) {
  Typing typing{std::vector<FileEntry>{}};
  typing.view.select_path_with_mode("/data/gone", NativeSelectionMode::Replace);
  typing.view.keyboard_focus = "/data/gone";
  // Unlike a text that matches nothing, which keeps the selection, an empty list clears the
  // selected paths and both focus fields, so no path stays behind that is not shown.
  EXPECT_EQ(typing.type("a"), "");
  EXPECT_TRUE(typing.view.selected_paths.empty());
  EXPECT_EQ(typing.view.focus_path, std::nullopt);
  EXPECT_EQ(typing.view.keyboard_focus, std::nullopt);
  EXPECT_EQ(typing.view.status_message, native_text("status.items_view_empty"));
}

}  // namespace
}  // namespace quillmere::native
