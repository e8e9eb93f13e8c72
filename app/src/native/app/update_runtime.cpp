// The self-updater on the window: the automatic check every 6 hours, the
// manual check and the download started from About, the messages of their
// threads taken by the frame loop, and the installation of a staged update.

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "native/app/native_quillmere_app.h"
#include "native/app_version.h"
#include "native/update/update_install.h"
#include "platform/program_start.h"

namespace quillmere::native {

namespace {

namespace fs = std::filesystem;
using Kind = NativeUpdateState::Kind;

// A program version that does not parse becomes a default-constructed NativeUpdateVersion, so the
// checks always have a value to compare with.
NativeUpdateVersion current_version() {
  return native_update_version_parse(native_program_version()).value_or(NativeUpdateVersion{});
}

NativeUpdateTrust update_trust(const NativeUpdateSettings& settings) { return {settings.extra_certificate}; }

// While a download or restart is under way, update_state belongs to it: the automatic check does
// not start, and offer() leaves the state alone.
bool busy_state(const NativeUpdateState& state) {
  return state.kind == Kind::Downloading || state.kind == Kind::Restarting;
}

// Stores the manifest and the state together, so the version shown as available is the one
// start_update_download() later fetches. A result that arrives in a busy state is dropped.
void offer(NativeQuillmereApp& app, const NativeUpdateManifest& manifest) {
  if (busy_state(app.update_state)) return;
  app.update.offered = manifest;
  app.update_state = {Kind::Available, manifest.version, 0};
}

}  // namespace

bool NativeQuillmereApp::update_install_possible() const {
  return !native_update_install_unavailable_reason(update.settings, update.public_key);
}

// Cheap to call often, since each condition returns before a thread is started. The time is
// stamped when the check starts, not when it ends, so a failed check also waits the whole
// interval: one begun at 10:00 is followed at 16:00 at the earliest.
void NativeQuillmereApp::maybe_start_update_check(NativeInstant now) {
  NativeUpdateRuntime& runtime = update;
  // A build that could install nothing offers nothing.
  if (!update_install_possible() || runtime.job_running || busy_state(update_state)) return;
  // With no earlier check last_check is empty, and the first call goes straight through.
  if (runtime.last_check && now - *runtime.last_check < native_update_check_interval) return;
  runtime.last_check = now;
  runtime.job_running = true;
  // The job captures copies and answers only through the sender, so the worker thread never
  // touches the window's members.
  platform::spawn_background_job([sender = *runtime.sender, url = native_update_manifest_url(runtime.settings.host),
                                  trust = update_trust(runtime.settings), key = runtime.public_key] {
    sender.send(update_message::CheckFinished{native_check_for_update(current_version(), url, trust, key)});
  });
}

void NativeQuillmereApp::start_manual_update_check() {
  NativeUpdateRuntime& runtime = update;
  if (!native_update_check_enabled(update_state, runtime.job_running, !runtime.settings.host.empty())) return;
  runtime.manual_check = NativeManualCheckStatus::Checking;
  runtime.job_running = true;
  // A manual check also counts for the automatic one, which then waits a full interval from here.
  runtime.last_check = now();
  platform::spawn_background_job([sender = *runtime.sender, url = native_update_manifest_url(runtime.settings.host),
                                  trust = update_trust(runtime.settings), key = runtime.public_key] {
    sender.send(native_manual_check_for_update(current_version(), url, trust, key));
  });
}

// Needs an offer stored by offer() and no other job running. The outcome arrives later as Staged
// or DownloadFailed in accept_update_messages().
void NativeQuillmereApp::start_update_download() {
  NativeUpdateRuntime& runtime = update;
  if (!update_install_possible() || !native_update_install_offered(update_state) || runtime.job_running ||
      !runtime.offered) {
    return;
  }
  const NativeUpdateManifest manifest = *runtime.offered;
  runtime.job_running = true;
  update_state = {Kind::Downloading, manifest.version, 0};
  const std::optional<fs::path> workdir =
      native_update_workdir(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), manifest.version);
  if (!workdir) {
    std::cerr << "auto-update: HOME is not set; cannot locate update workdir\n";
    // No worker will send a message on this path, so the flag is cleared here; left set, it would
    // block every later automatic check and download.
    runtime.job_running = false;
    update_state = {Kind::Failed, manifest.version, 0};
    return;
  }
  NativeUpdateStageInputs inputs;
  inputs.manifest = manifest;
  inputs.workdir = *workdir;
  inputs.public_key_hex = runtime.public_key;
  inputs.trust = update_trust(runtime.settings);
  platform::spawn_background_job([sender = *runtime.sender, inputs = std::move(inputs)]() mutable {
    // Set inside the job because it refers to the job's own copy of the sender; a reference taken
    // before the closure was moved to its thread could dangle.
    inputs.progress = [&sender](std::uint8_t percent) { sender.send(update_message::DownloadProgress{percent}); };
    Result<fs::path> staged = native_download_and_stage(inputs);
    if (staged) {
      sender.send(update_message::Staged{*staged, inputs.workdir, inputs.manifest});
    } else {
      sender.send(update_message::DownloadFailed{inputs.manifest});
    }
  });
}

// Empties the queue without waiting and returns whether anything was taken. Every message that
// ends a job clears job_running; progress does not, as its download is still running.
bool NativeQuillmereApp::accept_update_messages() {
  NativeUpdateRuntime& runtime = update;
  bool any = false;
  while (std::optional<NativeUpdateMessage> message = runtime.receiver->try_receive()) {
    any = true;
    if (auto* checked = std::get_if<update_message::CheckFinished>(&*message)) {
      runtime.job_running = false;
      if (checked->newer) offer(*this, *checked->newer);
    } else if (auto* manual = std::get_if<update_message::ManualCheckFinished>(&*message)) {
      runtime.job_running = false;
      switch (manual->result) {
        case NativeManualCheckResult::UpToDate: runtime.manual_check = NativeManualCheckStatus::UpToDate; break;
        case NativeManualCheckResult::CheckFailed: runtime.manual_check = NativeManualCheckStatus::CheckFailed; break;
        case NativeManualCheckResult::Newer:
          // The offer in update_state now carries the news, so the manual check's own status is
          // cleared.
          runtime.manual_check = NativeManualCheckStatus::None;
          if (manual->newer) offer(*this, *manual->newer);
          break;
      }
    } else if (auto* progress = std::get_if<update_message::DownloadProgress>(&*message)) {
      // Progress counts only while downloading, so a late percentage cannot alter another state.
      if (update_state.kind == Kind::Downloading) update_state.percent = progress->percent;
    } else if (auto* failed = std::get_if<update_message::DownloadFailed>(&*message)) {
      runtime.job_running = false;
      update_state = {Kind::Failed, failed->manifest.version, 0};
    } else if (auto* staged = std::get_if<update_message::Staged>(&*message)) {
      runtime.job_running = false;
      install_staged_update(staged->bundle, staged->workdir, staged->manifest);
    }
  }
  return any;
}

// Every step that can fail comes before the state turns to Restarting and the window is asked to
// close; a failure leaves the program running with the state Failed.
void NativeQuillmereApp::install_staged_update(const fs::path& bundle, const fs::path& workdir,
                                               const NativeUpdateManifest& manifest) {
  const NativeUpdateState failed{Kind::Failed, manifest.version, 0};
  platform::SysResult<fs::path> executable = platform::running_executable_path();
  // An unknown executable path gives an empty root, so the check below also protects the later use
  // of executable.
  const std::optional<fs::path> root = executable ? native_app_bundle_root_from_exe(*executable) : std::nullopt;
  // Only an installed program folder of its own that the user can write is
  // replaced: a build tree, a prefix shared with other programs, or a folder
  // only an administrator may change, is left alone.
  if (!root || !native_parent_is_writable(*root) || !platform::installed_folder_is_its_own(*root)) {
    update_state = failed;
    return;
  }
  // The archive's desktop entry names the folder it was made in; the
  // desktop starts the program where the swap puts it.
  const fs::path program = *root / "bin" / executable->filename();
  if (Status pointed = native_point_desktop_entry_at(bundle, program); !pointed) {
    update_state = failed;
    return;
  }
  fs::path backup = *root;
  // Appends to the folder's name instead of adding a path component: /opt/app gives /opt/app.bak,
  // beside the folder and not inside it.
  backup += ".bak";
  const std::string script =
      native_render_updater_script(*root, bundle, backup, workdir, static_cast<long>(::getpid()), program);
  if (Status started = native_spawn_updater(workdir / "updater.sh", script); !started) {
    update_state = failed;
    return;
  }
  // Restarting is a busy state, so no automatic check or new offer replaces it while the window
  // closes.
  update_state = {Kind::Restarting, manifest.version, 0};
  // The window closes the ordinary way, so the settings are saved first.
  window.close_requested = true;
}

}  // namespace quillmere::native
