// The events that bring an assistive technology from one snapshot of the
// window's objects to the next, and the Text interface's character counting.
#include "platform/accessible_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere::platform {
namespace {

using Kind = AccessibleEvent::Kind;
using Ref = AccessibleEvent::ObjectRef;

// The rows built here differ only in id, parent and name; a test sets any other state or role
// itself. Parent 0 puts an object directly under the window, and no test gives an object the id 0,
// because events from source 0 are the window's own.
AccessibleObject object(AccessibleId id, AccessibleId parent, std::string name = {}) {
  AccessibleObject made;
  made.id = id;
  made.parent = parent;
  made.role = AccessibleRole::ListItem;
  made.name = std::move(name);
  made.states.set(AccessibleState::Focusable).set(AccessibleState::Selectable);
  return made;
}

// The title is the same for every tree, so a comparison reports a title change only where a test
// sets window_title itself.
AccessibleTreeSnapshot tree(std::vector<AccessibleObject> objects) {
  AccessibleTreeSnapshot snapshot;
  snapshot.window_title = "Shelf";
  snapshot.objects = std::move(objects);
  return snapshot;
}

// A state event carries the state's name and, in its first number, 1 for gained or 0 for lost; the
// second number stays 0 and the value empty.
AccessibleEvent state(AccessibleId source, std::string name, bool on) {
  return {source, Kind::StateChanged, std::move(name), on ? 1 : 0, 0, {}};
}

TEST(AccessibleTreeChanges, AnUnchangedTreeSendsNothing) {
  const AccessibleTreeSnapshot rows = tree({object(1, 0, "List"), object(2, 1, "apple"), object(3, 1, "Banana")});
  EXPECT_TRUE(accessible_tree_changes(rows, rows).empty());
}

TEST(AccessibleTreeChanges, FocusMovesWithTheOldRowLosingItFirstAndTheSelectionChangeOnTheirList) {
  AccessibleTreeSnapshot before = tree({object(1, 0, "List"), object(2, 1, "apple"), object(3, 1, "Banana")});
  // Positions are not ids: objects[1] is the row with id 2 and objects[2] the row with id 3.
  before.objects[1].states.set(AccessibleState::Focused).set(AccessibleState::Selected);
  AccessibleTreeSnapshot after = before;
  after.objects[1].states.set(AccessibleState::Focused, false).set(AccessibleState::Selected, false);
  after.objects[2].states.set(AccessibleState::Focused).set(AccessibleState::Selected);

  // Both selection states come before the focus pair, and in each pair the row that loses the
  // state precedes the one that gains it. The two selection changes give a single
  // SelectionChanged, sent from the parent, id 1, and not from the rows.
  const std::vector<AccessibleEvent> expected = {
      state(2, "selected", false), state(3, "selected", true), {1, Kind::SelectionChanged, "", 0, 0, {}},
      state(2, "focused", false),  state(3, "focused", true),
  };
  EXPECT_EQ(accessible_tree_changes(before, after), expected);
}

TEST(AccessibleTreeChanges, ChildrenRemovedLastFirstThenAddedAtTheirNewIndex) {
  // A folder opened: its rows replace the old ones, and the new first row
  // comes with the focus.
  const AccessibleTreeSnapshot before = tree({object(1, 0, "List"), object(2, 1, "apple"), object(3, 1, "Banana")});
  // Rows are matched by id, so the new ids 4 and 5 make these new children even though they take
  // the same two places as 2 and 3.
  AccessibleTreeSnapshot after = tree({object(1, 0, "List"), object(4, 1, "inner-one"), object(5, 1, "inner-two")});
  after.objects[1].states.set(AccessibleState::Focused);
  after.window_title = "apple";

  // Every index must be right at the moment its event is applied. Removing id 3 at index 1 first
  // leaves id 2 at index 0; the adds then run upwards, 4 at 0 and 5 at 1. The focus comes last,
  // when the listener already knows object 4, and the window's new title comes before all of them.
  const std::vector<AccessibleEvent> expected = {
      {0, Kind::PropertyChange, "accessible-name", 0, 0, std::string("apple")},
      {1, Kind::ChildrenChanged, "remove", 1, 0, Ref{3}},
      {1, Kind::ChildrenChanged, "remove", 0, 0, Ref{2}},
      {1, Kind::ChildrenChanged, "add", 0, 0, Ref{4}},
      {1, Kind::ChildrenChanged, "add", 1, 0, Ref{5}},
      state(4, "focused", true),
  };
  EXPECT_EQ(accessible_tree_changes(before, after), expected);
}

// The id stays 3 while the parent goes from 1 to 2, which has to appear as a remove and an add, in
// that order. The indices count among the parent's own children: the object is third in the
// snapshot but child 0 of both parents.
TEST(AccessibleTreeChanges, AnObjectMovedToAnotherParentIsRemovedThereAndAddedHere) {
  const AccessibleTreeSnapshot before = tree({object(1, 0), object(2, 0), object(3, 1)});
  const AccessibleTreeSnapshot after = tree({object(1, 0), object(2, 0), object(3, 2)});
  const std::vector<AccessibleEvent> expected = {
      {1, Kind::ChildrenChanged, "remove", 0, 0, Ref{3}},
      {2, Kind::ChildrenChanged, "add", 0, 0, Ref{3}},
  };
  EXPECT_EQ(accessible_tree_changes(before, after), expected);
}

TEST(AccessibleTreeChanges, NamesValuesAndTextsSayWhatChanged) {
  AccessibleObject pane = object(7, 0, "Navigation pane");
  pane.role = AccessibleRole::Slider;
  pane.value = AccessibleValue{200, 100, 600, 10, true};
  AccessibleObject field = object(8, 0, "Address");
  field.role = AccessibleRole::Text;
  field.text = "/home/ana/Bilder";
  const AccessibleTreeSnapshot before = tree({pane, field, object(9, 0, "apple")});

  AccessibleTreeSnapshot after = before;
  // Only the current value moves, from 200 to 250, and the event carries the new value as a
  // double.
  after.objects[0].value->current = 250;
  // The end replaced: "Bilder" became "Büro" (ü is two bytes, one character).
  after.objects[1].text = "/home/ana/Büro";
  after.objects[2].name = "apple, Selected";
  after.objects[2].description = "Folder";

  // Text offsets and lengths count characters. "/home/ana/" is 10 characters and the "B" is
  // shared, so the change starts at 11: "ilder" goes with length 5 and "üro" comes with length 3,
  // though it takes 4 bytes. The delete precedes the insert, so both can use the same offset. For
  // object 9 the name comes before the description.
  const std::vector<AccessibleEvent> expected = {
      {7, Kind::PropertyChange, "accessible-value", 0, 0, 250.0},
      {8, Kind::TextChanged, "delete", 11, 5, std::string("ilder")},
      {8, Kind::TextChanged, "insert", 11, 3, std::string("üro")},
      {9, Kind::PropertyChange, "accessible-name", 0, 0, std::string("apple, Selected")},
      {9, Kind::PropertyChange, "accessible-description", 0, 0, std::string("Folder")},
  };
  EXPECT_EQ(accessible_tree_changes(before, after), expected);
}

// With one side empty there is nothing to keep, so the whole text is a single event at offset 0
// and no empty counterpart is sent. The length is 3 characters, although the text takes 9 bytes.
TEST(AccessibleTreeChanges, AFieldEmptiedOrFilledIsOneDeleteOrOneInsert) {
  AccessibleObject field = object(8, 0);
  field.text = "";
  const AccessibleTreeSnapshot empty = tree({field});
  AccessibleTreeSnapshot filled = empty;
  filled.objects[0].text = "日本語";

  EXPECT_EQ(accessible_tree_changes(empty, filled),
            (std::vector<AccessibleEvent>{{8, Kind::TextChanged, "insert", 0, 3, std::string("日本語")}}));
  EXPECT_EQ(accessible_tree_changes(filled, empty),
            (std::vector<AccessibleEvent>{{8, Kind::TextChanged, "delete", 0, 3, std::string("日本語")}}));
}

TEST(AccessibleTreeChanges, ACaretMovedOrASelectionChangedIsSaid) {
  // The three numbers of a Caret are the caret's offset and the two ends of the selection; equal
  // ends mean that nothing is selected.
  AccessibleObject field = object(1, 0, "Address");
  field.text = "caf\xC3\xA9 au lait";  // 12 characters in 13 bytes
  AccessibleTreeSnapshot before = tree({field});
  // Taking the keyboard puts the caret where the toolkit has it (the end: no event).
  AccessibleTreeSnapshot after = before;
  after.objects[0].caret = AccessibleObject::Caret{12, 12, 12};
  EXPECT_TRUE(accessible_tree_changes(before, after).empty());

  before = after;
  after.objects[0].caret = AccessibleObject::Caret{4, 4, 4};
  // The selection's ends move from 12 to 4 along with the caret, but it is empty before and after,
  // so only the caret's move is sent.
  EXPECT_EQ(accessible_tree_changes(before, after),
            (std::vector<AccessibleEvent>{{1, Kind::TextCaretMoved, "", 4, 0, {}}}));
  // Shift+Home: the caret moves and the selection changes; the ends given either way round.
  before = after;
  after.objects[0].caret = AccessibleObject::Caret{0, 4, 0};
  EXPECT_EQ(accessible_tree_changes(before, after),
            (std::vector<AccessibleEvent>{{1, Kind::TextCaretMoved, "", 0, 0, {}},
                                          {1, Kind::TextSelectionChanged, "", 0, 0, {}}}));
  // The ends given as 4 and 0 come back in rising order, 0 and 4, while the caret keeps its own
  // offset 0.
  EXPECT_EQ(accessible_caret_of(after.objects[0]), (AccessibleObject::Caret{0, 0, 4}));
  // The field left: the caret goes back to its end and the selection away.
  before = after;
  after.objects[0].caret.reset();
  // A missing caret counts as one at the end, so the caret goes from 0 to 12, and the selection
  // from 0 to 4 becomes empty. That makes two events, the caret's first.
  EXPECT_EQ(accessible_tree_changes(before, after),
            (std::vector<AccessibleEvent>{{1, Kind::TextCaretMoved, "", 12, 0, {}},
                                          {1, Kind::TextSelectionChanged, "", 0, 0, {}}}));
  // What the window says never reaches past the text; an empty selection is at the caret.
  after.objects[0].caret = AccessibleObject::Caret{40, -3, -3};
  // The caret 40 is cut to the length 12. The ends at -3 are equal, so they follow the caret to 12
  // and are not cut to 0 on their own.
  EXPECT_EQ(accessible_caret_of(after.objects[0]), (AccessibleObject::Caret{12, 12, 12}));
}

TEST(AccessibleText, CountsAndCutsByCharacterNotByte) {
  const std::string text = "Über 日本";  // 7 characters, 12 bytes
  EXPECT_EQ(accessible_text_length(text), 7);
  struct Case {
    std::int32_t start, end;
    std::string expected;
  };
  // An end of -1 means the end of the text, and 99 is cut to it. A start of -3 counts as 0, and an
  // end before the start, as in 4 to 2, gives an empty string. "Über " fills characters 0 to 4, so
  // 5 to 7 is "日本".
  for (const Case& c : {Case{0, 1, "Ü"}, Case{5, 7, "日本"}, Case{0, -1, text}, Case{5, 99, "日本"}, Case{4, 2, ""},
                        Case{-3, 2, "Üb"}}) {
    EXPECT_EQ(accessible_text_range(text, c.start, c.end), c.expected) << c.start << ".." << c.end;
  }
}

TEST(AccessibleText, WordsAndBoundariesOfASingleLine) {
  const std::string text = "new  folder 2";
  struct Case {
    std::int32_t offset;
    AccessibleTextBoundary boundary;
    AccessibleTextSpan expected;
  };
  using B = AccessibleTextBoundary;
  // The words start at 0, 5 and 12 and end at 3, 11 and 13. WordStart runs from one start to the
  // next and takes the spaces after the word; WordEnd runs from one end to the next and takes the
  // spaces before it, so offset 7 gives 3 to 11. Char at 13, the text's length, is an empty span
  // there.
  for (const Case& c : {
           Case{1, B::Char, {"e", 1, 2}},
           Case{13, B::Char, {"", 13, 13}},
           Case{0, B::WordStart, {"new  ", 0, 5}},
           Case{3, B::WordStart, {"folder ", 5, 12}},  // from spaces to the next word
           Case{7, B::WordEnd, {"  folder", 3, 11}},
           Case{13, B::WordStart, {"2", 12, 13}},  // past the end: the last word
           Case{4, B::LineStart, {text, 0, 13}},
       }) {
    EXPECT_EQ(accessible_text_at_boundary(text, c.offset, c.boundary), c.expected)
        << c.offset << " " << static_cast<int>(c.boundary);
  }
  // Text without any word still gives a valid span, empty and at 0.
  EXPECT_EQ(accessible_text_at("", 0, AccessibleTextGranularity::Word), (AccessibleTextSpan{"", 0, 0}));
}

}  // namespace
}  // namespace quillmere::platform
