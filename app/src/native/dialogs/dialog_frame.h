#pragma once
// The one frame of every modal dialog of the window: a toolkit window inside
// the main window that cannot be collapsed, resized or moved, anchored by its
// centre to the centre of the main window (moved up by the dialog's offset),
// with the dialog's metrics for the body and a row of equally sized buttons
// at the bottom whose clicked label tells the caller what the user chose.
//
// The table of the fifteen dialogs, in the order the window draws and
// finishes them each frame, holds each dialog's metrics, offset and what
// Escape does with it.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillmere::native {

// In drawing order: a dialog opened by an earlier one's answer is drawn in
// the same frame when it comes later here, else from the next frame on.
enum class NativeDialogKind : std::uint8_t {
  OperationProgress = 0,
  DeleteConfirmation = 1,
  PasteConflict = 2,
  Properties = 3,
  FolderOptions = 4,  // captioned "View Options"
  OpenWith = 5,
  Share = 6,
  LegacyContextMenu = 7,  // the compatibility context menu and the compression formats
  MapNetworkDrive = 8,    // Connect to Server
  DisconnectNetworkDrive = 9,
  NetworkCredential = 10,
  NetworkError = 11,
  FileOperationError = 12,
  ShortcutError = 13,
  About = 14,
};
inline constexpr std::size_t native_dialog_kind_count = 15;

// The thirteen measures of a dialog, in points.
struct NativeDialogLayout {
  float max_width = 0;
  float max_height = 0;
  float min_content_width = 0;
  float content_width = 0;  // text blocks, full-width buttons, the button row; the window's first width
  float body_height = 0;    // the dialog's list; the progress window's extra height with details
  float section_gap = 8;    // a section break: half of it, a separator, half of it
  float button_width = 80;  // minimum size of a row button
  float button_height = 28;
  float button_gap = 8;
  float button_row_height = 28;
  float glyph_width = 0;    // the icon box beside a message
  float option_height = 0;  // a full-width choice button (paste conflict)
  float progress_bar_height = 0;

  bool operator==(const NativeDialogLayout&) const = default;
};

// What Escape (without modifiers) does while the dialog is open. Every
// dialog with an Escape action also keeps the keyboard: no other shortcut
// runs while it is open.
enum class NativeDialogEscape : std::uint8_t { None = 0, Cancels = 1, Closes = 2 };

struct NativeDialogFrame {
  NativeDialogKind kind;
  // None: the window takes the size of its content (View Options, About, the
  // compatibility menu, which is 224 points wide).
  std::optional<NativeDialogLayout> layout;
  float offset_y = 0;  // from the centre of the main window; negative is up
  NativeDialogEscape escape = NativeDialogEscape::None;
  // The status line Escape leaves when it closes the dialog (the ones that
  // cancel set theirs in their cancel step; Properties closes silently).
  std::string_view escape_status_key{};
  bool close_button = false;  // About only
};

// The row of the table for a dialog; the whole table in drawing order.
const NativeDialogFrame& native_dialog_frame(NativeDialogKind kind);
std::span<const NativeDialogFrame> native_dialog_frames();

// Whether the dialog is modal: while it is open nothing behind it takes a
// key or a click. Every dialog is but the progress window, beside which the
// window goes on working.
bool native_dialog_is_modal(NativeDialogKind kind);

// The metrics of a dialog; the default record for those without any.
NativeDialogLayout native_dialog_layout(NativeDialogKind kind);

// The progress window's largest height: taller by the list height while its
// details are shown.
float native_operation_progress_max_height(bool details_shown);

// Half the section gap, to the nearest 1/32 point.
float native_dialog_section_half_gap(const NativeDialogLayout& layout);

// The width of the compatibility context menu's window and rows.
inline constexpr float native_legacy_context_menu_width = 224;

// -- Drawing (inside a toolkit frame)

// The caption as the window shows it: in the body text style, not the larger
// heading style (the toolkit's title bar already draws the body font).
std::string native_dialog_caption_text(std::string_view title);

// A caption that fits `width` points as `measure` measures text: whole, or
// cut after a whole character and ended with "…" ("Properties of a very
// long na…"); just "…" when not even one character fits with it.
std::string native_dialog_title_fitted(std::string_view caption, float width,
                                       const std::function<float(std::string_view)>& measure);

struct NativeDialogWindowPlacement {
  // The main window's drawing area, whose centre anchors the dialog; the
  // main viewport's when none is given.
  std::optional<ImVec2> area_min{};
  std::optional<ImVec2> area_size{};
  // The compatibility menu at the pointer: its top-left corner, no title bar.
  std::optional<ImVec2> top_left{};
  // Overrides the table's largest height (the progress window with details).
  // A body that needs more grows up to the area's height less a margin.
  std::optional<float> max_height{};
  // The compatibility menu's width inside its padding (the rows', at least
  // native_legacy_context_menu_width).
  std::optional<float> content_width{};
};

// Begins the dialog's window; the body is drawn between this and
// native_end_dialog_window (always called, as for ImGui::Begin). Gives
// whether the body is to be drawn. The window's identity follows from the
// caption and the dialog kind. `close_requested` is set when the title bar's
// close button (About only) is pressed.
bool native_begin_dialog_window(NativeDialogKind kind, std::string_view caption,
                                const NativeDialogWindowPlacement& placement = {}, bool* close_requested = nullptr);
void native_end_dialog_window(NativeDialogKind kind);

// Whether a toolkit window of that name is one of the dialogs' windows.
bool native_is_dialog_window_name(const char* name);

// Called once a frame after every dialog was drawn: while a modal dialog
// was drawn, an invisible window over the whole main window lies right
// behind the modal dialogs (and before the progress window), so that no
// click, hover or wheel reaches what is behind them.
void native_block_pointer_behind_dialogs();

// Whether a modal dialog's content changed its size in this frame: an
// automatically sized window takes the new size only in the next frame, so
// this frame would show it cut off (its buttons out of sight). The window
// is best drawn again before it is shown.
bool native_dialogs_settling();

// The body's opening: its minimum width and 6 points between items; closed
// by native_end_dialog_body.
void native_begin_dialog_body(const NativeDialogLayout& layout);
void native_end_dialog_body();

// Half the section gap, a separator, half the gap again.
void native_dialog_section_break(const NativeDialogLayout& layout);

// What a screen reader reads of a dialog's text: a label in the dialog's
// node; a message is also the dialog's description. A fact (a label and its
// value) is two labels, the value described by its label. Nothing while
// assistive technology is off.
void native_describe_dialog_text(std::string_view text, bool message = false);
void native_describe_dialog_fact(std::string_view label, std::string_view value);

// A line of plain text, drawn and described.
void native_dialog_text(std::string_view text);
// Text wrapped at the content width (or a given width); a message is the
// dialog's description as well.
void native_dialog_wrapped_text(const std::string& text, float width, bool message = false);
// Strong text: the bold font when the atlas has one. It is the dialog's
// message (its description).
void native_dialog_strong_text(const std::string& text, float wrap_width = 0);
// The atlas's bold font (its second one), or none.
ImFont* native_dialog_strong_font();

struct NativeDialogButton {
  std::string label;
  bool enabled = true;
  // Whether Enter on a control that is no button may press it, as the row's
  // first such button: not a button for a choice the dialog has not made
  // (Share's Email while an app is chosen).
  bool may_be_default = true;
};

// One button of the metrics' minimum size (wider for a longer label); true
// when clicked with the primary button or through the accessibility bridge.
// A disabled button never reports a click.
// `may_be_default` as in NativeDialogButton.
bool native_add_functional_dialog_button(const NativeDialogLayout& layout, const std::string& label, bool enabled,
                                         bool may_be_default = true);

// The bottom row: the buttons read left to right in the order given, the last
// at the right edge of the content width. The clicked button's label, or none.
std::optional<std::string> native_functional_dialog_button_row(const NativeDialogLayout& layout,
                                                               std::span<const NativeDialogButton> buttons);

// The width the row's buttons take, right-aligned within the content width.
float native_dialog_button_width(const NativeDialogLayout& layout, std::string_view label);

// An accessibility click addressed to the widget, taken out of the frame's
// requests; and the description of a button for the bridge.
bool native_take_accessibility_click(ImGuiID id);
void native_describe_dialog_button(ImGuiID id, const std::string& label, bool enabled,
                                   std::optional<bool> selected = std::nullopt);

}  // namespace quillmere::native
