/*
 * Checks the text made for copying paths: each path in double quotes on its own line, or an error
 * when there are no paths.
 */
#include "native/context_menu/copy_as_path.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

using Paths = std::vector<std::filesystem::path>;

// The line break stands between paths, not after the last one. A quote inside a path gets a
// backslash, so it cannot be read as the closing one.
TEST(CopyAsPath, QuotedLinesJoinedByCrLf) {
  struct Case {
    Paths paths;
    std::string text;
  } cases[] = {
      {{"/a/x"}, "\"/a/x\""},
      {{"/a/x", "/b/x"}, "\"/a/x\"\r\n\"/b/x\""},
      {{"/say \"hi\".txt"}, "\"/say \\\"hi\\\".txt\""},
      {{"/caf\xE9"}, "\"/caf\xEF\xBF\xBD\""},              // invalid UTF-8 replaced
      {{"/b", "/a", "/b"}, "\"/b\"\r\n\"/a\"\r\n\"/b\""},  // the order given, repeats kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<std::string> text = native_copy_as_path_text(c.paths);
    // Fatal, because *text needs a value.
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.text);
  }
  const Result<std::string> none = native_copy_as_path_text(Paths{});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(none.error().message(), "no selected file for copy as path command");
}

}  // namespace
}  // namespace quillmere::native
