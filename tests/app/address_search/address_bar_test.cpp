// The address bar's rules: breadcrumb segments and their collapse, the typed
// address, the first line of a paste, and the drop-down list's rows.

#include "native/address_search/address_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "core/support/temp_folder.h"
#include "native/address_search/address_bar_list.h"
#include "native/context_menu/copy_as_path.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Item = NativeBreadcrumbAddressItem;
using Section = NativeAddressBarListSection;

// The Folder kind yields one segment per path component, the root included, where the page kinds
// tested further down yield a single one.
std::vector<BreadcrumbSegment> segments_of(const fs::path& path) {
  return native_current_breadcrumb_segments(NativeLocationKind::Folder, path);
}

// Labels of the items, an ellipsis as "…N".
std::vector<std::string> labels(const std::vector<Item>& items) {
  std::vector<std::string> out;
  for (const Item& item : items) {
    // An ellipsis is labelled from hidden_count, so comparing labels checks both where the
    // collapse sits and how many folders it hides.
    out.push_back(item.kind == Item::Kind::Ellipsis ? "\u2026" + std::to_string(item.hidden_count)
                                                    : item.segment.label);
  }
  return out;
}

TEST(AddressBar, SegmentsCollapseOnlyWhenTheyDoNotFit) {
  const auto five = segments_of("/Users/me/Documents/Projects");
  // "/" counts as a segment of its own, so index 3 is Documents. Each segment carries the whole
  // path down to its folder, not just its own name. The assertion stops the test before five[3]
  // could read out of range.
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five[3].path, fs::path("/Users/me/Documents"));
  // 28 + 55 + 34 + 83 + 76 + 4 × 10.
  EXPECT_EQ(native_breadcrumb_items_estimated_width(native_breadcrumb_address_items(five)), 316);

  using Labels = std::vector<std::string>;
  // One offered width and the labels expected at it, from left to right.
  struct Case {
    std::vector<BreadcrumbSegment> segments;
    float width;
    Labels shown;
  };
  // The rows sit on both sides of each threshold: an exact fit stays whole, and half a unit less
  // collapses. Hiding Users alone would need 28 + 36 + 34 + 83 + 76 + 4 × 10 = 297 and so fit in
  // 315.5, yet two folders are hidden: the first collapsed form keeps the root and the last two
  // folders, the next the root and the last one. A lone root has nothing to hide and gets no
  // ellipsis even at width 0.
  const Case cases[] = {
      {five, 316, {"/", "Users", "me", "Documents", "Projects"}},
      {five, 315.5f, {"/", "\u20262", "Documents", "Projects"}},
      {five, 253, {"/", "\u20262", "Documents", "Projects"}},  // 28 + 36 + 83 + 76 + 3 × 10
      {five, 252, {"/", "\u20263", "Projects"}},
      {five, 160, {"/", "\u20263", "Projects"}},  // 28 + 36 + 76 + 2 × 10
      // Narrower still, the current folder alone after an ellipsis, which
      // the bar shortens to fit.
      {five, 159, {"\u20264", "Projects"}},
      {five, 0, {"\u20264", "Projects"}},
      {five, std::numeric_limits<float>::infinity(), {"/", "Users", "me", "Documents", "Projects"}},
      {segments_of("/Users/me"), 137, {"/", "Users", "me"}},  // 28 + 55 + 34 + 2 × 10
      {segments_of("/Users/me"), 136, {"/", "\u20261", "me"}},
      {segments_of("/a/b/c"), 0, {"\u20263", "c"}},
      {segments_of("relative/x"), 0, {"\u20261", "x"}},
      {segments_of("/"), 0, {"/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(labels(native_breadcrumb_address_items(c.segments, c.width)), c.shown);
  }
  // Widths come from scalar values, not bytes: "é" is one character.
  EXPECT_EQ(native_breadcrumb_segment_estimated_width("caf\u00e9"), 48);
  // The expected widths follow 20 plus 7 per character with a floor of 28: "Users" is 20 + 5 × 7 =
  // 55, while "/" would be 27 and the empty label 20, so both come out as 28.
  EXPECT_EQ(native_breadcrumb_segment_estimated_width(""), 28);
  // One hidden folder takes the singular; the count is part of the spoken label.
  EXPECT_EQ(native_breadcrumb_overflow_accessibility_label(1), "1 hidden folder");
  EXPECT_EQ(native_breadcrumb_overflow_accessibility_label(3), "3 hidden folders");
}

TEST(AddressBar, VirtualPagesShowOneSegmentCarryingTheCurrentFolder) {
  for (const auto kind : {NativeLocationKind::Home, NativeLocationKind::Gallery, NativeLocationKind::ThisPc,
                          NativeLocationKind::Network, NativeLocationKind::Trash}) {
    // The path given is the folder the window last showed. The page must keep it in its segment
    // although its label names the page.
    const auto segments = native_current_breadcrumb_segments(kind, "/home/me/Projects");
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments.front().path, fs::path("/home/me/Projects"));
    // The label has to agree with the bar's own text for the same location, so both are asked for
    // rather than spelling out localized names here.
    EXPECT_EQ(segments.front().label, native_address_bar_location_text(kind, "/home/me/Projects"));
  }
  // Decomposed Hangul is shown composed; invalid UTF-8 replaced.
  const auto segments = segments_of(std::string("/\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB/caf\xE9"));
  // The root, the Hangul folder and the caf folder. The input holds three separate jamo and a lone
  // 0xE9 byte, which is not valid UTF-8.
  ASSERT_EQ(segments.size(), 3u);
  // Three jamo of three bytes each become one three-byte syllable.
  EXPECT_EQ(segments[1].label, "\xED\x95\x9C");
  EXPECT_EQ(segments[2].label, "caf\xEF\xBF\xBD");
  EXPECT_EQ(native_address_bar_location_text(NativeLocationKind::Folder, "/a/b"), "/a/b");
}

TEST(AddressBar, ATypedAddressMustNameAnExistingFolder) {
  testing::TempFolder temp;
  const fs::path folder = temp.folder("Projects");
  const fs::path file = temp.file("notes.txt", "x");
  // This link leads to a real folder, so it is accepted, and the result is the link's own path
  // rather than its target.
  fs::create_directory_symlink(folder, temp / "link-to-folder");
  // The link itself exists but its target does not, which must count as a missing address.
  fs::create_symlink(temp / "gone", temp / "dangling");
  const std::string blanks = " \t\u3000\u00a0";  // Unicode white space, not only ASCII

  // A row without a folder expects a failure with the given error; a row with one leaves the error
  // empty.
  struct Case {
    std::string typed;
    std::optional<fs::path> folder;
    std::string error;
  };
  const std::string missing = "address path does not exist";
  const std::string not_folder = "address path is not a folder";
  // Blanks are trimmed at both ends before the lookup, so a blank address is the same as an empty
  // one. The name of 100'000 characters is beyond what ordinary file systems accept: the lookup
  // itself fails, and that too must be reported as a missing path.
  const Case cases[] = {
      {blanks + folder.string() + blanks, folder, ""},
      {folder.string() + "/", fs::path(folder.string() + "/"), ""},  // the trailing separator stays
      {(temp / "link-to-folder").string(), temp / "link-to-folder", ""},
      {"", std::nullopt, missing},
      {blanks, std::nullopt, missing},
      {"~", std::nullopt, missing},  // no expansion
      {"$HOME", std::nullopt, missing},
      {(temp / "gone").string(), std::nullopt, missing},
      {(temp / "dangling").string(), std::nullopt, missing},
      {file.string(), std::nullopt, not_folder},
      {"/" + std::string(100'000, 'a'), std::nullopt, missing},
      {std::string("/tmp/\xFF\xFE"), std::nullopt, missing},
  };
  for (const Case& c : cases) {
    // Cut to 80 bytes so that the row with the very long name does not flood the failure output.
    SCOPED_TRACE(c.typed.substr(0, 80));
    const auto result = native_address_submission_folder(c.typed);
    if (c.folder) {
      ASSERT_TRUE(result.has_value()) << result.error().message();
      EXPECT_EQ(*result, *c.folder);
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), c.error);
      // The kind goes with the message: a missing path is NotFound, while a path that exists but
      // is no folder is InvalidInput.
      EXPECT_EQ(result.error().kind(), c.error == missing ? ErrorKind::NotFound : ErrorKind::InvalidInput);
    }
  }
}

TEST(AddressBar, APasteKeepsItsFirstLineAndCopyAsPathQuotes) {
  EXPECT_EQ(native_address_paste_text("/one\n/two"), "/one");
  EXPECT_EQ(native_address_paste_text("/one\r\n/two"), "/one");
  // The first line is taken even when it is empty; the paste does not skip ahead to the first line
  // with text.
  EXPECT_EQ(native_address_paste_text("\n/two"), "");
  EXPECT_EQ(native_address_paste_text("/caf\xE9"), "/caf\xEF\xBF\xBD");

  EXPECT_EQ(native_copy_as_path_text(std::vector<fs::path>{"/a/x"}), "\"/a/x\"");
  // Paths are joined by CR LF with none after the last, and a quote inside a name gets a backslash
  // so that it does not end the quoted path.
  EXPECT_EQ(native_copy_as_path_text(std::vector<fs::path>{"/a/x", "/b/say \"hi\""}),
            "\"/a/x\"\r\n\"/b/say \\\"hi\\\"\"");
  EXPECT_EQ(native_copy_as_path_text(std::vector<fs::path>{fs::path(std::string("/caf\xE9"))}), "\"/caf\xEF\xBF\xBD\"");
  // An empty selection is an error, not an empty text that would overwrite the clipboard.
  EXPECT_EQ(native_copy_as_path_text(std::vector<fs::path>{}).error().message(),
            "no selected file for copy as path command");
}

TEST(AddressBarList, EachExistingFolderOnceUnderTheFirstSectionThatOffersIt) {
  testing::TempFolder temp;
  const fs::path current = temp.folder("current");
  const fs::path older = temp.folder("older");
  const fs::path newer = temp.folder("newer");
  const fs::path ahead = temp.folder("ahead");
  const fs::path pinned = temp.folder("pinned");
  const fs::path favourite = temp.folder("favourite");
  const fs::path file = temp.file("file.txt");
  fs::create_directory_symlink(older, temp / "link");

  NativeAddressBarListSources sources;
  sources.current_folder = current;
  // The back list runs from oldest to newest, so its rows appear in reverse: newer, then older.
  // The vanished folder is dropped, and the current folder with a trailing separator is recognised
  // as the current one and not listed again.
  sources.back = {older, temp / "vanished", newer, fs::path(current.string() + "/")};
  // A file is not a folder, so only ahead remains. It follows the back entries within the same
  // History section.
  sources.forward = {file, ahead};
  sources.favorites = {favourite, pinned};
  // pinned is already under Favorites and newer under History, so neither returns here. The link
  // stays although it leads to older, since repeats are judged by path and not by target.
  sources.quick_access_pins = {pinned, newer, temp / "link", "/"};

  const std::vector<NativeAddressBarListItem> expected = {
      {"current", current, Section::Current},
      {"newer", newer, Section::History},
      {"older", older, Section::History},
      {"ahead", ahead, Section::History},
      {"favourite", favourite, Section::Favorites},
      {"pinned", pinned, Section::Favorites},
      {"link", temp / "link", Section::QuickAccess},
      {"/", "/", Section::QuickAccess},
  };
  // Whole rows are compared, so label, path, section and order all count.
  EXPECT_EQ(native_address_bar_list_items(sources), expected);

  NativeAddressBarListItem documents{"Documents", "/home/me/Documents", Section::Favorites};
  EXPECT_EQ(native_address_bar_list_row_accessibility_label(documents),
            "Documents, " + native_text("common.favorites"));
}

TEST(AddressBarList, TheSelectionWrapsAndCountsPastTheEndAsTheLastRow) {
  struct Case {
    std::size_t selection;
    std::size_t count;
    bool down;
    std::optional<std::size_t> moved;
  };
  // A selection past the end first counts as the last row: 7 of 3 is taken as 2, so down wraps to
  // 0 and up gives 1. An empty list has no row to move to and gives no value.
  const Case cases[] = {
      {4, 5, true, 0}, {0, 5, false, 4}, {2, 5, true, 3}, {2, 5, false, 1},
      {7, 3, true, 0}, {7, 3, false, 1}, {0, 1, true, 0}, {0, 0, true, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native_moved_address_bar_list_selection(c.selection, c.count, c.down), c.moved)
        << c.selection << " of " << c.count << (c.down ? " down" : " up");
  }
}

}  // namespace
}  // namespace quillmere::native
