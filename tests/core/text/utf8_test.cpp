#include <gtest/gtest.h>

#include <cerrno>

#include "io_error.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

TEST(LossyUtf8, ReplacesEachMaximalInvalidSequence) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"\xe9", fffd},
      {"a\xe2\x82", "a" + fffd},                 // truncated three-byte sequence: one replacement
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // a valid four-byte character
      {"\xc0\xaf", fffd + fffd},                 // overlong forms are two invalid bytes
      {"\xed\xa0\x80", fffd + fffd + fffd},      // surrogates are invalid
      {"\xff\xfe", fffd + fffd},
      // Past a run of eight ASCII bytes and more, and within its last word.
      {"report-22268.txt", "report-22268.txt"},
      {"report-2\xe9", "report-2" + fffd},
      {"report-22268.tx\xe9", "report-22268.tx" + fffd},
      {"0123456789abcde\xe2\x82", "0123456789abcde" + fffd},
      {"01234567\xc3\xa9", "01234567\xc3\xa9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lossy_utf8(c.bytes), c.expected);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.expected);
  }
}

TEST(UnicodeText, LowerCaseTrimAndAsciiRules) {
  EXPECT_EQ(unicode_lower("ÀÉÎ ΣΑΣ"), "àéî σας");
  EXPECT_EQ(unicode_lower("ABC"), "abc");
  EXPECT_EQ(ascii_lower("ÀB"), "Àb");
  EXPECT_TRUE(equals_ignoring_ascii_case("Report.TXT", "report.txt"));
  EXPECT_FALSE(equals_ignoring_ascii_case("É", "é"));
  EXPECT_EQ(trim_unicode_whitespace("\u3000 a b\t\n"), "a b");
  EXPECT_EQ(trim_unicode_whitespace("   "), "");
}

// A name that is not UTF-8 is edited as its lossy form: what the edit left
// alone keeps its own bytes, what was typed is as typed.
TEST(Utf8, AnEditOfALossyFormKeepsTheBytesItLeftAlone) {
  const struct {
    const char* original;
    const char* edited;
    const char* restored;
  } cases[] = {
      {"bad_\xFF\xFE_name.txt", "bad_\uFFFD\uFFFD_name.txt", "bad_\xFF\xFE_name.txt"},
      {"bad_\xFF\xFE_name.txt", "bad_\uFFFD\uFFFD_name 2.txt", "bad_\xFF\xFE_name 2.txt"},
      {"bad_\xFF\xFE_name.txt", "good_\uFFFD\uFFFD_name.txt", "good_\xFF\xFE_name.txt"},
      {"\xE9t\xE9", "\uFFFDt\uFFFD.old", "\xE9t\xE9.old"},
      {"\xE9t\xE9", "x\uFFFDt\uFFFD", "x\xE9t\xE9"},
      {"a\xC3", "a\uFFFD", "a\xC3"},  // a sequence cut short at the end
      {"\xE9t\xE9", "new", "new"},
      {"\xE9t\xE9", "", ""},
      {"\xE9", "\uFFFD\uFFFD", "\xE9\uFFFD"},  // a U+FFFD typed stays one
      {"caf\u00E9", "caf\u00E9s", "caf\u00E9s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(restore_lossy_utf8_bytes(c.original, c.edited), c.restored) << c.edited;
  }
}

TEST(IoError, KindsAndDisplayText) {
  const auto own = IoError::make(ErrorKind::InvalidInput, "paste destination is not a folder");
  EXPECT_EQ(own.display_text(), "paste destination is not a folder");
  EXPECT_FALSE(own.is_os_error());
  const auto os = IoError::from_errno(ENOENT);
  EXPECT_EQ(os.kind(), ErrorKind::NotFound);
  EXPECT_EQ(os.raw_os_error(), ENOENT);
  // The number stays with the error; the person reading it sees the words.
  EXPECT_EQ(os.display_text(), "No such file or directory");
  const auto worded = os.reworded("“notes” can't be found.");
  EXPECT_TRUE(worded.is_reworded());
  EXPECT_EQ(worded.display_text(), "“notes” can't be found.");
  EXPECT_EQ(worded.kind(), ErrorKind::NotFound);
  EXPECT_EQ(worded.raw_os_error(), ENOENT);
  EXPECT_EQ(IoError::from_errno(EEXIST).kind(), ErrorKind::AlreadyExists);
  EXPECT_EQ(IoError::from_errno(EACCES).kind(), ErrorKind::PermissionDenied);
  EXPECT_EQ(IoError::from_errno(ENOSPC).kind(), ErrorKind::Other);
  EXPECT_EQ(IoError::from_errno(ETIMEDOUT).kind(), ErrorKind::TimedOut);
}

}  // namespace
}  // namespace quillmere
