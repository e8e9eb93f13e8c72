/*
 * Checks how a list of file URLs and a drop effect becomes what Finder needs on the pasteboard:
 * types, URLs, plain text and an AppleScript command. Drag payloads, built straight from paths,
 * are checked at the end.
 */
#include <gtest/gtest.h>

#include "clipboard/finder_pasteboard_plan.h"
#include "clipboard/payload.h"

namespace quillmere {
namespace {

TEST(PasteboardPlan, TwoItemsGiveLinesAndBraces) {
  ClipboardPayload payload{ClipboardPayload::finder_paths({"/a b", "/c"}), DropEffect::Move};
  auto plan = FinderPasteboardPlan::from_payload(payload);
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->pasteboard_types[0], "public.file-url");
  EXPECT_EQ(plan->pasteboard_types[1], "public.utf8-plain-text");
  EXPECT_EQ(plan->file_urls, (std::vector<std::string>{"file:///a%20b", "file:///c"}));
  EXPECT_EQ(plan->plain_text, "file:///a%20b\nfile:///c");
  EXPECT_EQ(plan->applescript, "set the clipboard to {POSIX file \"/a b\", POSIX file \"/c\"}");
  EXPECT_EQ(plan->effect, DropEffect::Move);
  EXPECT_TRUE(plan->cut);
}

TEST(PasteboardPlan, ScriptEscapesBackslashesThenQuotes) {
  // The input is /x\"y. Backslashes must be doubled first; escaping the quote first would have its
  // new backslash doubled too, leaving the quote bare and ending the string early.
  EXPECT_EQ(finder_clipboard_applescript({"/x\\\"y"}), "set the clipboard to POSIX file \"/x\\\\\\\"y\"");
  EXPECT_EQ(finder_clipboard_applescript({}), "set the clipboard to {}");
}

TEST(PasteboardPlan, RefusesNonLocalUrls) {
  // "server" is a host, so the second URL is not local, and one such item refuses the whole
  // payload, good first item included.
  auto plan = FinderPasteboardPlan::from_payload({{"file:///ok", "file://server/share"}, DropEffect::Copy});
  ASSERT_FALSE(plan.has_value());
  EXPECT_EQ(plan.error().message(), "only local file URLs are supported");
  auto other = FinderPasteboardPlan::from_payload({{"https://x"}, DropEffect::Copy});
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error().message(), "clipboard item is not a file URL");
}

TEST(DragPayload, KeepsPathsUrlsAndEffect) {
  auto empty = DragDropPayload::from_paths(DropEffect::Move, {});
  EXPECT_TRUE(empty.paths.empty());
  EXPECT_TRUE(empty.urls.empty());
  EXPECT_EQ(empty.effect, DropEffect::Move);
  auto two = DragDropPayload::from_paths(DropEffect::Copy, {"/x/한", "/y"});
  // Non-ASCII characters are percent-encoded byte by byte in UTF-8, so 한 becomes ED 95 9C.
  EXPECT_EQ(two.urls, (std::vector<std::string>{"file:///x/%ED%95%9C", "file:///y"}));
  EXPECT_EQ(two.paths.size(), 2u);
}

}  // namespace
}  // namespace quillmere
