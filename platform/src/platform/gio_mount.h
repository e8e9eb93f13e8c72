#pragma once
// Connecting to and leaving network servers through GIO's own API (gvfs).
// A mount is g_file_mount_enclosing_volume with a mount operation that
// answers the server's request for a user name, domain and password from the
// given credentials; it runs on the calling thread (a background job) with a
// main context of its own, so no child program is started and the password
// goes only from this process to gvfs over the session bus, never into an
// argument list, a file or a log. With `remember` gvfs saves the password in
// the desktop's secret service (the keyring), and the next connection to
// that server is answered from there without asking; without it nothing is
// kept. A request asked a second time (the server refused the answer), or a
// question nobody can answer here, ends the mount. Leaving a server is
// "gio mount -u -- LOCATION", which takes a share's gvfs folder as well as
// its URI (GIO's own lookup of a gvfs folder waits on the process's default
// main context, which no job runs).

#include <atomic>
#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::platform {

struct GioMountCredentials {
  std::string user;
  std::string domain;  // empty: the server's own default
  std::string password;
  bool remember = false;  // saved in the desktop's secret service

  GioMountCredentials() = default;
  GioMountCredentials(std::string user_name, std::string domain_name, std::string secret, bool keep = false);
  GioMountCredentials(const GioMountCredentials&) = default;
  GioMountCredentials& operator=(const GioMountCredentials&) = default;
  // The password is overwritten before its memory is freed.
  ~GioMountCredentials();
};

// Overwrites the text's bytes, then empties it.
void wipe_secret(std::string& text);

// How a server's request for credentials is answered.
struct GioPasswordAnswer {
  const GioMountCredentials* credentials = nullptr;  // none: the request is refused
  std::string_view domain;                           // the domain to give (the server's default when none was typed)
  std::string refusal;                               // why the request is refused
};

// Answers the requests of one mount: each is answered once from the
// credentials; without credentials, or asked again, it is refused.
class GioPasswordAnswerer {
 public:
  explicit GioPasswordAnswerer(const std::optional<GioMountCredentials>& credentials) : credentials_(credentials) {}
  GioPasswordAnswer answer(std::string_view default_domain);
  bool asked_for_credentials() const { return asked_; }

 private:
  const std::optional<GioMountCredentials>& credentials_;
  bool asked_ = false;
  bool answered_ = false;
};

struct GioMountFailure {
  std::string message;  // GIO's error message, or why the mount ended
  bool needs_credentials = false;
};

struct GioRunOptions {
  std::chrono::milliseconds time_limit{60000};
  const std::atomic<bool>* cancel = nullptr;
  std::string gio_program = "gio";  // the unmount's
};

// Mounts the location (a URI such as "dav://host/share" or "smb://host/share").
std::expected<void, GioMountFailure> gio_mount_location(const std::string& uri,
                                                        const std::optional<GioMountCredentials>& credentials,
                                                        const GioRunOptions& options = {});

// "gio mount -u -- LOCATION" (a mount's folder or its URI).
std::expected<void, GioMountFailure> gio_unmount_location(const std::string& location,
                                                          const GioRunOptions& options = {});

}  // namespace quillmere::platform
