/*
 * Checks the text lookup from the bottom up: a table's lines become ordered key and text pairs,
 * the pairs become a map, a lookup picks a text by language and key, and arguments fill its
 * braces. The parser and the filler get inline input, while the lookups read the built-in tables,
 * so rewording a text quoted here breaks a test.
 */
#include "native/localization/localization.h"

#include <gtest/gtest.h>

#include <vector>

#include "native/localization/language_table.h"

namespace quillmere::native {
namespace {

TEST(NativeParseLanguageResource, LinesCommentsDuplicatesAndRawTexts) {
  const std::string_view table =
      "# comment\r\n"
      "\n"
      "  a.key = first = text  \r\n"
      "no equals sign here\n"
      "   # indented comment\n"
      "b.key=\\\\server\\share {brace \"quote\"\n"
      "a.key=second\n"
      "=empty key";
  const auto lines = native_language_resource_lines(table);
  // The comments, the blank line and the line without "=" give no entry; the repeated a.key and
  // the empty key both do.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].first, "a.key");
  EXPECT_EQ(lines[0].second, "first = text");

  const auto map = native_parse_language_resource(table);
  EXPECT_EQ(map.at("a.key"), "second");
  EXPECT_EQ(map.at("b.key"), "\\\\server\\share {brace \"quote\"");
  // Four lines make three keys, a.key, b.key and the empty one, because the later a.key replaces
  // the earlier.
  EXPECT_EQ(map.size(), 3u);
}

TEST(NativeTextForLanguage, FallsBackToEnglishThenTheKey) {
  EXPECT_EQ(native_text_for_language(NativeLanguage::English, "app.name"), "Quillmere");
  EXPECT_EQ(native_text_for_language(NativeLanguage::English, "no.such.key"), "no.such.key");
  EXPECT_EQ(native_text_for_language(NativeLanguage::Korean, "no.such.key"), "no.such.key");
  // Lookups are exact: another letter case is another key.
  EXPECT_EQ(native_text_for_language(NativeLanguage::English, "APP.NAME"), "APP.NAME");
}

TEST(NativeFormatText, NamedPlaceholdersInArgumentOrder) {
  const struct {
    std::vector<NativeTextArgument> arguments;
    const char* expected;
  } cases[] = {
      {{{"count", "3"}, {"noun", "items"}, {"action", "copied"}}, "3 items copied."},
      {{{"count", "3"}}, "3 {noun} {action}."},
      {{{"count", "{noun}"}, {"noun", "items"}}, "items items {action}."},
      {{{"count", "3"}, {"noun", "{count}"}}, "3 {count} {action}."},
      {{{"Count", "3"}, {"unused", "x"}}, "{count} {noun} {action}."},
      {{}, "{count} {noun} {action}."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_format_text_for_language(NativeLanguage::English, "status.item_action", c.arguments), c.expected);
  }
}

TEST(NativeFillPlaceholders, RepeatedAndUnclosedPlaceholders) {
  const std::vector<NativeTextArgument> arguments = {{"name", "a}b"}};
  EXPECT_EQ(native_fill_placeholders("{name}/{name} {name", arguments), "a}b/a}b {name");
  // Only the inner {name} is replaced; the outer braces stay as text around "a}b".
  EXPECT_EQ(native_fill_placeholders("{{name}}", arguments), "{a}b}");
}

TEST(NativeText, UsesTheProcessLanguage) {
  // Both sides use the process language, so the test holds under any locale.
  EXPECT_EQ(native_text("app.name"), std::string(native_text_for_language(native_system_language(), "app.name")));
  EXPECT_EQ(native_format_text("dialog.about.version", {{"version", "1.2.32"}}),
            native_format_text_for_language(native_system_language(), "dialog.about.version",
                                            std::vector<NativeTextArgument>{{"version", "1.2.32"}}));
}

}  // namespace
}  // namespace quillmere::native
