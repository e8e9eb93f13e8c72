#pragma once
// The About dialog's body: the name, the version, the web site, the note on
// function keys and the update line with its buttons. The window computes
// the values before drawing and acts on the clicks after.

#include <optional>
#include <string>

namespace quillmere::native {

struct NativeAboutDialogValues {
  std::optional<std::string> update_status_line;
  bool check_enabled = true;
  bool install_offered = false;
  // Set when this build can install no update: Install Now is shown
  // disabled, with this text as its hover text.
  std::optional<std::string> install_unavailable_reason;
  std::string website;  // the address the link shows and opens
};

struct NativeAboutDialogAnswer {
  bool check_clicked = false;
  bool install_clicked = false;
  bool close_clicked = false;
  bool website_clicked = false;
};

inline constexpr float native_about_dialog_max_width = 360;

NativeAboutDialogAnswer show_about_dialog(const NativeAboutDialogValues& values);

}  // namespace quillmere::native
