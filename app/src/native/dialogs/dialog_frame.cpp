/*
 * Holds the measures of each dialog kind and draws the shared parts of a dialog: window, body,
 * texts and buttons. A dialog calls native_begin_dialog_window, fills its body and button row, and
 * ends with native_end_dialog_window for the same kind, which undoes the pushed styles. Beginning
 * a dialog also records its window for the current frame; native_block_pointer_behind_dialogs and
 * native_dialogs_settling read that record, so they belong after the frame's dialogs. Texts and
 * buttons report themselves to the accessibility tree as they are drawn.
 */
#include "native/dialogs/dialog_frame.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "native/accessibility/accessibility_tree.h"
#include "native/dialogs/dialog_keyboard.h"

namespace quillmere::native {

namespace {

using D = NativeDialogKind;
using E = NativeDialogEscape;

// The record of a 454-point dialog: 410 points of content.
constexpr NativeDialogLayout standard(float max_height, float body_height, float glyph_width = 0) {
  NativeDialogLayout layout;
  layout.max_width = 454;
  layout.max_height = max_height;
  layout.min_content_width = 410;
  layout.content_width = 410;
  layout.body_height = body_height;
  layout.glyph_width = glyph_width;
  return layout;
}

// A record whose least content width equals its content width; the fields not set here keep their
// defaults.
constexpr NativeDialogLayout sized(float max_width, float max_height, float content_width, float body_height) {
  NativeDialogLayout layout;
  layout.max_width = max_width;
  layout.max_height = max_height;
  layout.min_content_width = content_width;
  layout.content_width = content_width;
  layout.body_height = body_height;
  return layout;
}

constexpr NativeDialogLayout progress_layout() {
  NativeDialogLayout layout = sized(445, 172, 404, 118);
  layout.progress_bar_height = 18;
  return layout;
}

constexpr NativeDialogLayout delete_layout() {
  NativeDialogLayout layout = sized(497, 139, 452, 44);
  layout.glyph_width = 34;
  return layout;
}

constexpr NativeDialogLayout paste_conflict_layout() {
  NativeDialogLayout layout = standard(317, 180);
  layout.option_height = 42;
  return layout;
}

// native_dialog_frame finds a row by position alone and does not compare the row's own kind, so
// the rows must stand in the order of the enumeration's values. A kind without a layout is sized
// by its content.
const std::array<NativeDialogFrame, native_dialog_kind_count> kFrames = {{
    {D::OperationProgress, progress_layout(), -120, E::None},
    {D::DeleteConfirmation, delete_layout(), 0, E::Cancels},
    {D::PasteConflict, paste_conflict_layout(), 0, E::Cancels},
    {D::Properties, sized(520, 430, 520, 360), 0, E::Closes},
    {D::FolderOptions, std::nullopt, 0, E::None},
    {D::OpenWith, standard(276, 160), 0, E::Closes, "status.open_with_cancelled"},
    {D::Share, standard(276, 160), 0, E::Closes, "status.share_cancelled"},
    {D::LegacyContextMenu, std::nullopt, 0, E::Closes, "status.more_options_cancelled"},
    {D::MapNetworkDrive, standard(248, 160), 0, E::Closes, "status.map_network_drive_cancelled"},
    {D::DisconnectNetworkDrive, standard(276, 160), 0, E::Closes, "status.disconnect_network_drive_cancelled"},
    {D::NetworkCredential, standard(248, 160), -20, E::None},
    {D::NetworkError, standard(168, 120, 30), -40, E::None},
    {D::FileOperationError, standard(168, 120, 30), -30, E::None},
    {D::ShortcutError, standard(168, 120, 30), -30, E::None},
    {D::About, std::nullopt, -20, E::None, {}, true},
}};

// The window follows its content's size every frame, within the constraints set before Begin, and
// its place is never written to the toolkit's settings.
constexpr ImGuiWindowFlags kDialogFlags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                          ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_AlwaysAutoResize;

// Vertical only; the horizontal spacing stays the style's.
constexpr float kBodyItemSpacing = 6;
constexpr float kAreaMargin = 16;     // kept free around a dialog that fills the main window's height
constexpr float kButtonPadding = 12;  // on each side of a label wider than the minimum

// Per dialog kind whether native_begin_dialog_window pushed the menu frame.
std::array<int, native_dialog_kind_count> g_pushed_style_colors{};
std::array<int, native_dialog_kind_count> g_pushed_style_vars{};

// The toolkit takes a window's identity from "###" onward, so the title shown before it can be
// shortened or changed without making a new window.
constexpr const char* kDialogWindowMark = "###quillmere-dialog-";
// Two hash marks, not three: native_is_dialog_window_name must not take the blocker for a dialog.
constexpr const char* kPointerBlockerName = "##quillmere-dialog-pointer-blocker";

// The dialogs' windows drawn in the frame counted, for the blocker and the
// settling test; dialogs are drawn on the interface thread only.
struct DrawnDialogs {
  // No frame has this number, so the first use always starts a fresh record.
  int frame = -1;
  // In the order drawn, which need not be the order on the screen. The toolkit owns the windows;
  // the pointers are used only in the frame that stored them.
  std::vector<ImGuiWindow*> modal;
  ImGuiWindow* progress = nullptr;
  bool settling = false;
};
DrawnDialogs g_drawn;

// Whoever asks first in a new frame clears the last frame's record. All access goes through here,
// as g_drawn read directly could still hold old windows.
DrawnDialogs& drawn_this_frame() {
  const int frame = ImGui::GetFrameCount();
  if (g_drawn.frame != frame) g_drawn = DrawnDialogs{frame, {}, nullptr, false};
  return g_drawn;
}

// The content's size as the toolkit works it out for an automatically
// sized window at the next frame's start.
ImVec2 next_ideal_content_size(const ImGuiWindow& window) {
  const ImVec2 start = window.DC.CursorStartPos;
  const float x = std::max(window.DC.CursorMaxPos.x, window.DC.IdealMaxPos.x) - start.x;
  const float y = std::max(window.DC.CursorMaxPos.y, window.DC.IdealMaxPos.y) - start.y;
  // Cut to whole points as the toolkit does: 183.7 becomes 183. Keeping the fraction would make a
  // steady window look as if it changed every frame.
  return ImVec2(static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y)));
}

}  // namespace

const NativeDialogFrame& native_dialog_frame(NativeDialogKind kind) {
  // A value past the table gets its last row instead of reading beyond the end.
  return kFrames[std::min<std::size_t>(static_cast<std::size_t>(kind), kFrames.size() - 1)];
}

std::span<const NativeDialogFrame> native_dialog_frames() { return kFrames; }

// The progress window alone leaves the main window usable: it brings up no pointer blocker and is
// not watched for settling.
bool native_dialog_is_modal(NativeDialogKind kind) { return kind != NativeDialogKind::OperationProgress; }

NativeDialogLayout native_dialog_layout(NativeDialogKind kind) {
  // A kind without a layout gets the default measures here, while native_begin_dialog_window looks
  // at the optional itself and sets no such limits for it.
  return native_dialog_frame(kind).layout.value_or(NativeDialogLayout{});
}

// With the table's values, 172 points without the details and 172 + 118 = 290 with them.
float native_operation_progress_max_height(bool details_shown) {
  const NativeDialogLayout layout = native_dialog_layout(NativeDialogKind::OperationProgress);
  return layout.max_height + (details_shown ? layout.body_height : 0);
}

float native_dialog_section_half_gap(const NativeDialogLayout& layout) {
  // Rounded to steps of 1/32 point: a gap of 5.1 halves to 2.55, times 32 is 81.6, rounded 82,
  // which gives 2.5625.
  return std::round(layout.section_gap / 2 * 32) / 32;
}

std::string native_dialog_caption_text(std::string_view title) {
  // The title bar draws the current (body) font; "##" would cut the caption
  // short in the toolkit, so a caption holding it keeps it visible.
  std::string caption(title);
  // The search goes on inside the inserted three bytes, so the second mark is tested again with
  // its neighbour: "###" receives two separators, not one.
  for (std::size_t at = caption.find("##"); at != std::string::npos; at = caption.find("##", at + 3)) {
    caption.insert(at + 1, "\xE2\x80\x8B");  // a zero-width space between the two
  }
  return caption;
}

// Shortens a caption to `width` by the caller's measure. With every character and the ellipsis 10
// wide, "abcdefg" in 50 becomes "abcd…". When not even one character fits beside it, the ellipsis
// stands alone, even if that is wider than `width`.
std::string native_dialog_title_fitted(std::string_view caption, float width,
                                       const std::function<float(std::string_view)>& measure) {
  if (measure(caption) <= width) return std::string(caption);
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  // The longest run of whole characters that leaves room for the ellipsis.
  std::size_t keep = 0;
  for (std::size_t at = 0; at < caption.size();) {
    // Steps over the UTF-8 continuation bytes (binary 10xxxxxx), so a character is kept whole or
    // dropped whole.
    std::size_t next = at + 1;
    while (next < caption.size() && (static_cast<unsigned char>(caption[next]) & 0xC0) == 0x80) ++next;
    std::string candidate(caption.substr(0, next));
    candidate += kEllipsis;
    if (measure(candidate) > width) break;
    keep = next;
    at = next;
  }
  // No space before the ellipsis: "Properties of my…", not "Properties of …".
  while (keep > 0 && caption[keep - 1] == ' ') --keep;
  return std::string(caption.substr(0, keep)) + std::string(kEllipsis);
}

// Position, size limits and styles are set first because they act on the next Begin.
// native_end_dialog_window must follow even when this returns false: the toolkit wants an End for
// each Begin, and the pushed styles still wait to be popped.
bool native_begin_dialog_window(NativeDialogKind kind, std::string_view caption,
                                const NativeDialogWindowPlacement& placement, bool* close_requested) {
  const NativeDialogFrame& frame = native_dialog_frame(kind);
  const std::size_t index = static_cast<std::size_t>(kind);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 area_min = placement.area_min.value_or(viewport->Pos);
  const ImVec2 area_size = placement.area_size.value_or(viewport->Size);
  ImGuiWindowFlags flags = kDialogFlags;

  if (placement.top_left) {
    ImGui::SetNextWindowPos(*placement.top_left, ImGuiCond_Always);
    flags |= ImGuiWindowFlags_NoTitleBar;
  } else {
    // The pivot of one half puts the window's centre, not its corner, on the point. In an 800 by
    // 600 area at the origin an offset of -120 centres the dialog at (400, 180).
    ImGui::SetNextWindowPos(ImVec2(area_min.x + area_size.x / 2, area_min.y + area_size.y / 2 + frame.offset_y),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  const ImGuiStyle& style = ImGui::GetStyle();
  if (frame.layout) {
    const NativeDialogLayout& layout = *frame.layout;
    // The table's heights fit the texts of a smaller system font: a dialog
    // whose texts need more grows up to the main window's area, so that its
    // buttons are never scrolled out of sight; the widths hold, and the
    // texts wrap in them.
    const float table_height = placement.max_height.value_or(layout.max_height);
    // The table's height is the least this limit can be: an area 900 high allows 868 where the
    // table says 276, while one 200 high leaves the 276.
    const float max_height = std::max(table_height, area_size.y - kAreaMargin * 2);
    // Content plus padding, capped below by the largest width so that the lower limit cannot
    // exceed the upper one: 410 with padding of 12 on each side gives 434, under 454.
    const float first_width = layout.content_width + style.WindowPadding.x * 2;
    ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(first_width, layout.max_width), 0),
                                        ImVec2(layout.max_width, max_height));
  } else if (kind == NativeDialogKind::LegacyContextMenu) {
    const float width =
        placement.content_width.value_or(native_legacy_context_menu_width) + style.WindowPadding.x * 2;
    // Equal limits fix the width; the height is free to follow the number of rows.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, FLT_MAX));
  }

  // The compatibility menu wears the frame of a pop-up menu.
  g_pushed_style_colors[index] = 0;
  g_pushed_style_vars[index] = 0;
  if (kind == NativeDialogKind::LegacyContextMenu) {
    ImGui::PushStyleColor(ImGuiCol_WindowBg, style.Colors[ImGuiCol_PopupBg]);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, style.PopupRounding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, style.PopupBorderSize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, style.WindowPadding);
    // These counts must match the pushes above, since the end function pops exactly as many. For
    // the other kinds they stay 0.
    g_pushed_style_colors[index] = 1;
    g_pushed_style_vars[index] = 3;
  }

  // The identity (after "###") holds the whole caption; the title bar shows
  // what fits the window's width as last drawn (its first frame is never shown).
  std::string identity = kDialogWindowMark;
  // Kind and caption together: the same dialog with another caption is a new window with its own
  // measured size.
  identity += std::to_string(index);
  identity += '-';
  identity += caption;
  std::string title = native_dialog_caption_text(caption);
  if (!placement.top_left) {
    // The identity alone finds the window, as the text before "###" does not count. On the first
    // frame there is none yet and the caption goes in whole.
    if (const ImGuiWindow* last = ImGui::FindWindowByName(identity.c_str()); last != nullptr && last->Size.x > 0) {
      // For example 454 wide with frame padding 4 leaves 446; a close button with a 16-point font
      // and inner spacing 4 takes 20 more, leaving 426.
      const float room = last->Size.x - style.FramePadding.x * 2 -
                         (frame.close_button ? ImGui::GetFontSize() + style.ItemInnerSpacing.x : 0);
      title = native_dialog_title_fitted(title, room, [](std::string_view text) {
        return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
      });
    }
  }
  title += identity;
  bool open = true;
  // The toolkit's own Tab moves between text fields: the dialog's keyboard
  // (dialog_keyboard.h) moves the focus instead.
  flags |= ImGuiWindowFlags_NoNavInputs;
  const bool shown = ImGui::Begin(title.c_str(), frame.close_button ? &open : nullptr, flags);
  // Written on every call, so the caller's flag is also reset; without a close button `open` stays
  // true and no closing is reported.
  if (close_requested != nullptr) *close_requested = !open;
  // The dialog's own node holds the nodes of its controls.
  if (NativeAccessibilityTree& tree = native_accessibility_tree(); shown && tree.active()) {
    // Keyed by the window's id, under which native_describe_dialog_text later looks for it to add
    // the messages.
    NativeAccessibilityNode& node = tree.node(ImGui::GetCurrentWindow()->ID);
    node.role =
        kind == NativeDialogKind::LegacyContextMenu ? NativeAccessibilityRole::Menu : NativeAccessibilityRole::Dialog;
    node.label = native_dialog_caption_text(caption);
  }
  DrawnDialogs& drawn = drawn_this_frame();
  if (native_dialog_is_modal(kind)) {
    drawn.modal.push_back(ImGui::GetCurrentWindow());
  } else {
    drawn.progress = ImGui::GetCurrentWindow();
  }
  return shown;
}

// Must run while the dialog is still the current window, before End, because it compares the
// content just drawn with the size the window was laid out for.
void native_end_dialog_window(NativeDialogKind kind) {
  const std::size_t index = static_cast<std::size_t>(kind);
  const ImGuiWindow& window = *ImGui::GetCurrentWindow();
  // A first frame is not shown anyway; the progress window changes with
  // every report and is left to settle by itself.
  const bool measured = !window.Hidden && window.ContentSizeExplicit.x == 0 && window.ContentSizeExplicit.y == 0;
  if (native_dialog_is_modal(kind) && measured) {
    const ImVec2 next = next_ideal_content_size(window);
    // If the content grew from 160 to 184 points, this frame still has the old size and counts as
    // settling; the next is laid out for 184, and the two agree again.
    if (next.x != window.ContentSizeIdeal.x || next.y != window.ContentSizeIdeal.y) drawn_this_frame().settling = true;
  }
  ImGui::End();
  // Popped after End, as they were pushed before Begin; clearing the counts keeps a later end of
  // this kind from popping twice.
  ImGui::PopStyleVar(g_pushed_style_vars[index]);
  ImGui::PopStyleColor(g_pushed_style_colors[index]);
  g_pushed_style_vars[index] = 0;
  g_pushed_style_colors[index] = 0;
}

bool native_is_dialog_window_name(const char* name) {
  return name != nullptr && std::strstr(name, kDialogWindowMark) != nullptr;
}

// Lays an unseen window over the whole main window, just under the modal dialogs, so that hovering
// and clicks meet it before anything behind. Call it once the frame's dialogs are drawn; with no
// modal dialog it does nothing.
void native_block_pointer_behind_dialogs() {
  DrawnDialogs& drawn = drawn_this_frame();
  if (drawn.modal.empty()) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  // It has no background but does take the pointer, which is its purpose. A click on it must not
  // raise it, or it would cover the dialogs.
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                      ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                                      ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::Begin(kPointerBlockerName, nullptr, kFlags);
  ImGuiWindow* blocker = ImGui::GetCurrentWindow();
  ImGui::End();
  // Right behind the lowest modal dialog: the dialogs keep their order
  // (and their own tooltips and lists lie over them as before).
  ImGuiWindow* lowest = drawn.modal.front();
  for (ImGuiWindow* window : drawn.modal) {
    // Tests the display order, since the order of drawing does not tell which dialog lies at the
    // bottom.
    if (ImGui::IsWindowAbove(lowest, window)) lowest = window;
  }
  if (blocker != lowest) ImGui::BringWindowToDisplayBehind(blocker, lowest);
  // An operation's progress window lying above the blocker would stay clickable during a modal
  // dialog, so it goes behind.
  if (drawn.progress != nullptr && ImGui::IsWindowAbove(drawn.progress, blocker)) {
    ImGui::BringWindowToDisplayBehind(drawn.progress, blocker);
  }
}

// Meaningful only after the dialogs have ended; asked earlier in a frame it finds a fresh record
// and says false.
bool native_dialogs_settling() { return drawn_this_frame().settling; }

// Pushes one style variable, so native_end_dialog_body must come before the window's end.
void native_begin_dialog_body(const NativeDialogLayout& layout) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, kBodyItemSpacing));
  // The body's minimum width.
  ImGui::Dummy(ImVec2(layout.min_content_width, 0));
}

void native_end_dialog_body() { ImGui::PopStyleVar(); }

// The toolkit's item spacing comes on top of the two halves.
void native_dialog_section_break(const NativeDialogLayout& layout) {
  const float half = native_dialog_section_half_gap(layout);
  ImGui::Dummy(ImVec2(0, half));
  ImGui::Separator();
  ImGui::Dummy(ImVec2(0, half));
}

// Gives the text its own node and, for a message, also adds it to the dialog's hint, so that it is
// read with the dialog itself.
void native_describe_dialog_text(std::string_view text, bool message) {
  NativeAccessibilityTree& tree = native_accessibility_tree();
  if (native_static_text_accessibility(tree, text) == nullptr || !message) return;
  // The dialog's node is its outermost window's.
  const ImGuiWindow* window = ImGui::GetCurrentWindow()->RootWindow;
  if (window == nullptr || tree.find(window->ID) == nullptr) return;
  std::optional<std::string>& description = tree.node(window->ID).hint;
  // Messages join line by line, "A" and then "B" giving "A" over "B". A text already contained in
  // the hint is not added again, which lets a caller describe the same text twice.
  if (!description || description->empty()) {
    description = std::string(text);
  } else if (description->find(text) == std::string::npos) {
    *description += "\n";
    *description += text;
  }
}

void native_describe_dialog_fact(std::string_view label, std::string_view value) {
  native_fact_accessibility(native_accessibility_tree(), label, value);
}

void native_dialog_text(std::string_view text) {
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  native_describe_dialog_text(text);
}

void native_dialog_wrapped_text(const std::string& text, float width, bool message) {
  // The wrap position counts from the window's left edge, not from the cursor: at 12 with a width
  // of 360 the text wraps at 372.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  native_describe_dialog_text(text, message);
}

// The atlas's second font is the strong one, so the fonts must be loaded in that order. With fewer
// than two the result is null and the text is drawn in the current font.
ImFont* native_dialog_strong_font() {
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  return atlas != nullptr && atlas->Fonts.Size > 1 ? atlas->Fonts[1] : nullptr;
}

// A `wrap_width` of zero or less draws without wrapping. Either way the text is described as a
// message and so reaches the dialog's hint.
void native_dialog_strong_text(const std::string& text, float wrap_width) {
  ImFont* strong = native_dialog_strong_font();
  if (strong != nullptr) ImGui::PushFont(strong);
  if (wrap_width > 0) {
    native_dialog_wrapped_text(text, wrap_width);
  } else {
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
  }
  if (strong != nullptr) ImGui::PopFont();
  native_describe_dialog_text(text, true);
}

// Removes the request it finds, so one bridge click presses one control once; a second call for
// the same id finds only a further request.
bool native_take_accessibility_click(ImGuiID id) {
  auto& requests = native_accessibility_tree().frame_requests();
  const auto found = std::find_if(requests.begin(), requests.end(), [id](const NativeAccessibilityRequest& request) {
    return request.target == id && request.action == NativeAccessibilityAction::Click;
  });
  if (found == requests.end()) return false;
  requests.erase(found);
  return true;
}

void native_describe_dialog_button(ImGuiID id, const std::string& label, bool enabled, std::optional<bool> selected) {
  NativeAccessibilityNode& node = native_accessibility_tree().node(id);
  node.role = NativeAccessibilityRole::Button;
  node.label = label;
  node.enabled = enabled;
  node.selected = selected.value_or(false);
  node.actions = {NativeAccessibilityAction::Click};
}

float native_dialog_button_width(const NativeDialogLayout& layout, std::string_view label) {
  // Text after "##" is not measured, as it is not shown. A label 90 wide asks for 90 + 24 = 114,
  // which counts only when the layout's button width is less.
  const ImVec2 text = ImGui::CalcTextSize(label.data(), label.data() + label.size(), true);
  return std::max(layout.button_width, text.x + kButtonPadding * 2);
}

bool native_add_functional_dialog_button(const NativeDialogLayout& layout, const std::string& label, bool enabled,
                                         bool may_be_default) {
  const ImVec2 size(native_dialog_button_width(layout, label), layout.button_height);
  // The label is the button's identity, as the caller compares labels.
  const ImGuiID id = ImGui::GetID(label.c_str());
  if (!enabled) ImGui::BeginDisabled();
  bool clicked = ImGui::Button(label.c_str(), size);
  if (!enabled) ImGui::EndDisabled();
  // A button that is never the default is pressed by the keyboard only
  // where the focus is, as a body button is.
  const NativeDialogControlRole role =
      may_be_default ? NativeDialogControlRole::AnswerButton : NativeDialogControlRole::Button;
  // Registered and described even when disabled; the result is held back only in the return.
  const bool keyed = native_dialog_control(id, role, enabled).pressed;
  native_describe_dialog_button(id, label, enabled);
  const bool requested = native_take_accessibility_click(id);
  return enabled && (clicked || requested || keyed);
}

// Sets the buttons against the right edge of the content and returns the label of the one pressed,
// so the labels in a row must differ.
std::optional<std::string> native_functional_dialog_button_row(const NativeDialogLayout& layout,
                                                               std::span<const NativeDialogButton> buttons) {
  std::optional<std::string> answer;
  // Leaving here also keeps size() - 1 below from wrapping round on an empty row.
  if (buttons.empty()) return answer;
  float total = 0;
  for (const NativeDialogButton& button : buttons) total += native_dialog_button_width(layout, button.label);
  total += layout.button_gap * static_cast<float>(buttons.size() - 1);

  const float row_top = ImGui::GetCursorPosY();
  const float left = ImGui::GetCursorPosX();
  // Two buttons of 80 with a gap of 8 take 168 of 410 points and start 242 to the right. A row
  // wider than the content starts at the left edge instead.
  const float start = left + std::max(0.0f, layout.content_width - total);
  const float button_top = row_top + std::max(0.0f, (layout.button_row_height - layout.button_height) / 2);
  // Keeps a row button apart from a body button with the same label.
  ImGui::PushID("dialog-button-row");
  float x = start;
  for (const NativeDialogButton& button : buttons) {
    ImGui::SetCursorPos(ImVec2(x, button_top));
    // The button comes before the test of `answer`, so the rest are still drawn after a press; the
    // first one pressed wins.
    if (native_add_functional_dialog_button(layout, button.label, button.enabled, button.may_be_default) && !answer) {
      answer = button.label;
    }
    x += native_dialog_button_width(layout, button.label) + layout.button_gap;
  }
  ImGui::PopID();
  // The row is as tall as the metrics say, whatever the buttons took.
  ImGui::SetCursorPos(ImVec2(left, row_top));
  // Moving the cursor alone claims no space; this item makes the automatic sizing count the row,
  // including any width beyond the content.
  ImGui::Dummy(ImVec2(std::max(layout.content_width, total), layout.button_row_height));
  return answer;
}

}  // namespace quillmere::native
