#pragma once
// The bodies of Open with, Share and the server dialogs, drawn inside the
// dialog frame's window. Each edits the state (or working copy) it is given
// and reports its buttons; `busy` disables the buttons while the window
// waits for a request of the dialog.

#include <string>

#include <imgui.h>

#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/network_servers.h"
#include "native/dialogs/open_with.h"
#include "native/dialogs/share_dialog.h"

namespace quillmere::native {

inline constexpr ImU32 native_dialog_error_colour = IM_COL32(180, 36, 36, 255);

struct NativeOpenWithDialogAnswer {
  bool open = false;
  bool cancel = false;
};
NativeOpenWithDialogAnswer show_open_with_dialog(const NativeDialogLayout& layout, NativeOpenWithDialog& dialog);

struct NativeShareDialogAnswer {
  bool email = false;
  bool share = false;
  bool cancel = false;
};
NativeShareDialogAnswer show_share_dialog(const NativeDialogLayout& layout, NativeShareDialog& dialog, bool busy);

struct NativeConfirmCancelAnswer {
  bool confirm = false;
  bool cancel = false;
};
NativeConfirmCancelAnswer show_map_network_drive_dialog(const NativeDialogLayout& layout,
                                                        NativeMapNetworkDriveDialog& dialog, bool busy);
NativeConfirmCancelAnswer show_network_credential_dialog(const NativeDialogLayout& layout,
                                                         NativeNetworkCredentialDialog& dialog, bool busy);
NativeConfirmCancelAnswer show_disconnect_network_drive_dialog(const NativeDialogLayout& layout,
                                                               NativeDisconnectNetworkDriveDialog& dialog, bool busy);

// The password field's own copy of the text, overwritten (the toolkit keeps
// one while the field is in use).
void native_wipe_password_field();

}  // namespace quillmere::native
