/*
 * Fetches an update, unpacks it into a work folder and leaves the swap of the program's folder to
 * a bash script that waits for the program to end. native_download_and_stage returns the unpacked
 * folder, native_point_desktop_entry_at adapts a staged desktop entry to the program's path,
 * native_render_updater_script only builds text, and native_spawn_updater writes such text to disk
 * and starts it. They share nothing but the paths they are given, so the staged folder must stay
 * on disk until the script has copied it.
 */
#include "native/update/update_install.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "archives/zip_archive.h"
#include "native/update/update_signature.h"
#include "platform/program_start.h"
#include "platform/settings_store.h"

namespace quillmere::native {

namespace fs = std::filesystem;

std::optional<fs::path> native_update_workdir(const char* xdg_cache_home, const char* home,
                                              const NativeUpdateVersion& version) {
  fs::path caches;
  // A relative cache path is passed over in favour of the home folder: with /home/u the result is
  // /home/u/.cache/quillmere/update/ plus the version.
  if (xdg_cache_home != nullptr && xdg_cache_home[0] == '/') {
    caches = xdg_cache_home;
  } else if (home != nullptr && home[0] != '\0') {
    caches = fs::path(home) / ".cache";
  } else {
    return std::nullopt;
  }
  return caches / "quillmere" / "update" / native_update_version_text(version);
}

std::optional<fs::path> native_app_bundle_root_from_exe(const fs::path& executable) {
  return platform::installed_folder_of(executable);
}

Result<fs::path> native_find_app_bundle(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return fail_code(error);
  for (fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) return fail_code(error);
    std::error_code type_error;
    if (it->is_symlink(type_error) || !it->is_directory(type_error)) continue;
    if (fs::is_regular_file(it->path() / native_update_bundle_marker, type_error)) return it->path();
  }
  // A failed increment turns the iterator into the end one and leaves the loop, so without this
  // check a read error would pass for an archive with no program folder.
  if (error) return fail_code(error);
  return fail(ErrorKind::Other, "no program folder in archive");
}

// Tries a real write in the folder that holds `path`, since the updater script renames it there.
// The process id keeps two running programs apart, and with O_EXCL a file already of that name
// makes the answer false instead of being overwritten and deleted.
bool native_parent_is_writable(const fs::path& path) {
  const fs::path parent = path.parent_path();
  if (parent.empty()) return false;
  const fs::path probe = parent / (".zqu-write-probe." + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, "x", 1) == 1;
  ::close(fd);
  ::unlink(probe.c_str());
  return written;
}

// Single quotes keep the shell from expanding anything inside; a quote in the text closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string native_shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string native_render_updater_script(const fs::path& target, const fs::path& staged, const fs::path& backup,
                                         const fs::path& log_folder, long process_id, const fs::path& relaunch_program) {
  const std::string t = native_shell_quote(target.string());
  const std::string n = native_shell_quote(staged.string());
  const std::string b = native_shell_quote(backup.string());
  const std::string l = native_shell_quote((log_folder / "updater.log").string());
  const std::string pid = std::to_string(process_id);
  std::string script;
  script += "#!/bin/bash\n";
  script += "trap '' HUP\n";
  script += "exec >>" + l + " 2>&1\n";
  // Waits at most 50 times 0.2 seconds, about 10 seconds, for the process to end; kill -0 sends no
  // signal and only tests for it.
  script += "for i in $(seq 1 50); do\n";
  script += "  kill -0 " + pid + " 2>/dev/null || break\n";
  script += "  sleep 0.2\n";
  script += "done\n";
  // Never swap the folder under a program that still runs from it.
  script += "if kill -0 " + pid + " 2>/dev/null; then echo 'the program is still running; update given up'; exit 1; fi\n";
  // mv would put the program's folder inside a backup folder that already exists, so a leftover
  // one goes first.
  script += "rm -rf -- " + b + "\n";
  script += "mv -- " + t + " " + b + "\n";
  script += "\n";
  // The staged folder is copied, not moved; the backup is deleted only after cp reports success,
  // and a failed copy is cleared away before the backup goes back.
  script += "if cp -a -- " + n + " " + t + "; then\n";
  script += "  rm -rf -- " + b + "\n";
  script += "else\n";
  script += "  rm -rf -- " + t + "\n";
  script += "  mv -- " + b + " " + t + "\n";
  script += "fi\n";
  script += "if [ ! -e " + t + " ] && [ -e " + b + " ]; then mv -- " + b + " " + t + "; fi\n";
  // Reached after a good copy and after a restored backup alike; the program gets a session of its
  // own so that it outlives the script.
  script += "setsid -f -- " + native_shell_quote(relaunch_program.string()) + " </dev/null >/dev/null 2>&1\n";
  return script;
}

std::string native_desktop_entry_exec(const fs::path& program) {
  const std::string path = program.string();
  const bool plain = !path.empty() && path.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789/._+,:@=-") == std::string::npos;
  std::string exec;
  if (plain) {
    exec = path;
  } else {
    exec = "\"";
    for (char c : path) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') exec += '\\';
      exec += c;
    }
    exec += '"';
  }
  // A second layer of escaping, for the desktop file itself, on top of the quoting: /opt/my
  // $app/50% is first "/opt/my \$app/50%" and then "/opt/my \\$app/50%%".
  std::string escaped;
  for (char c : exec) {
    if (c == '%') escaped += '%';
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

namespace {

// The field codes and arguments after the program in an Exec value: from
// its first " %x" on (a % of the program's path is doubled, never one).
std::string_view exec_arguments(std::string_view value) {
  // A doubled % after a space belongs to the path and is passed over, so "/a %%b/q" %F yields only
  // the %F with its leading space.
  for (std::size_t at = value.find(" %"); at != std::string_view::npos; at = value.find(" %", at + 1)) {
    const char code = at + 2 < value.size() ? value[at + 2] : '\0';
    if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) return value.substr(at);
  }
  return {};
}

}  // namespace

Status native_point_desktop_entry_at(const fs::path& staged, const fs::path& program) {
  const fs::path entry = staged / native_desktop_entry_file;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(entry, error);
  // No entry means nothing to do and counts as success; a symbolic link is refused below, because
  // its own status is read and not its target's.
  if (!fs::exists(status)) return {};
  if (!fs::is_regular_file(status)) return fail(ErrorKind::InvalidData, "the update's desktop entry is not a file");
  std::ifstream file(entry, std::ios::binary);
  if (!file) return fail(ErrorKind::Other, "cannot read the update's desktop entry");
  std::stringstream text;
  text << file.rdbuf();
  // As the install writes it: a path that needs quoting, which the desktop's
  // own tools misread, is left to the launcher beside the program, named
  // alone (an archive made before there was one keeps the quoted path).
  const std::string exec = native_desktop_entry_exec(program);
  std::error_code launcher_error;
  const bool by_launcher = exec.starts_with('"') && fs::is_regular_file(staged / "bin" / "quillmere", launcher_error);
  std::string rewritten;
  bool in_main_group = false;
  std::string line;
  std::istringstream lines(text.str());
  while (std::getline(lines, line)) {
    if (line.starts_with("[")) in_main_group = line == "[Desktop Entry]";
    if (in_main_group && line.starts_with("TryExec=")) continue;
    if (in_main_group && line.starts_with("Exec=")) {
      // Copied at once, because the view points into the temporary that substr returns.
      const std::string arguments(exec_arguments(line.substr(5)));
      line = by_launcher ? "TryExec=quillmere\nExec=quillmere" + arguments : "Exec=" + exec + arguments;
    }
    rewritten += line + "\n";
  }
  if (std::expected<void, int> written = platform::write_file_atomically(entry, rewritten); !written) {
    return fail_errno(written.error());
  }
  // Written anew as the user's alone: the entry keeps the modes it came with.
  fs::permissions(entry, status.permissions(), fs::perm_options::replace, error);
  if (error) return fail_code(error);
  return {};
}

Status native_spawn_updater(const fs::path& script_path, const std::string& script) {
  {
    // The inner scope closes the file before bash opens it; the flush brings out write errors
    // while they can still be reported.
    std::ofstream file(script_path, std::ios::binary | std::ios::trunc);
    if (!file) return fail(ErrorKind::PermissionDenied, "cannot write the updater script");
    file << script;
    if (!file.flush()) return fail(ErrorKind::Other, "cannot write the updater script");
  }
  std::error_code error;
  fs::permissions(script_path, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) return fail_code(error);
  // Success means that bash was started, not that the update was installed; a rendered script
  // reports its outcome in its log.
  if (platform::SysStatus started = platform::start_detached_program({"/bin/bash", script_path.string()}); !started) {
    return fail_errno(started.error());
  }
  return {};
}

Result<fs::path> native_download_and_stage(const NativeUpdateStageInputs& inputs) {
  auto progress = [&](std::uint8_t percent) {
    if (inputs.progress) inputs.progress(percent);
  };
  // Checked before the work folder is wiped and anything is downloaded, so a bad manifest leaves
  // the disk as it was.
  if (!native_update_signature_valid(inputs.manifest, inputs.public_key_hex)) {
    return fail(ErrorKind::InvalidData, "update signature is not valid");
  }
  std::error_code error;
  fs::remove_all(inputs.workdir, error);
  error.clear();
  fs::create_directories(inputs.workdir, error);
  if (error) return fail_code(error);
  progress(5);
  const fs::path archive = inputs.workdir / "download.zip";
  // The download fills the range from 5 to 60 percent: half done gives 5 + 0.5 * 55 = 32.5,
  // reported as 32.
  if (Status downloaded = native_update_download_file(
          inputs.manifest.url, archive, inputs.limits, inputs.trust,
          [&](double part) { progress(static_cast<std::uint8_t>(5 + part * 55)); }, inputs.cancel);
      !downloaded) {
    return std::unexpected(downloaded.error());
  }
  progress(60);
  Result<std::string> digest = native_file_sha256(archive);
  if (!digest) return std::unexpected(digest.error());
  if (!native_sha256_matches(inputs.manifest.sha256, *digest)) return fail(ErrorKind::Other, "sha256 mismatch");
  // Checked again right before unpacking: the key decides, not the download.
  if (!native_update_signature_valid(inputs.manifest, inputs.public_key_hex)) {
    return fail(ErrorKind::InvalidData, "update signature is not valid");
  }
  progress(75);
  const fs::path extracted = inputs.workdir / "extracted";
  if (Result<std::uint64_t> unpacked = extract_zip_archive(archive, extracted, "ZIP"); !unpacked) {
    return fail(ErrorKind::Other, "extract failed: " + unpacked.error().message());
  }
  progress(90);
  Result<fs::path> bundle = native_find_app_bundle(extracted);
  if (!bundle) return bundle;
  // The archive keeps no modes: the programs of the folder (bin/, and the
  // helper program beside the modules) are made runnable.
  for (const fs::path& programs : {fs::path("bin"), fs::path(platform::kInstalledPartsFolder)}) {
    error.clear();
    // A folder missing from the archive sets `error` and just skips the loop; neither that nor a
    // file whose mode cannot be set fails the staging.
    for (fs::directory_iterator it(*bundle / programs, error), end; !error && it != end; it.increment(error)) {
      std::error_code ignored;
      if (it->is_regular_file(ignored)) {
        fs::permissions(it->path(),
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec,
                        fs::perm_options::replace, ignored);
      }
    }
  }
  progress(100);
  return bundle;
}

}  // namespace quillmere::native
