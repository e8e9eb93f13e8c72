// Names are drawn in their display form: right-to-left runs in visual order
// (their letters joined by the shaper, not here), brackets mirrored, the tags of subdivision flags
// left out; every other text is drawn as it is, without a copy.
#include "shell/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::shell {
namespace {

TEST(DisplayText, RightToLeftNamesAreLaidOutForDrawing) {
  struct Case {
    const char* logical;
    const char* drawn;
  };
  const Case cases[] = {
      // Hebrew, its paragraph right to left: the extension's Latin run stays
      // in reading order, to the left.
      {"\u05E9\u05DC\u05D5\u05DD.pdf", "pdf.\u05DD\u05D5\u05DC\u05E9"},
      // Arabic: "تقرير" reversed, its letters as they are (the shaper joins them).
      {"\u062A\u0642\u0631\u064A\u0631.pdf", "pdf.\u0631\u064A\u0631\u0642\u062A"},
      // A left-to-right name keeps its order around a Hebrew word; the number
      // after the word goes with it (to its left), its digits in order.
      {"Notes \u05E9\u05DC\u05D5\u05DD 2024.txt", "Notes 2024 \u05DD\u05D5\u05DC\u05E9.txt"},
      // Brackets of a right-to-left run are mirrored.
      {"(\u05E9\u05DC\u05D5\u05DD)", "(\u05DD\u05D5\u05DC\u05E9)"},
      // The tag letters of the flag of England are not drawn.
      {"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F.png", "\U0001F3F4.png"},
      // Each line of a text of several (a tooltip, a message) is laid out on its own, in its place.
      {"\u05E9\u05DC\u05D5\u05DD.pdf\nType: \u05D0\u05D1\n\u05D2\u05D3 12",
       "pdf.\u05DD\u05D5\u05DC\u05E9\nType: \u05D1\u05D0\n12 \u05D3\u05D2"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(needs_display_form(c.logical)) << c.logical;
    EXPECT_EQ(display_form(c.logical), c.drawn) << c.logical;
  }
}

TEST(DisplayText, OtherTextIsDrawnAsItIs) {
  for (const std::string text : {"report.pdf", "\u00C9t\u00E9 \u0410\u0411\u0412.txt", "\u5199\u771F.jpg",
                                 "\u0531\u0580\u0574\u0565\u0576.txt", "\U0001F389 party.txt", "bad \xD7", "\xEF"}) {
    EXPECT_FALSE(needs_display_form(text)) << text;
    EXPECT_EQ(display_form(text).data(), text.data()) << text;
  }
}

TEST(DisplayText, AFormIsKeptAndBrokenBytesAreDrawnAsReplacements) {
  const std::string name = "\u05D0\xFF\u05D1";
  const std::string_view first = display_form(name);
  EXPECT_EQ(first, "\u05D1\uFFFD\u05D0");
  EXPECT_EQ(display_form(std::string(name)).data(), first.data()) << "the kept form, not made again";
}

}  // namespace
}  // namespace quillmere::shell
