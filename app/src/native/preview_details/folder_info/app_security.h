#pragma once
// An application bundle's code signature and its Gatekeeper verdict, read
// from macOS's codesign and spctl. Where those programs are not installed
// (every Linux system) both are Unavailable; their output is still read as
// macOS writes it, so the rules hold wherever the tools exist.

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include "native/preview_details/folder_info/folder_details.h"

namespace quillmere::native {

// The programs asked; tests put their own in place.
struct NativeAppSecurityTools {
  std::string codesign = "/usr/bin/codesign";
  std::string spctl = "/usr/sbin/spctl";
};

// The signature described by `codesign -dv --verbose=2` on its error stream:
// NotSigned, AdHoc, Signed (authority, team, stapled ticket) or Unavailable
// when no authority is named.
NativeAppSignature native_app_signature_from_codesign_output(std::string_view text);

// The verdict of `spctl --assess -vv --type execute` on its error stream:
// Assessed (accepted or rejected, with its source) or Unavailable.
NativeGatekeeperStatus native_gatekeeper_status_from_spctl_output(std::string_view text);

// Runs codesign on the bundle. Unavailable when it cannot be run or the
// cancel flag stops it. Never Checking.
NativeAppSignature native_app_signature(const std::filesystem::path& bundle, const std::atomic<bool>& cancel,
                                        const NativeAppSecurityTools& tools = {});

// Runs spctl on the bundle, reading its error stream while it runs (a child
// that writes more than a pipe holds would otherwise never end); the cancel
// flag, looked at every 50 ms, kills it. Unavailable when it cannot be
// started, is stopped or gives no verdict. Never Checking.
NativeGatekeeperStatus native_run_gatekeeper_assessment(const std::filesystem::path& bundle,
                                                        const std::atomic<bool>& cancel,
                                                        const NativeAppSecurityTools& tools = {});

}  // namespace quillmere::native
