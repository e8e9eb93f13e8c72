// The Details column model: its three stored forms (each with its own trim
// and case rules), the limits, the visible columns with Location, the
// chooser, the header cells, the fit widths and the moves of a column.

#include "native/navigation/details_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillmere::native {
namespace {

using Key = NativeDetailsColumnKey;
using Keys = std::vector<Key>;

// Builds an order from four keys. Location is not among the keys an order accepts, as the refused
// texts below show.
NativeDetailsColumnOrder order_of(Key a, Key b, Key c, Key d) { return NativeDetailsColumnOrder{{a, b, c, d}}; }

// An order is stored as four keys between commas, and each movable column must be there exactly
// once. Reading is lenient about blanks around a key, letter case and the aliases "kind" and
// "date-modified".
TEST(DetailsColumnOrder, ParsesKeysWithBlanksCaseAndAliasesAndRefusesWhatIsNotAPermutation) {
  EXPECT_EQ(NativeDetailsColumnOrder::from_storage_value("name, Kind ,date-modified,SIZE"),
            order_of(Key::Name, Key::Type, Key::DateModified, Key::Size));
  // Each text breaks a rule of its own: no text, three keys, a fifth key, Name twice, Location in
  // place of a date, an empty last piece, the wrong separator, and a blank inside a key instead of
  // around it.
  for (const char* refused : {"", "name,type,size", "name,date_modified,type,size,location", "name,name,type,size",
                              "name,location,type,size", "name,date_modified,type,", "name;date_modified;type;size",
                              "name,date modified,type,size"}) {
    EXPECT_EQ(NativeDetailsColumnOrder::from_storage_value(refused), std::nullopt) << refused;
  }
  // Writing gives the plain form: lower case, underscores and no blanks. Reading that text back
  // must return the same order.
  const NativeDetailsColumnOrder moved = order_of(Key::Size, Key::Name, Key::DateModified, Key::Type);
  EXPECT_EQ(moved.to_storage_value(), "size,name,date_modified,type");
  EXPECT_EQ(NativeDetailsColumnOrder::from_storage_value(moved.to_storage_value()), moved);
}

// The text is a list of name=value pieces between semicolons. A column that is not named stays
// visible, and a repeated name takes its last value: "type=1;type=0" hides Type. One bad piece
// refuses the whole text, so the result is never half applied.
TEST(DetailsColumnVisibility, NamesAsWrittenValuesTrimmedInAnyCase) {
  struct Case {
    const char* text;
    std::optional<NativeDetailsColumnVisibility> parsed;
  };
  const Case cases[] = {
      {"date_modified=0;type=yes;size=Off", NativeDetailsColumnVisibility{false, true, false}},
      {"type=0", NativeDetailsColumnVisibility{true, false, true}},
      {"modified= no ;type=1;type=0", NativeDetailsColumnVisibility{false, false, true}},
      {"date-modified=FALSE;name=1", NativeDetailsColumnVisibility{false, true, true}},
      {"date_modified=1;", std::nullopt},  // the empty piece after ";" has no "="
      {"name=0", std::nullopt},            // Name cannot be hidden
      {" type=0", std::nullopt},           // names are taken as written
      {"TYPE=0", std::nullopt},
      {"kind=0", std::nullopt},  // no alias here
      {"size=2", std::nullopt},
      {"size=", std::nullopt},
      {"location=1", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NativeDetailsColumnVisibility::from_storage_value(c.text), c.parsed) << c.text;
  // Writing always gives 1 or 0, whichever word was read, and leaves Name out.
  EXPECT_EQ((NativeDetailsColumnVisibility{true, false, true}).to_storage_value(), "date_modified=1;type=0;size=1");
}

// The expected values stand in the order name, date modified, type, size, location. Name, type and
// size must be in the text; a missing date falls back to 170. Location is not stored, so it stays
// at 220 and naming it refuses the text. A number outside the limits is pulled in, even infinity
// (1200 for Name), while NaN or a number too large for a float refuses everything.
TEST(DetailsColumnWidths, ClampsToTheLimitsAndRefusesWhatDoesNotParse) {
  struct Case {
    const char* text;
    std::optional<NativeDetailsColumnWidths> parsed;
  };
  const Case cases[] = {
      {"name=100;type=50;size=500", NativeDetailsColumnWidths{180, 170, 100, 180, 220}},
      {"name=5000;date_modified=10;type=200;size=90", NativeDetailsColumnWidths{1200, 130, 200, 90, 220}},
      {"name=300.5;modified=200;type=150;size=100", NativeDetailsColumnWidths{300.5f, 200, 150, 100, 220}},
      {"name=inf;type=150;size=100", NativeDetailsColumnWidths{1200, 170, 150, 100, 220}},
      {"type=150;size=100", std::nullopt},
      {"name=300;type=150", std::nullopt},
      {"name= 300;type=150;size=100", std::nullopt},  // values as written: no blank
      {"name=300;type=150;size=100 ", std::nullopt},
      {" name=300;type=150;size=100", std::nullopt},
      {"kind=150;name=300;size=100", std::nullopt},  // no alias here
      {"name=300;type=150;size=100;location=300", std::nullopt},
      {"name=nan;type=150;size=100", std::nullopt},
      {"name=1e300;type=150;size=100", std::nullopt},  // beyond a float
      {"name=300;type=150;size=100;", std::nullopt},
      {"name=abc;type=150;size=100", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NativeDetailsColumnWidths::from_storage_value(c.text), c.parsed) << c.text;
}

TEST(DetailsColumnWidths, WritesWholeNumbersWithTiesToEven) {
  NativeDetailsColumnWidths widths;
  widths.name = 420.4f;
  widths.date_modified = 170.6f;
  widths.type = 150.5f;
  widths.size = 101.5f;
  widths.location = 333;
  EXPECT_EQ(widths.to_storage_value(), "name=420;date_modified=171;type=150;size=102");
  // Rounding halves up would give 421 here, so this value tells the two rules apart.
  widths.name = 420.5f;
  EXPECT_EQ(widths.to_storage_value(), "name=420;date_modified=171;type=150;size=102");
}

// The rows step just outside both ends of each range: Name 180 to 1200, Date modified 130 to 260,
// Type 100 to 280, Size 72 to 180, Location 140 to 1200. NaN compares false with both limits, so
// plain comparisons would let it through; it must come out as the lower limit.
TEST(DetailsColumnWidths, ClampKeepsEachColumnWithinItsLimits) {
  struct Case {
    Key key;
    float width;
    float clamped;
  };
  const Case cases[] = {{Key::Name, 10, 180},      {Key::Name, 5000, 1200},   {Key::DateModified, 0, 130},
                        {Key::DateModified, 999, 260}, {Key::Type, 99, 100},  {Key::Type, 281, 280},
                        {Key::Size, 71, 72},       {Key::Size, 200, 180},     {Key::Location, 100, 140},
                        {Key::Location, 2000, 1200}, {Key::Size, std::numeric_limits<float>::quiet_NaN(), 72}};
  for (const Case& c : cases) {
    EXPECT_EQ(native_clamp_details_column_width(c.key, c.width), c.clamped) << static_cast<int>(c.key) << " " << c.width;
  }
}

// The stored order has no Location; it is added for display, and its place depends on the view. In
// the Trash and on Home it follows Name, wherever Name stands, while a folder search puts it at
// the end.
TEST(DetailsColumns, VisibleColumnsAddLocationInTheTrashOnHomeAndInAFolderSearch) {
  const NativeDetailsColumnOrder order;
  const NativeDetailsColumnVisibility all;
  EXPECT_EQ(native_visible_details_columns(order, all, NativeLocationKind::Trash, ""),
            (Keys{Key::Name, Key::Location, Key::DateModified, Key::Type, Key::Size}));
  EXPECT_EQ(native_visible_details_columns(order, all, NativeLocationKind::Folder, "report"),
            (Keys{Key::Name, Key::DateModified, Key::Type, Key::Size, Key::Location}));
  // A query of blanks only counts as no search, so Location stays away.
  EXPECT_EQ(native_visible_details_columns(order, all, NativeLocationKind::Folder, "   "),
            (Keys{Key::Name, Key::DateModified, Key::Type, Key::Size}));
  // Home's recent files come from anywhere in the home folder: each shows
  // its folder, beside its name as in the Trash.
  EXPECT_EQ(native_visible_details_columns(order, all, NativeLocationKind::Home, ""),
            (Keys{Key::Name, Key::Location, Key::DateModified, Key::Type, Key::Size}));
  // A search alone is not enough: the same query that adds Location in a folder adds nothing in
  // the Gallery.
  EXPECT_EQ(native_visible_details_columns(order, all, NativeLocationKind::Gallery, "report"),
            (Keys{Key::Name, Key::DateModified, Key::Type, Key::Size}));
  // Name moved last and Type hidden: Location still follows Name in the Trash.
  const NativeDetailsColumnOrder moved = order_of(Key::Size, Key::DateModified, Key::Type, Key::Name);
  EXPECT_EQ(native_visible_details_columns(moved, {true, false, true}, NativeLocationKind::Trash, ""),
            (Keys{Key::Size, Key::DateModified, Key::Name, Key::Location}));
}

// No column order is passed in, so moving columns cannot reorder the chooser. The argument hides
// the date and the size and leaves Type, hence the ticks on Name and Type. Name is ticked but
// disabled, as it cannot be hidden.
TEST(DetailsColumns, ChooserListsTheFourColumnsInTheirFixedOrderWithNameGreyed) {
  const auto items = native_details_column_menu_items({false, true, false});
  ASSERT_EQ(items.size(), 4u);
  const Key keys[] = {Key::Name, Key::DateModified, Key::Type, Key::Size};
  const bool ticked[] = {true, false, true, false};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(items[i].key, keys[i]);
    EXPECT_EQ(items[i].ticked, ticked[i]);
    EXPECT_EQ(items[i].enabled, i != 0);
  }
}

// Each cell starts where the one before it ended, and x is moved along to the right edge of the
// last. From x 10, Name at 420 wide ends at 430 and Type at 150 wide ends at 580; the top of 5
// plus the height of 24 gives the bottom of 29.
TEST(DetailsColumns, HeaderCellsTouchAndUnusableWidthsCountAsNothing) {
  NativeDetailsColumnWidths widths;
  float x = 10;
  auto cells = native_details_header_cell_rects_for_viewport({Key::Name, Key::Type}, widths, x, 5, 24);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0], (NativeDetailsHeaderCellRect{Key::Name, 10, 5, 430, 29}));
  EXPECT_EQ(cells[1], (NativeDetailsHeaderCellRect{Key::Type, 430, 5, 580, 29}));
  EXPECT_EQ(x, 580);
  // NaN and negative widths take no space instead of spoiling the sums. Type and Size therefore
  // add nothing, Name starts at 0, and x ends at 420. The total width must agree with the cells,
  // or the header and the columns would drift apart.
  widths.type = std::numeric_limits<float>::quiet_NaN();
  widths.size = -5;
  x = 0;
  cells = native_details_header_cell_rects_for_viewport({Key::Type, Key::Size, Key::Name}, widths, x, 0, 24);
  EXPECT_EQ(cells[2].left, 0);
  EXPECT_EQ(x, 420);
  EXPECT_EQ(native_details_columns_total_width({Key::Type, Key::Size, Key::Name}, widths), 420);
}

// The estimate is 7.5 for an ASCII character and 14 for one beyond ASCII, plus a fixed margin,
// rounded up to a whole number. The margin is 54 for a Name cell, 24 for the other cells tried
// here and 34 for a header, so "Size" needs 4 x 7.5 + 34 = 64.
TEST(DetailsColumns, FitWidthsCountCharactersNotBytes) {
  EXPECT_EQ(native_details_cell_fit_width(Key::Size, "abc"), 47);      // 22.5 + 24, up
  EXPECT_EQ(native_details_cell_fit_width(Key::Name, "한글"), 82);       // 28 + 54
  EXPECT_EQ(native_details_cell_fit_width(Key::Name, ""), 54);
  EXPECT_EQ(native_details_cell_fit_width(Key::Type, ""), 24);
  EXPECT_EQ(native_details_header_fit_width_for_label("Size"), 64);
  EXPECT_EQ(native_details_header_fit_width_for_label(""), 34);
  // 200 x 7.5 + 54 is above the 1200 limit of Name, so the fit width is not clamped at this stage.
  EXPECT_EQ(native_details_cell_fit_width(Key::Name, std::string(200, 'a')), 1554);
  // An invalid byte counts as one character of its own.
  EXPECT_EQ(native_details_estimated_text_width("a\xFF"), 21.5f);
  // Four bytes of UTF-8 are still one character.
  EXPECT_EQ(native_details_estimated_text_width("😀"), 14.0f);
}

// The direction is read out only when the column is the one sorted by; otherwise the label stops
// after "split button". The flag means descending.
TEST(DetailsColumns, SortHeaderAccessibilityLabelNamesTheSortOfItsColumn) {
  EXPECT_EQ(native_details_sort_header_accessibility_label("Size", Key::Size, false, NativeSortKey::Name),
            "Size, split button");
  EXPECT_EQ(native_details_sort_header_accessibility_label("Size", Key::Size, true, NativeSortKey::Size),
            "Size, split button, sorted descending");
  // Location sorts by name, so it reads sorted with Name.
  EXPECT_EQ(native_details_sort_header_accessibility_label("Location", Key::Location, false, NativeSortKey::Name),
            "Location, split button, sorted ascending");
}

// The flag picks the direction: false moves the column one place towards the start, true towards
// the end. The order given is changed in place.
TEST(DetailsColumns, MovesWorkOnTheFullOrderHiddenColumnsIncluded) {
  NativeDetailsColumnOrder order;
  EXPECT_TRUE(native_move_details_column(order, Key::Type, false));
  EXPECT_EQ(order, order_of(Key::Name, Key::Type, Key::DateModified, Key::Size));
  // With the date hidden, the visible columns are Name, Type, Size both before and after the first
  // move, because Type only changed places with the hidden column. A move can thus succeed without
  // any visible change.
  EXPECT_EQ(native_visible_details_columns_in_order(order, {false, true, true}), (Keys{Key::Name, Key::Type, Key::Size}));
  EXPECT_TRUE(native_move_details_column(order, Key::Type, false));
  EXPECT_EQ(order, order_of(Key::Type, Key::Name, Key::DateModified, Key::Size));
  // Type is already first and Size already last, so neither can go further, and Location has no
  // place in the order to move from.
  EXPECT_FALSE(native_move_details_column(order, Key::Type, false));
  EXPECT_FALSE(native_move_details_column(order, Key::Size, true));
  EXPECT_FALSE(native_move_details_column(order, Key::Location, true));
}

// The dragged column takes the position the target had, and the columns between them shift by one.
// Dragged towards the end it lands after the target: Name onto Size gives date, type, size, name.
// Dragged towards the start it lands before the target, as Size onto Name shows.
TEST(DetailsColumns, DragOntoAnotherColumnTakesItsPlace) {
  struct Case {
    Key dragged, target;
    bool moved;
    NativeDetailsColumnOrder after;
  };
  const Case cases[] = {
      {Key::Name, Key::Size, true, order_of(Key::DateModified, Key::Type, Key::Size, Key::Name)},
      {Key::Size, Key::Name, true, order_of(Key::Size, Key::Name, Key::DateModified, Key::Type)},
      {Key::Type, Key::DateModified, true, order_of(Key::Name, Key::Type, Key::DateModified, Key::Size)},
      {Key::Type, Key::Type, false, NativeDetailsColumnOrder{}},
      {Key::Location, Key::Name, false, NativeDetailsColumnOrder{}},
      {Key::Name, Key::Location, false, NativeDetailsColumnOrder{}},
  };
  for (const Case& c : cases) {
    // Each case starts from the default order. The refused drags expect that same default
    // afterwards, so a failed move must change nothing.
    NativeDetailsColumnOrder order;
    EXPECT_EQ(native_move_details_column_onto(order, c.dragged, c.target), c.moved);
    EXPECT_EQ(order, c.after) << static_cast<int>(c.dragged) << " onto " << static_cast<int>(c.target);
  }
}

}  // namespace
}  // namespace quillmere::native
