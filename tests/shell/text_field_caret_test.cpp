// A text field edits what a reader sees as one character as one: the caret
// steps over a letter with its mark, a flag, a joined emoji, a skin tone and
// an Indic conjunct whole, Backspace and Delete remove them whole, a click
// never lands inside one; and the field draws its text shaped, with the
// caret where the shaped glyphs put it.
#include "shell/text_field_caret.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/font_fallback.h"
#include "shell/glyph_demand.h"
#include "shell/shaped_text.h"
#include "shell/window_fonts.h"

namespace quillmere::shell {
namespace {

// The unshifted values double as indices into io.KeysDown, through the KeyMap set in SetUp.
// ShiftLeft and ShiftRight are mapped to nothing: press() turns them into Left or Right with
// KeyShift held.
enum class Key { Home, End, Left, Right, ShiftLeft, ShiftRight, Backspace, Delete };

// Three emoji of 4 bytes each and two joiners of 3: 18 bytes that the caret must cross in one
// step.
constexpr const char* kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";

// The keys are pressed right after type(), so each case starts with Home or End to fix where the
// caret begins.
struct KeyCase {
  std::string text;
  std::vector<Key> keys;
  std::size_t caret;  // in bytes
  std::string after;  // the field's text after the keys
};

class TextFieldCaretTest : public ::testing::Test {
 protected:
  // A skip returns before the context is made, which is why TearDown checks for null.
  void SetUp() override {
    for (const char* path : {"/usr/share/fonts/opentype/inter/Inter-Regular.otf",
                             "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"}) {
      if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
    }
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60;
    // The toolkit looks up its named keys through this map, so press() can set KeysDown by the
    // enum's own values.
    io.KeyMap[ImGuiKey_Home] = static_cast<int>(Key::Home);
    io.KeyMap[ImGuiKey_End] = static_cast<int>(Key::End);
    io.KeyMap[ImGuiKey_LeftArrow] = static_cast<int>(Key::Left);
    io.KeyMap[ImGuiKey_RightArrow] = static_cast<int>(Key::Right);
    io.KeyMap[ImGuiKey_Backspace] = static_cast<int>(Key::Backspace);
    io.KeyMap[ImGuiKey_Delete] = static_cast<int>(Key::Delete);
    install_text_field_hooks();
    // Glyph demand and shaped texts live outside the toolkit's context, so what an earlier test
    // left there has to be cleared before the fonts are loaded.
    reset_glyph_demand();
    forget_shaped_texts();
    ASSERT_TRUE(load_interface_fonts(*io.Fonts, 15, CjkFace::Japanese, "Home"));
  }
  void TearDown() override {
    if (context_ != nullptr) ImGui::DestroyContext(context_);
  }

  void frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(700, 200));
    ImGui::Begin("field", nullptr, ImGuiWindowFlags_NoDecoration);
    // Asked for before the field is submitted, as the request goes to the next widget, and only
    // once for each type().
    if (focus_) ImGui::SetKeyboardFocusHere();
    focus_ = false;
    ImGui::SetNextItemWidth(600);
    ImGui::InputText("##field", buffer_, sizeof(buffer_));
    // The item rectangle is that of the last widget, so it is read before anything else is
    // submitted; click_at() and caret_x() rely on it.
    field_min_ = ImGui::GetItemRectMin();
    field_max_ = ImGui::GetItemRectMax();
    ImGui::End();
    ImGui::Render();
  }

  // Frames until every face the text needs is found and every glyph built.
  void settle() {
    // The atlas is rebuilt only between frames, never between NewFrame and Render. At least three
    // frames are drawn before the early exit; after eight rounds the loop gives up without
    // failing.
    for (int round = 0; round < 8; ++round) {
      frame();
      if (!interface_glyphs_missing() && !fallback_lookups_pending() && round > 1) break;
      wait_for_fallback_lookups();
      rebuild_interface_fonts_if_needed(*ImGui::GetIO().Fonts);
    }
  }

  // Focuses the empty field and types `text` into it.
  void type(const std::string& text) {
    buffer_[0] = '\0';
    // An active field edits its own copy of the text, so emptying the buffer counts only once the
    // field is inactive and reads it afresh.
    ImGui::ClearActiveID();
    focus_ = true;
    // The focus request takes effect a frame late, and characters queued while no field is active
    // are lost when the frame ends.
    frame();
    frame();
    ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
    frame();
    settle();
  }

  // One frame with the key down and one with it up, so that pressing the same key twice counts as
  // two presses and not as one held key.
  void press(Key key) {
    ImGuiIO& io = ImGui::GetIO();
    const bool shift = key == Key::ShiftLeft || key == Key::ShiftRight;
    const Key pressed = key == Key::ShiftLeft ? Key::Left : key == Key::ShiftRight ? Key::Right : key;
    io.KeyShift = shift;
    io.KeysDown[static_cast<int>(pressed)] = true;
    frame();
    io.KeysDown[static_cast<int>(pressed)] = false;
    frame();
    io.KeyShift = false;
  }

  void click_at(float x) {
    ImGuiIO& io = ImGui::GetIO();
    io.MouseDoubleClickTime = -1;  // each click on its own, not a double-click's word
    io.MousePos = ImVec2(x, (field_min_.y + field_max_.y) / 2);
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
  }

  // The toolkit's internal state, which it keeps for one text field at a time.
  static const ImGuiInputTextState& state() { return GImGui->InputTextState; }

  // The toolkit's cursor counts characters, so the UTF-8 length of those before it is taken: after
  // "a" and a flag the cursor is 3 and the result 1 + 4 + 4 = 9.
  static std::size_t caret_byte() {
    const ImGuiInputTextState& field = state();
    return static_cast<std::size_t>(ImTextCountUtf8BytesFromStr(field.TextW.Data, field.TextW.Data + field.Stb.cursor));
  }

  // Where the caret is drawn, from the start of the field's text.
  float caret_x() const { return GImGui->PlatformImePos.x + 1 - (field_min_.x + ImGui::GetStyle().FramePadding.x); }

  // Decoded to code points so that the stops are in the same unit as the toolkit's cursor and can
  // be compared with it directly.
  static std::vector<int> stops_of(const std::string& text) {
    std::u32string wide;
    for (const char* at = text.c_str(); *at != '\0';) {
      unsigned int c = 0;
      at += ImTextCharFromUtf8(&c, at, nullptr);
      wide.push_back(c);
    }
    return caret_stops(wide);
  }

  ImGuiContext* context_ = nullptr;
  char buffer_[256] = {};
  bool focus_ = false;
  ImVec2 field_min_;
  ImVec2 field_max_;
};

TEST_F(TextFieldCaretTest, KeysMoveAndDeleteWholeClusters) {
  using enum Key;
  const std::string acute = "cafe\u0301";
  const std::string flag = "a\U0001F1EF\U0001F1F5b";
  const std::string family = std::string(kFamily) + "x";
  const std::string skin = "\U0001F44D\U0001F3FDx";
  // Six characters of 3 bytes, with caret stops at 0, 3, 6 and 18: the last four characters are
  // one step here, even where a face draws the half form as a glyph apart.
  const std::string namaste = "\u0928\u092E\u0938\u094D\u0924\u0947";
  const std::string kssa = "\u0915\u094D\u0937a";
  // Offsets follow from the UTF-8 lengths: in "cafe" with its acute, "caf" is 3 bytes and the last
  // cluster 1 + 2, so Left from the end goes from 6 to 3. With a selection, Backspace and Delete
  // remove just what is selected.
  const KeyCase cases[] = {
      {acute, {End, Left}, 3, acute},
      {acute, {End, Backspace}, 3, "caf"},
      {acute + "!", {Home, Right, Right, Right, Right}, 6, acute + "!"},
      {acute, {Home, Right, Right, Right, Delete}, 3, "caf"},
      {flag, {Home, Right, Right}, 9, flag},
      {flag, {Home, Right, Delete}, 1, "ab"},
      {flag, {End, Left, Backspace}, 1, "ab"},
      {family, {End, Left, Left}, 0, family},
      {family, {Home, Delete}, 0, "x"},
      {skin, {Home, Right}, 8, skin},
      {skin, {End, Backspace, Backspace}, 0, ""},
      {namaste, {End, Left}, 6, namaste},
      {namaste, {Home, Right, Right, Right}, 18, namaste},
      {namaste, {End, Backspace}, 6, "\u0928\u092E"},
      {kssa, {Home, Right}, 9, kssa},
      // Right to left, drawn as written: its stops are clusters all the same.
      {"\u05E9\u05B8\u05C1\u05DC", {Home, Right}, 6, "\u05E9\u05B8\u05C1\u05DC"},
      {"xe\u0301y", {End, ShiftLeft, ShiftLeft}, 1, "xe\u0301y"},
      {"xe\u0301y", {End, ShiftLeft, ShiftLeft, Backspace}, 1, "x"},
      {"xe\u0301y", {Home, ShiftRight, ShiftRight, Delete}, 0, "y"},
  };
  for (const KeyCase& c : cases) {
    type(c.text);
    // Stops the whole test if the text did not arrive intact, since the offsets below would then
    // mean nothing.
    ASSERT_STREQ(buffer_, c.text.c_str()) << "typed";
    for (Key key : c.keys) press(key);
    EXPECT_EQ(caret_byte(), c.caret) << c.text << " after " << c.keys.size() << " keys";
    EXPECT_EQ(std::string(buffer_), c.after) << c.text << " after " << c.keys.size() << " keys";
  }
}

TEST_F(TextFieldCaretTest, AClickAnywhereLandsBetweenClusters) {
  const std::string text =
      "a\U0001F1EF\U0001F1F5e\u0301\U0001F469\u200D\U0001F4BB\u0928\u092E\u0938\u094D\u0924\u0947b";
  type(text);
  // In characters, not bytes. With clusters divided as in the key cases these are 0, 1, 3, 5, 8,
  // 9, 10, 14 and 15.
  const std::vector<int> stops = stops_of(text);
  const float start = field_min_.x + ImGui::GetStyle().FramePadding.x;
  const float width = ImGui::CalcTextSize(text.c_str()).x;
  std::vector<int> landed;
  // Starts left of the text and ends past it so that the first and last stops are reached too.
  for (float x = start - 2; x < start + width + 4; x += 1) {
    click_at(x);
    const int caret = state().Stb.cursor;
    ASSERT_TRUE(std::find(stops.begin(), stops.end(), caret) != stops.end())
        << "a click at " << x - start << " put the caret at " << caret;
    // Only changes are recorded, so a caret that jumped back during the sweep would add an entry
    // and fail the comparison below.
    if (landed.empty() || landed.back() != caret) landed.push_back(caret);
  }
  EXPECT_EQ(landed, stops) << "every stop is reached, left to right";
}

TEST_F(TextFieldCaretTest, TheFieldDrawsItsTextShapedAndItsCaretAtTheShapedPositions) {
  const std::string text = "a\U0001F1EF\U0001F1F5e\u0301b";
  type(text);
  press(Key::End);
  EXPECT_FLOAT_EQ(caret_x(), ImGui::CalcTextSize(text.c_str()).x);
  press(Key::Home);
  press(Key::Right);
  press(Key::Right);
  // The caret after two steps stands at the width of the shaped prefix, the flag counted as one
  // glyph.
  EXPECT_FLOAT_EQ(caret_x(), ImGui::CalcTextSize("a\U0001F1EF\U0001F1F5").x);
  EXPECT_LT(caret_x(), ImGui::CalcTextSize("a\U0001F1EF\U0001F1F5e\u0301").x);

  // The flag is one glyph in the field as in a label: the glyphs drawn
  // match, fewer than the text's characters.
  const auto glyphs_drawn = [](const ImDrawList& list, int first) {
    // Solid shapes such as the field's background take their colour from the white pixel, so
    // vertices with other texture coordinates belong to glyphs, four to each.
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    int glyph_vertices = 0;
    for (int at = first; at < list.VtxBuffer.Size; ++at) {
      if (list.VtxBuffer[at].uv.x != white.x || list.VtxBuffer[at].uv.y != white.y) ++glyph_vertices;
    }
    return glyph_vertices / 4;
  };
  // The field is drawn inactive here, from buffer_, as a label would be.
  ImGui::ClearActiveID();
  ImGui::NewFrame();
  ImGui::Begin("field", nullptr, ImGuiWindowFlags_NoDecoration);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  int first = list.VtxBuffer.Size;
  ImGui::TextUnformatted(text.c_str());
  const int label_glyphs = glyphs_drawn(list, first);
  // Label and field share one draw list, so the start is taken again to count the field's glyphs
  // alone.
  first = list.VtxBuffer.Size;
  ImGui::InputText("##field", buffer_, sizeof(buffer_));
  const int field_glyphs = glyphs_drawn(list, first);
  ImGui::End();
  ImGui::Render();
  EXPECT_EQ(field_glyphs, label_glyphs);
  // Equality alone would also hold if neither were shaped: the text has six characters, and only
  // shaping brings them to four glyphs.
  EXPECT_EQ(field_glyphs, 4) << "a, the flag, e with its acute, b";
}

}  // namespace
}  // namespace quillmere::shell
