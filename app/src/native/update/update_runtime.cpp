/*
 * Fetches the manifest, decides whether it offers a newer version, and words the updater's state
 * for the About dialog. Both checks go through fetch_manifest, which folds a failed transfer, an
 * unreadable manifest and a bad signature into one nullopt; they differ only in what they tell the
 * caller. The checks take what they need as arguments and touch no NativeUpdateRuntime.
 */
#include "native/update/update_runtime.h"

#include "native/localization/localization.h"
#include "native/update/update_signature.h"

#ifndef QUILLMERE_UPDATE_HOST
#define QUILLMERE_UPDATE_HOST ""
#endif

namespace quillmere::native {

namespace {

using Kind = NativeUpdateState::Kind;

std::optional<NativeUpdateManifest> fetch_manifest(const std::string& url, const NativeUpdateTrust& trust,
                                                   const std::string& public_key) {
  Result<std::string> text = native_update_fetch_text(url, native_update_manifest_limits, trust);
  if (!text) return std::nullopt;
  std::optional<NativeUpdateManifest> manifest = native_update_manifest_parse(*text);
  // With a key built in, a manifest it did not sign is no manifest.
  if (manifest && !public_key.empty() && !native_update_signature_valid(*manifest, public_key)) return std::nullopt;
  return manifest;
}

}  // namespace

// Settings start from the build's values, which are empty when the build names none. Both channel
// ends are held by shared_ptr, so a thread can keep its own copy of the sender pointer.
NativeUpdateRuntime::NativeUpdateRuntime() {
  auto [sending, receiving] = platform::make_channel<NativeUpdateMessage>();
  sender = std::make_shared<platform::Sender<NativeUpdateMessage>>(std::move(sending));
  receiver = std::make_shared<platform::Receiver<NativeUpdateMessage>>(std::move(receiving));
  settings.host = std::string(native_update_default_host());
  public_key = std::string(native_update_built_in_public_key());
}

std::string_view native_update_default_host() { return QUILLMERE_UPDATE_HOST; }

std::string native_update_manifest_url(const std::string& host) {
  // Trailing slashes go, so "host//" gives "host/downloads/latest.json". An empty host still
  // yields a path, which native_update_url_allowed turns away when it is fetched.
  std::string url = host;
  while (url.ends_with('/')) url.pop_back();
  return url + "/downloads/latest.json";
}

std::optional<std::string> native_about_update_status_line(const NativeUpdateState& state,
                                                           NativeManualCheckStatus manual) {
  // The updater's own state wins over the manual check: a download at 40 percent is shown even if
  // `manual` says UpToDate. Only NoActivity lets the second switch decide, and None there gives no
  // line.
  switch (state.kind) {
    case Kind::Available:
      return native_format_text("dialog.about.update_available", {{"version", native_update_version_text(state.version)}});
    case Kind::Downloading:
      return native_format_text("update.badge.downloading", {{"percent", std::to_string(state.percent)}});
    case Kind::Restarting: return native_text("update.badge.restarting");
    case Kind::Failed: return native_text("dialog.about.update_install_failed");
    case Kind::NoActivity: break;
  }
  switch (manual) {
    case NativeManualCheckStatus::Checking: return native_text("dialog.about.checking");
    case NativeManualCheckStatus::UpToDate: return native_text("dialog.about.up_to_date");
    case NativeManualCheckStatus::CheckFailed: return native_text("dialog.about.check_failed");
    case NativeManualCheckStatus::None: break;
  }
  return std::nullopt;
}

bool native_update_check_enabled(const NativeUpdateState& state, bool job_running, bool host_known) {
  // Available and Failed still allow a new check; a download, a restart or a running job does not.
  return host_known && !job_running && state.kind != Kind::Downloading && state.kind != Kind::Restarting;
}

bool native_update_install_offered(const NativeUpdateState& state) {
  return state.kind == Kind::Available || state.kind == Kind::Failed;
}

std::optional<std::string> native_update_install_unavailable_reason(const NativeUpdateSettings& settings,
                                                                    std::string_view public_key) {
  // With both missing, the host is the reason given.
  if (settings.host.empty()) return native_text("dialog.about.install_no_host");
  if (public_key.empty()) return native_text("dialog.about.install_no_key");
  return std::nullopt;
}

std::optional<NativeUpdateManifest> native_check_for_update(const NativeUpdateVersion& current, const std::string& url,
                                                            const NativeUpdateTrust& trust,
                                                            const std::string& public_key) {
  std::optional<NativeUpdateManifest> manifest = fetch_manifest(url, trust, public_key);
  // nullopt means either a failed fetch or nothing newer; a caller that must tell them apart needs
  // native_manual_check_for_update.
  if (!manifest || !native_update_version_newer(manifest->version, current)) return std::nullopt;
  return manifest;
}

update_message::ManualCheckFinished native_manual_check_for_update(const NativeUpdateVersion& current,
                                                                   const std::string& url,
                                                                   const NativeUpdateTrust& trust,
                                                                   const std::string& public_key) {
  std::optional<NativeUpdateManifest> manifest = fetch_manifest(url, trust, public_key);
  if (!manifest) return {NativeManualCheckResult::CheckFailed, std::nullopt};
  // An equal or older version on the server counts as up to date, so no downgrade is offered:
  // 1.2.9 against a current 1.3.0 gives UpToDate.
  if (!native_update_version_newer(manifest->version, current)) return {NativeManualCheckResult::UpToDate, std::nullopt};
  return {NativeManualCheckResult::Newer, std::move(manifest)};
}

}  // namespace quillmere::native
