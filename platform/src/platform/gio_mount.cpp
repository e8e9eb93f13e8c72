#include "platform/gio_mount.h"

#include <algorithm>

#include "platform/process_runner.h"

namespace quillmere::platform {

namespace {

std::string trimmed(std::string_view text) {
  constexpr std::string_view spaces = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(spaces);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(spaces) - first + 1));
}

// gio's error output without the library warnings it prints beside it.
std::string gio_error_text(std::string_view output) {
  std::string kept;
  std::size_t start = 0;
  while (start <= output.size()) {
    const std::size_t end = std::min(output.find('\n', start), output.size());
    const std::string line = trimmed(output.substr(start, end - start));
    const bool warning = line.starts_with("(") && line.find("WARNING") != std::string::npos;
    if (!line.empty() && !warning) {
      if (!kept.empty()) kept += ' ';
      kept += line;
    }
    start = end + 1;
  }
  return kept;
}

}  // namespace

void wipe_secret(std::string& text) {
  volatile char* bytes = text.data();
  for (std::size_t at = 0; at < text.size(); ++at) bytes[at] = 0;
  text.clear();
}

GioMountCredentials::GioMountCredentials(std::string user_name, std::string domain_name, std::string secret)
    : user(std::move(user_name)), domain(std::move(domain_name)), password(std::move(secret)) {
  wipe_secret(secret);
}

GioMountCredentials::~GioMountCredentials() { wipe_secret(password); }

GioPrompt gio_prompt_at_end(std::string_view output) {
  if (!output.ends_with(": ")) return GioPrompt::None;
  const std::size_t line_start = output.find_last_of('\n', output.size() - 2);
  std::string_view line = output.substr(line_start == std::string_view::npos ? 0 : line_start + 1);
  line.remove_suffix(2);
  if (const std::size_t bracket = line.find(" ["); bracket != std::string_view::npos && line.ends_with("]")) {
    line = line.substr(0, bracket);
  }
  if (line == "User") return GioPrompt::User;
  if (line == "Domain") return GioPrompt::Domain;
  if (line == "Password") return GioPrompt::Password;
  return GioPrompt::Other;
}

std::expected<std::string, std::string> GioPromptAnswerer::take_output(std::string_view piece) {
  pending_.append(piece);
  // Only the last line can be a prompt; keep no more than it.
  if (const std::size_t newline = pending_.rfind('\n'); newline != std::string::npos) pending_.erase(0, newline + 1);
  const GioPrompt prompt = gio_prompt_at_end(pending_);
  if (prompt == GioPrompt::None) return std::string();
  pending_.clear();
  if (prompt == GioPrompt::Other) return std::unexpected("the server asked a question that cannot be answered here");
  asked_ = true;
  if (!credentials_) return std::unexpected("the server asks for a user name and password");
  if (std::find(answered_.begin(), answered_.end(), prompt) != answered_.end()) {
    return std::unexpected("the server did not accept the user name or password");
  }
  answered_.push_back(prompt);
  const std::string& answer = prompt == GioPrompt::User     ? credentials_->user
                              : prompt == GioPrompt::Domain ? credentials_->domain
                                                            : credentials_->password;
  return answer + "\n";
}

std::expected<void, GioMountFailure> gio_mount_location(const std::string& uri,
                                                        const std::optional<GioMountCredentials>& credentials,
                                                        const GioRunOptions& options) {
  GioPromptAnswerer answerer(credentials);
  std::optional<std::string> refusal;
  ProcessRequest request;
  request.arguments = {options.program, "mount", "--", uri};
  request.interactive_input = true;
  request.time_limit = options.time_limit;
  request.cancel = options.cancel;
  request.output_limit = 1 << 20;
  // Only gio's error output is kept: the prompts go to the answerer.
  request.on_output = [&](ProcessStream stream, std::string_view piece) -> ProcessReply {
    if (stream != ProcessStream::Output) return {};
    std::expected<std::string, std::string> reply = answerer.take_output(piece);
    if (!reply) {
      refusal = reply.error();
      return {.stop = true};
    }
    return {.write = std::move(*reply)};
  };
  SysResult<ProcessOutcome> outcome = run_process(request);
  if (!outcome) {
    return std::unexpected(GioMountFailure{outcome.error() == ENOENT ? "gio is not installed" : "gio cannot be started",
                                           false});
  }
  wipe_secret(outcome->standard_output);
  if (refusal) return std::unexpected(GioMountFailure{*refusal, answerer.asked_for_credentials()});
  if (outcome->timed_out) return std::unexpected(GioMountFailure{"the server did not answer in time", false});
  if (outcome->cancelled) return std::unexpected(GioMountFailure{"cancelled", false});
  if (!outcome->succeeded()) {
    std::string message = gio_error_text(outcome->standard_error);
    if (message.empty()) message = "gio mount failed";
    return std::unexpected(GioMountFailure{std::move(message), answerer.asked_for_credentials()});
  }
  return {};
}

std::expected<void, GioMountFailure> gio_unmount_location(const std::string& location, const GioRunOptions& options) {
  ProcessRequest request;
  request.arguments = {options.program, "mount", "-u", "--", location};
  request.time_limit = options.time_limit;
  request.cancel = options.cancel;
  request.output_limit = 1 << 20;
  SysResult<ProcessOutcome> outcome = run_process(request);
  if (!outcome) {
    return std::unexpected(GioMountFailure{outcome.error() == ENOENT ? "gio is not installed" : "gio cannot be started",
                                           false});
  }
  if (outcome->timed_out) return std::unexpected(GioMountFailure{"the server did not answer in time", false});
  if (!outcome->succeeded()) {
    std::string message = gio_error_text(outcome->standard_error);
    if (message.empty()) message = "gio mount -u failed";
    return std::unexpected(GioMountFailure{std::move(message), false});
  }
  return {};
}

}  // namespace quillmere::platform
