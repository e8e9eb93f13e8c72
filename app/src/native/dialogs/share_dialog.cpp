/*
 * Checks the items to share, fills the state of the share dialog, and sends items by running
 * xdg-email. NativeShareRequest::for_paths is the gate: the dialog is built only if it accepts the
 * paths. Sending first asks xdg-mime for a mail program, which decides how long to wait, then runs
 * the helper and turns its outcome into success or an error text.
 */
#include "native/dialogs/share_dialog.h"

#include <algorithm>

#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_error_text.h"
#include "native/localization/localization.h"
#include "platform/file_status.h"
#include "platform/process_runner.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Strips ASCII white space at both ends; blank text gives an empty string. For "  ab " the first
// kept index is 2 and the last 3, so the length is 3 - 2 + 1 = 2.
std::string trimmed(std::string_view text) {
  constexpr std::string_view spaces = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(spaces);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(spaces) - first + 1));
}

}  // namespace

Result<NativeShareRequest> NativeShareRequest::for_paths(const std::vector<fs::path>& paths) {
  if (paths.empty()) return fail(ErrorKind::InvalidInput, "no selected file for share command");
  for (const fs::path& path : paths) {
    std::error_code error;
    (void)fs::status(path, error);
    // The status call follows links, so a link whose target is gone is refused too. The first
    // failing item ends the check.
    if (error) return fail(ErrorKind::NotFound, "shared item does not exist: " + native_path_display_text(path));
  }
  return NativeShareRequest{paths};
}

Result<NativeShareDialog> native_share_dialog_for_paths(const std::vector<fs::path>& paths,
                                                        std::vector<NativeOpenWithApplication> applications) {
  Result<NativeShareRequest> request = NativeShareRequest::for_paths(paths);
  if (!request) return std::unexpected(request.error());
  NativeShareDialog dialog;
  dialog.paths = paths;
  // The order matters: app_option_enabled() reads the second entry as the application option. That
  // option needs exactly one item and at least one application, so two items disable it.
  dialog.options = {
      {NativeShareOptionKind::Email, native_text("dialog.share.email"), !paths.empty()},
      {NativeShareOptionKind::App, native_text("dialog.share.app"), paths.size() == 1 && !applications.empty()},
  };
  // The first application is preselected; this has to happen before the list is moved away below.
  if (!applications.empty()) dialog.selected_application = applications.front().path;
  dialog.applications = std::move(applications);
  dialog.title = native_text("dialog.share.title");
  return dialog;
}

std::vector<std::string> native_share_email_arguments(const NativeShareRequest& request) {
  std::vector<std::string> arguments = {"xdg-email"};
  for (const fs::path& path : request.paths) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // Each item gets its own "--attach", so two items make five arguments with the program name.
    arguments.push_back("--attach");
    // If the absolute path cannot be made, the path is passed as it was given.
    arguments.push_back((error ? path : absolute).string());
  }
  return arguments;
}

std::string native_share_email_error_text(const std::vector<fs::path>& paths, const IoError& error) {
  const std::string sentence =
      paths.size() == 1 ? native_format_text("error.item.email_failed", {{"name", native_path_title(paths.front())}})
                        : native_format_text("error.item.email_failed_many", {{"count", std::to_string(paths.size())}});
  return native_sentence_with_details(sentence, error.message());
}

bool native_mail_program_is_set_up() {
  platform::ProcessRequest query;
  query.arguments = {"xdg-mime", "query", "default", "x-scheme-handler/mailto"};
  query.time_limit = std::chrono::seconds(5);
  query.discard_error = true;
  platform::SysResult<platform::ProcessOutcome> outcome = platform::run_process(query);
  // xdg-mime can succeed and print nothing when no program is set, so the output must hold text as
  // well. A query that fails or cannot run also counts as not set up, which leads to the longer
  // wait.
  return outcome && outcome->succeeded() && !trimmed(outcome->standard_output).empty();
}

Status execute_native_share_request(const NativeShareRequest& request, std::chrono::milliseconds patience) {
  platform::ProcessRequest run;
  run.arguments = native_share_email_arguments(request);
  // Without a mail program xdg-email tries every browser it knows before it
  // gives up, which takes seconds: it is waited for, so that its failure is
  // not taken for a mail program left open.
  run.time_limit = native_mail_program_is_set_up() ? patience : std::max(patience, native_share_search_patience);
  run.leave_running_at_time_limit = true;
  run.output_limit = 1 << 20;
  platform::SysResult<platform::ProcessOutcome> outcome = platform::run_process(run);
  if (!outcome) return fail_errno(outcome.error());
  // Reaching the time limit is not a failure here: the helper is left running and the items count
  // as handed over.
  if (outcome->left_running || outcome->succeeded()) return {};
  // The helper's last words say why ("no method available for opening
  // 'mailto:...'"); the lines before are its search.
  std::string why = trimmed(outcome->standard_error);
  // The text was trimmed before this search, so a closing line break does not yield an empty last
  // line: "a\nb\n" gives "b".
  if (const std::size_t line = why.find_last_of('\n'); line != std::string::npos) why = trimmed(why.substr(line + 1));
  if (why.empty()) {
    // A helper that ended without a word still gets a reason, from its signal if there was one,
    // otherwise from its exit status.
    why = outcome->signal != 0 ? "xdg-email ended by signal " + std::to_string(outcome->signal)
                               : "xdg-email exited with status " + std::to_string(outcome->exit_status);
  }
  return fail(ErrorKind::Other, why);
}

}  // namespace quillmere::native
