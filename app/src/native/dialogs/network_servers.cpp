/*
 * Builds the models of the server dialogs and runs the mounts and unmounts behind them. A typed
 * address is first normalised to a URL, and the open functions rewrite its scheme for gio only at
 * the moment of mounting. For disconnecting, the roots are labelled and sorted for the list, and a
 * root is then unmounted through gio or through umount, depending on its path. Failures come back
 * as a Status whose message ends with the reason the tool gave.
 */
#include "native/dialogs/network_servers.h"

#include <algorithm>

#include "native/dialogs/server_address_pieces.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "platform/gio_mount.h"
#include "platform/process_runner.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Changes ASCII letters only and so keeps the length: a prefix found in the lowered copy has the
// same length in the original text.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

platform::GioRunOptions gio_options(const NativeServerCommandOptions& options) {
  return {options.time_limit, options.cancel, "gio"};
}

}  // namespace

Result<std::string> native_normalize_map_network_drive_folder(std::string_view typed) {
  const std::string_view text = trim_unicode_whitespace(typed);
  if (text.empty()) return fail(ErrorKind::InvalidInput, "network folder is required");
  if (text.size() >= 2 && (text.starts_with("\\\\") || text.starts_with("//"))) {
    const char lead = text[0];
    // Skips the whole run of leading slashes of the kind typed first, however many there are; a
    // text of nothing else leaves an empty rest. "\\server\share" leaves "server\share", which
    // becomes "server/share" before it is split.
    std::string rest(text.substr(text.find_first_not_of(lead) == std::string_view::npos
                                     ? text.size()
                                     : text.find_first_not_of(lead)));
    std::replace(rest.begin(), rest.end(), '\\', '/');
    const std::vector<std::string> pieces = native_server_address_pieces(rest);
    // A server alone is not enough, a share must follow. With fewer than two pieces the text falls
    // through to the scheme test, which it cannot pass because it starts with a slash, and so ends
    // in the error below.
    if (pieces.size() >= 2) {
      std::string url = "smb://";
      for (std::size_t at = 0; at < pieces.size(); ++at) {
        if (at > 0) url += '/';
        url += pieces[at];
      }
      return url;
    }
  }
  // The shortest scheme in the list has six characters, so a shorter text cannot match any.
  if (text.size() > 5) {
    const std::string lower = ascii_lower(text);
    for (std::string_view scheme : {"smb://", "afp://", "webdav://", "nfs://", "cifs://", "http://", "https://"}) {
      if (lower.starts_with(scheme)) {
        std::string url(text);
        std::replace(url.begin(), url.end(), '\\', '/');
        return url;
      }
    }
  }
  return fail(ErrorKind::InvalidInput, "enter a network path such as \\\\server\\share or smb://server/share");
}

std::vector<std::string> native_windows_drive_letters_descending() {
  std::vector<std::string> letters;
  for (char letter = 'Z'; letter >= 'A'; --letter) letters.push_back(std::string(1, letter) + ":");
  return letters;
}

std::string native_gio_location_for_server_url(std::string_view url) {
  const std::string lower = ascii_lower(url.substr(0, std::min<std::size_t>(url.size(), 10)));
  static constexpr std::pair<std::string_view, std::string_view> kSchemes[] = {
      {"webdav://", "dav://"}, {"http://", "dav://"}, {"https://", "davs://"}, {"cifs://", "smb://"}};
  for (const auto& [from, to] : kSchemes) {
    if (lower.starts_with(from)) return std::string(to) + std::string(url.substr(from.size()));
  }
  return std::string(url);
}

NativeMapNetworkDriveDialog native_map_network_drive_dialog() {
  NativeMapNetworkDriveDialog dialog;
  dialog.title = native_text("dialog.map_network_drive.title");
  return dialog;
}

// Each copy of the dialog owns its own password string, and each copy's destructor wipes that one.
NativeNetworkCredentialDialog::~NativeNetworkCredentialDialog() { wipe_password(); }
void NativeNetworkCredentialDialog::wipe_password() { platform::wipe_secret(password); }
// Declaring this destructor leaves the request without an implicit move, so moving a request
// copies its password; source and copy are each wiped at their own end.
NativeNetworkCredentialRequest::~NativeNetworkCredentialRequest() { platform::wipe_secret(password); }

NativeNetworkCredentialDialog native_network_credential_dialog_for_map(const std::string& target,
                                                                       const std::string& drive) {
  NativeNetworkCredentialDialog dialog;
  dialog.target = target;
  dialog.title = native_text("dialog.network_credential.title");
  dialog.heading = native_text("dialog.network_credential.heading");
  dialog.message = native_text("dialog.network_credential.message");
  dialog.drive = drive;
  return dialog;
}

std::string native_disconnect_network_drive_label(const fs::path& root) {
  return native_path_title(root);
}

NativeDisconnectNetworkDriveDialog native_disconnect_network_drive_dialog_for_roots(
    const std::vector<fs::path>& roots, const std::vector<platform::MountRecord>& gio_mounts) {
  NativeDisconnectNetworkDriveDialog dialog;
  for (const fs::path& root : roots) {
    // A root is matched to its gio mount by mount point. Without a match, or when gio's name is
    // empty, the label comes from the path.
    const auto gio = std::ranges::find_if(
        gio_mounts, [&](const platform::MountRecord& mount) { return paths_equal(mount.mount_point, root); });
    dialog.items.push_back({root, gio != gio_mounts.end() && !gio->display_name.empty()
                                      ? gio->display_name
                                      : native_disconnect_network_drive_label(root)});
  }
  // "Music" and "music" count as equal labels, and the path then decides, so the list does not
  // depend on the order in which the roots arrive.
  std::stable_sort(dialog.items.begin(), dialog.items.end(),
                   [](const NativeDisconnectNetworkDriveItem& a, const NativeDisconnectNetworkDriveItem& b) {
                     const std::string left = unicode_lower(a.label);
                     const std::string right = unicode_lower(b.label);
                     if (left != right) return left < right;
                     return a.path < b.path;
                   });
  // With no items the selection stays unset; front() must not be called on an empty list.
  if (!dialog.items.empty()) dialog.selected_path = dialog.items.front().path;
  dialog.title = native_text("dialog.disconnect_network_drive.title");
  return dialog;
}

NativeNetworkErrorDialog native_network_error_dialog_for_map(const std::string& target, const IoError& error) {
  NativeNetworkErrorDialog dialog;
  dialog.target_text = target;
  dialog.error_text = error.display_text();
  dialog.title = native_text("dialog.network_error.title");
  dialog.heading = native_text("dialog.network_error.map_heading");
  dialog.message = native_text("dialog.network_error.map_message");
  dialog.target_label = native_text("common.folder");
  dialog.kind = NativeNetworkErrorKind::Connect;
  return dialog;
}

NativeNetworkErrorDialog native_network_error_dialog_for_disconnect(const std::string& target, const IoError& error) {
  // Starts from the map dialog and replaces what differs; the title and both texts are shared. A
  // new field of the map dialog that should read differently here has to be overwritten too.
  NativeNetworkErrorDialog dialog = native_network_error_dialog_for_map(target, error);
  dialog.heading = native_text("dialog.network_error.disconnect_heading");
  dialog.message = native_text("dialog.network_error.disconnect_message");
  dialog.target_label = native_text("common.drive");
  dialog.kind = NativeNetworkErrorKind::Disconnect;
  return dialog;
}

Status native_open_network_location(const std::string& url, const NativeServerCommandOptions& options) {
  // No credentials are passed on this path. The message below names the URL as it was given, not
  // the rewritten gio location.
  const auto mounted = options.mount(native_gio_location_for_server_url(url), std::nullopt, gio_options(options));
  if (mounted) return {};
  return fail(ErrorKind::Other, "failed to open network location: " + url + " (" + mounted.error().message + ")");
}

Status native_open_network_location_with_credentials(const NativeNetworkCredentialRequest& request,
                                                     const NativeServerCommandOptions& options) {
  // Built in place inside the optional, so no temporary credentials object holding the password is
  // made on the way.
  const std::optional<platform::GioMountCredentials> credentials(std::in_place, request.user_name, std::string(),
                                                                 std::string(request.password), request.remember);
  const auto mounted =
      options.mount(native_gio_location_for_server_url(request.target), credentials, gio_options(options));
  if (mounted) return {};
  return fail(ErrorKind::Other, "network credentials failed: " + mounted.error().message);
}

Status native_unmount_network_location(const fs::path& root, const NativeServerCommandOptions& options) {
  std::string reason;
  // The gvfs mounts appear as folders below a "gvfs" directory, as in
  // "/run/user/1000/gvfs/smb-share:server=a,share=b"; gio has to release these.
  if (root.native().find("/gvfs/") != std::string::npos) {
    const auto unmounted = options.unmount(root.string(), gio_options(options));
    if (unmounted) return {};
    reason = unmounted.error().message;
  } else {
    // A share the kernel mounted (cifs, nfs): the mount table's own tool.
    platform::ProcessRequest request;
    // The "--" ends umount's options, so a root starting with a dash is still read as a path.
    request.arguments = {"umount", "--", root.string()};
    request.time_limit = options.time_limit;
    request.cancel = options.cancel;
    const platform::SysResult<platform::ProcessOutcome> outcome = platform::run_process(request);
    if (outcome && outcome->succeeded()) return {};
    // Without an outcome there is no error output to read, hence the fixed text. Otherwise the
    // output loses its trailing line breaks and spaces, so the message does not end in a blank
    // line.
    reason = !outcome ? "umount cannot be started" : outcome->standard_error;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  }
  return fail(ErrorKind::Other, "failed to disconnect " + native_location_text(root) + ": " + reason);
}

}  // namespace quillmere::native
