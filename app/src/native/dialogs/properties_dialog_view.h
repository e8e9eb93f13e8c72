#pragma once
// The body of the Properties dialog, drawn inside the dialog frame's window
// every frame from a copy of the summary: the tab strip, the item's name,
// the drive usage block on General, the tab's table and the OK row. The body
// only reports what was clicked; the frame acts on it after the window.

#include <imgui.h>

#include <optional>

#include "native/dialogs/properties_summary.h"

namespace quillmere::native {

// The dialog's state in the window: open while a summary is present.
// What the window showed in a frame: its size and its tab.
struct NativePropertiesDialogDrawn {
  ImVec2 size{};
  NativePropertiesTab tab = NativePropertiesTab::General;
};

struct NativePropertiesDialogState {
  std::optional<NativePropertiesSummary> summary{};
  NativePropertiesTab tab = NativePropertiesTab::General;
  std::optional<NativePropertiesDialogDrawn> drawn{};  // in the last frame
};

struct NativePropertiesDialogAnswer {
  std::optional<std::string> clicked_tab_label{};  // a recognised tab's label
  bool ok = false;
};

inline constexpr float native_properties_content_width = 520;

// Opening (again) replaces the summary and starts on General.
void native_open_properties_dialog(NativePropertiesDialogState& state, NativePropertiesSummary summary);

// After the window: a clicked tab whose label is one of the summary's becomes
// the current tab; OK drops the summary, closing the dialog.
void native_apply_properties_dialog_answer(NativePropertiesDialogState& state,
                                           const NativePropertiesDialogAnswer& answer);

// Records what the window showed in this frame (none: not drawn); whether it
// is still settling, so that the window is drawn again: its first frame, a
// frame with another tab than the last (the window takes that tab's size in
// the next one) or another size (it is centred again in the next one).
bool native_properties_dialog_settling(NativePropertiesDialogState& state,
                                       std::optional<NativePropertiesDialogDrawn> drawn);

// The body. `strong_font` draws the name (the current font when null).
NativePropertiesDialogAnswer show_properties_dialog(const NativePropertiesSummary& summary,
                                                    NativePropertiesTab current_tab, ImFont* strong_font = nullptr);

}  // namespace quillmere::native
