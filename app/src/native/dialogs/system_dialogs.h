#pragma once
// The window's system dialogs: View Options, Open with, Share, the network
// server dialogs and About. Each is open exactly while its state is present
// (About: while its flag is set). At most one request that waits on an
// outside program (mail, mount, unmount) runs at a time; the dialog that
// asked keeps its buttons disabled meanwhile.

#include <optional>

#include "native/dialogs/network_servers.h"
#include "native/dialogs/open_with.h"
#include "native/dialogs/share_dialog.h"
#include "native/dialogs/system_request_job.h"
#include "native/folder_options/folder_options_dialog.h"

namespace quillmere::native {

struct NativeSystemDialogs {
  std::optional<NativeFolderOptionsDialog> folder_options_dialog;
  std::optional<NativeOpenWithDialog> open_with_dialog;
  std::optional<NativeShareDialog> share_dialog;
  std::optional<NativeMapNetworkDriveDialog> map_network_drive_dialog;
  std::optional<NativeDisconnectNetworkDriveDialog> disconnect_network_drive_dialog;
  std::optional<NativeNetworkCredentialDialog> network_credential_dialog;
  std::optional<NativeNetworkErrorDialog> network_error_dialog;
  bool about_dialog_open = false;
  std::optional<NativeSystemRequestJob> request;
  // How the server requests run gio (tests give a program of their own).
  NativeServerCommandOptions server_options;
};

}  // namespace quillmere::native
