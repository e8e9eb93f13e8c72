#pragma once
// Connecting to and leaving network servers through "gio mount" (gvfs):
// the location is the last argument, after "--"; the user name, domain and
// password go to gio's prompts on its standard input, one answer per
// prompt, so a password never appears in an argument list or a log. A
// prompt nobody can answer, or one asked twice (the server refused the
// answer), ends the run.

#include <atomic>
#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::platform {

struct GioMountCredentials {
  std::string user;
  std::string domain;
  std::string password;

  GioMountCredentials() = default;
  GioMountCredentials(std::string user_name, std::string domain_name, std::string secret);
  GioMountCredentials(const GioMountCredentials&) = default;
  GioMountCredentials& operator=(const GioMountCredentials&) = default;
  // The password is overwritten before its memory is freed.
  ~GioMountCredentials();
};

// Overwrites the text's bytes, then empties it.
void wipe_secret(std::string& text);

enum class GioPrompt : unsigned char { None, User, Domain, Password, Other };

// The prompt gio's output ends with: a last line "Name: " or
// "Name [default]: "; None while the output ends otherwise.
GioPrompt gio_prompt_at_end(std::string_view output);

// What answers the prompts: the reply to write, or none to give up.
class GioPromptAnswerer {
 public:
  explicit GioPromptAnswerer(const std::optional<GioMountCredentials>& credentials) : credentials_(credentials) {}
  // Fed each piece of output; the bytes to write, or an error to stop with.
  std::expected<std::string, std::string> take_output(std::string_view piece);
  bool asked_for_credentials() const { return asked_; }

 private:
  const std::optional<GioMountCredentials>& credentials_;
  std::string pending_;
  std::vector<GioPrompt> answered_;
  bool asked_ = false;
};

struct GioMountFailure {
  std::string message;  // gio's error output, or why the run ended
  bool needs_credentials = false;
};

struct GioRunOptions {
  std::string program = "gio";
  std::chrono::milliseconds time_limit{60000};
  const std::atomic<bool>* cancel = nullptr;
};

// "gio mount -- URI", answering its prompts from `credentials`.
std::expected<void, GioMountFailure> gio_mount_location(const std::string& uri,
                                                        const std::optional<GioMountCredentials>& credentials,
                                                        const GioRunOptions& options = {});

// "gio mount -u -- LOCATION" (a mount's folder or its URI).
std::expected<void, GioMountFailure> gio_unmount_location(const std::string& location,
                                                          const GioRunOptions& options = {});

}  // namespace quillmere::platform
