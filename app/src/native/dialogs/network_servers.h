#pragma once
// The network server dialogs' models: Connect to Server with its address
// normaliser, Network Credentials, Disconnect Servers and Network Error,
// and the system operations behind them (GIO's mount and unmount; the
// password goes to gvfs only, and with "Remember my credentials" to the
// desktop's keyring through it).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io_error.h"
#include "platform/gio_mount.h"
#include "platform/mount_table.h"

namespace quillmere::native {

// The typed address as a server URL: "\\server\share" and "//server/share"
// become "smb://server/share"; smb, afp, webdav, nfs, cifs, http and https
// addresses are kept as typed with "\" as "/". InvalidInput "network folder
// is required" or "enter a network path such as \\server\share or
// smb://server/share" otherwise.
Result<std::string> native_normalize_map_network_drive_folder(std::string_view text);

// "Z:" down to "A:".
std::vector<std::string> native_windows_drive_letters_descending();

// The location gio mounts for a normalised URL: webdav:// and http:// as
// dav://, https:// as davs://, cifs:// as smb://; the others unchanged.
std::string native_gio_location_for_server_url(std::string_view url);

struct NativeMapNetworkDriveDialog {
  std::string folder_text;
  std::vector<std::string> drive_letters = native_windows_drive_letters_descending();
  std::string drive_letter = "Z:";
  bool reconnect_at_sign_in = true;
  bool connect_using_different_credentials = false;
  std::optional<std::string> error_text;
  std::string title;
};
NativeMapNetworkDriveDialog native_map_network_drive_dialog();

struct NativeNetworkCredentialDialog {
  std::string target;
  std::string user_name;
  std::string password;  // wiped when the dialog closes or an attempt fails
  std::optional<std::string> error_text;
  std::string title;
  std::string heading;
  std::string message;
  std::string drive;
  bool remember = false;  // the password is kept in the desktop's keyring

  NativeNetworkCredentialDialog() = default;
  NativeNetworkCredentialDialog(const NativeNetworkCredentialDialog&) = default;
  NativeNetworkCredentialDialog& operator=(const NativeNetworkCredentialDialog&) = default;
  NativeNetworkCredentialDialog(NativeNetworkCredentialDialog&&) = default;
  NativeNetworkCredentialDialog& operator=(NativeNetworkCredentialDialog&&) = default;
  ~NativeNetworkCredentialDialog();
  void wipe_password();
};
NativeNetworkCredentialDialog native_network_credential_dialog_for_map(const std::string& target,
                                                                       const std::string& drive);

struct NativeNetworkCredentialRequest {
  std::string target;
  std::string user_name;  // trimmed
  std::string password;
  bool remember = false;
  ~NativeNetworkCredentialRequest();
};

struct NativeDisconnectNetworkDriveItem {
  std::filesystem::path path;
  std::string label;
};

struct NativeDisconnectNetworkDriveDialog {
  std::vector<NativeDisconnectNetworkDriveItem> items;
  std::optional<std::filesystem::path> selected_path;
  std::optional<std::string> error_text;
  std::string title;
};

// The share by its name (native_path_title: GIO's name for a share it
// mounted, else the folder's name as the window shows it).
std::string native_disconnect_network_drive_label(const std::filesystem::path& root);
// Sorted by lower-cased label, equal labels by path; the first selected. A
// share GIO mounted is labelled with GIO's name for it.
NativeDisconnectNetworkDriveDialog native_disconnect_network_drive_dialog_for_roots(
    const std::vector<std::filesystem::path>& roots, const std::vector<platform::MountRecord>& gio_mounts = {});

enum class NativeNetworkErrorKind : std::uint8_t { Connect = 0, Disconnect = 1 };

struct NativeNetworkErrorDialog {
  std::string target_text;
  std::string error_text;
  std::string title;
  std::string heading;
  std::string message;
  std::string target_label;
  NativeNetworkErrorKind kind = NativeNetworkErrorKind::Connect;
};
NativeNetworkErrorDialog native_network_error_dialog_for_map(const std::string& target, const IoError& error);
NativeNetworkErrorDialog native_network_error_dialog_for_disconnect(const std::string& target, const IoError& error);

// The system operations; each blocks (the window runs them as background
// jobs) and gives Other errors with the fixed messages.
struct NativeServerCommandOptions {
  using Mount = std::function<std::expected<void, platform::GioMountFailure>(
      const std::string& location, const std::optional<platform::GioMountCredentials>& credentials,
      const platform::GioRunOptions& options)>;
  using Unmount = std::function<std::expected<void, platform::GioMountFailure>(const std::string& location,
                                                                               const platform::GioRunOptions& options)>;
  // GIO's own; tests give stand-ins.
  Mount mount = platform::gio_mount_location;
  Unmount unmount = platform::gio_unmount_location;
  std::chrono::milliseconds time_limit{60000};  // a hanging server is given up
  const std::atomic<bool>* cancel = nullptr;
};

// "failed to open network location: <url>" (and gio's reason).
Status native_open_network_location(const std::string& url, const NativeServerCommandOptions& options = {});
// "network credentials failed: <gio's message>".
Status native_open_network_location_with_credentials(const NativeNetworkCredentialRequest& request,
                                                     const NativeServerCommandOptions& options = {});
// "failed to disconnect <path>: <gio's message>".
Status native_unmount_network_location(const std::filesystem::path& root,
                                       const NativeServerCommandOptions& options = {});

}  // namespace quillmere::native
