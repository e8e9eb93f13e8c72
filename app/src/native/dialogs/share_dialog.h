#pragma once
// Share: the items to send, the two ways of sending them (e-mail, or one
// item opened with an application), and the e-mail request itself, which
// hands the items to the desktop's mail program as attachments.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io_error.h"
#include "native/dialogs/open_with.h"

namespace quillmere::native {

struct NativeShareRequest {
  std::vector<std::filesystem::path> paths;
  // InvalidInput "no selected file for share command"; NotFound "shared
  // item does not exist: <path>" for the first item that cannot be read.
  static Result<NativeShareRequest> for_paths(const std::vector<std::filesystem::path>& paths);
};

enum class NativeShareOptionKind : std::uint8_t { Email = 0, App = 1 };

struct NativeShareOption {
  NativeShareOptionKind kind = NativeShareOptionKind::Email;
  std::string label;
  bool enabled = false;
};

struct NativeShareDialog {
  std::vector<std::filesystem::path> paths;
  std::vector<NativeShareOption> options;  // e-mail, then app
  NativeShareOptionKind selected_option = NativeShareOptionKind::Email;
  std::vector<NativeOpenWithApplication> applications;
  std::optional<std::filesystem::path> selected_application;
  std::optional<std::string> error_text;
  std::string title;

  bool app_option_enabled() const { return options.size() > 1 && options[1].enabled; }
};

Result<NativeShareDialog> native_share_dialog_for_paths(const std::vector<std::filesystem::path>& paths,
                                                        std::vector<NativeOpenWithApplication> applications);

// The mail program's command line: "xdg-email", then "--attach" and the
// absolute path of each item (so that no path reads as an option).
std::vector<std::string> native_share_email_arguments(const NativeShareRequest& request);

// What the dialog says when the mail program could not take the items:
// "“notes.txt” couldn't be sent by email. (the helper's words)".
std::string native_share_email_error_text(const std::vector<std::filesystem::path>& paths, const IoError& error);

// How long xdg-email is waited for when no mail program is set up: it ends
// by itself once it has tried the browsers it knows.
inline constexpr std::chrono::milliseconds native_share_search_patience = std::chrono::seconds(60);

// Whether the desktop names a program for "mailto:" links (xdg-mime).
bool native_mail_program_is_set_up();

// Runs xdg-email and waits up to `patience` (up to the search's patience
// when no mail program is set up): an exit with success, or a helper still
// running by then (a mail program that stays open), is success; any other
// exit is Other with the helper's last line of error output. Blocks: the
// window runs it as a background job.
Status execute_native_share_request(const NativeShareRequest& request,
                                    std::chrono::milliseconds patience = std::chrono::seconds(5));

}  // namespace quillmere::native
