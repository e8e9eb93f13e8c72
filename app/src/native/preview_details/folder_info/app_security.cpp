/*
 * Runs the codesign and spctl tools on a bundle and turns what they print into a signature state
 * and an assessment. Each run function builds the arguments, collects the child's error stream
 * through one shared helper and hands the text to a parser that needs no process. A run that
 * cannot start or is stopped gives Unavailable, which is kept apart from a negative verdict. The
 * caller owns the cancel flag and must keep it alive until the call returns, as the process
 * request holds its address.
 */
#include "native/preview_details/folder_info/app_security.h"

#include <optional>
#include <vector>

#include "platform/process_runner.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace fs = std::filesystem;

namespace {

// The tools write a few lines; a child writing more is not read further.
constexpr std::size_t kErrorStreamLimit = 1 << 20;

// The lines are views into the given text, which must outlive them. A final line break adds no
// empty line: "a\n" gives one line, "a\n\n" gives two.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// The rest of the first line that begins with the prefix, trimmed.
std::optional<std::string_view> first_value(const std::vector<std::string_view>& lines, std::string_view prefix) {
  // The prefix must stand at the very start of a line, and the first match ends the search even
  // when its value is empty.
  for (auto line : lines) {
    if (line.starts_with(prefix)) return trim_unicode_whitespace(line.substr(prefix.size()));
  }
  return std::nullopt;
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text.back());
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') break;
    text.remove_suffix(1);
  }
  return text;
}

// A path given to a tool can never read as one of its options.
std::string argument_path(const fs::path& path) {
  if (path.native().starts_with("-")) return "./" + path.native();
  return path.native();
}

// The error stream of a run, or none when the program could not be started
// or the run was stopped. The output stream is not kept.
std::optional<std::string> error_stream_of(std::vector<std::string> arguments, const std::atomic<bool>& cancel) {
  std::string error;
  platform::ProcessRequest request;
  request.arguments = std::move(arguments);
  request.keep_output = false;
  request.cancel = &cancel;
  request.on_output = [&error](platform::ProcessStream stream, std::string_view piece) {
    // The size test also keeps the subtraction below from wrapping. With 10 bytes of room left, a
    // piece of 100 adds its first 10 and later pieces are dropped.
    if (stream == platform::ProcessStream::Error && error.size() < kErrorStreamLimit) {
      error.append(piece.substr(0, kErrorStreamLimit - error.size()));
    }
    return platform::ProcessReply{};
  };
  auto outcome = platform::run_process(request);
  // The exit status is not examined, because the tools also report failure for an unsigned or
  // rejected bundle, and that report is what the parsers need.
  if (!outcome || outcome->ended_early()) return std::nullopt;
  return error;
}

}  // namespace

NativeAppSignature native_app_signature_from_codesign_output(std::string_view text) {
  NativeAppSignature signature;
  // Tested first, since such a report has no authority line and would otherwise end as
  // Unavailable.
  if (text.find("not signed at all") != std::string_view::npos) {
    signature.state = NativeAppSignatureState::NotSigned;
    return signature;
  }
  const auto lines = lines_of(text);
  // An ad hoc signature names no authority either, so it has to be recognized before the authority
  // is required.
  if (first_value(lines, "Signature=") == std::optional<std::string_view>("adhoc")) {
    signature.state = NativeAppSignatureState::AdHoc;
    return signature;
  }
  // codesign lists the certificate chain from the signer upwards, so the first authority is the
  // signer's own.
  const auto authority = first_value(lines, "Authority=");
  if (!authority) {
    signature.state = NativeAppSignatureState::Unavailable;
    return signature;
  }
  signature.state = NativeAppSignatureState::Signed;
  signature.authority = std::string(*authority);
  // "not set" is the tool's wording for a missing team, so it is left out and not shown as an
  // identifier.
  if (auto team = first_value(lines, "TeamIdentifier="); team && *team != "not set") {
    signature.team_identifier = std::string(*team);
  }
  signature.notarization_ticket_stapled =
      first_value(lines, "Notarization Ticket=") == std::optional<std::string_view>("stapled");
  return signature;
}

NativeGatekeeperStatus native_gatekeeper_status_from_spctl_output(std::string_view text) {
  NativeGatekeeperStatus status;
  const auto lines = lines_of(text);
  // Only the end is trimmed, so that a trailing carriage return or space does not hide the verdict
  // from the suffix test.
  const std::string_view first = lines.empty() ? std::string_view() : trim_end(lines.front());
  // Acceptance must end the first line, while a rejection may stand anywhere in the text. With
  // neither there is no verdict, and the function returns before the state becomes Assessed.
  if (first.ends_with(": accepted")) {
    status.accepted = true;
  } else if (text.find(": rejected") != std::string_view::npos) {
    status.accepted = false;
  } else {
    status.state = NativeGatekeeperState::Unavailable;
    return status;
  }
  status.state = NativeGatekeeperState::Assessed;
  for (auto line : lines) {
    const std::string_view trimmed = trim_unicode_whitespace(line);
    // The first source line settles the matter: if its value is empty, the source stays unset and
    // later lines are not tried.
    if (!trimmed.starts_with("source=")) continue;
    const std::string_view source = trim_unicode_whitespace(trimmed.substr(7));
    if (!source.empty()) status.source = std::string(source);
    break;
  }
  return status;
}

NativeAppSignature native_app_signature(const fs::path& bundle, const std::atomic<bool>& cancel,
                                        const NativeAppSecurityTools& tools) {
  // The level matters, because codesign prints the authority lines only from verbosity 2 upwards.
  auto error = error_stream_of({tools.codesign, "-dv", "--verbose=2", argument_path(bundle)}, cancel);
  if (!error) return NativeAppSignature{.state = NativeAppSignatureState::Unavailable};
  // The lossy conversion lets a report with a damaged byte, perhaps from a path, still be parsed.
  return native_app_signature_from_codesign_output(lossy_utf8(*error));
}

NativeGatekeeperStatus native_run_gatekeeper_assessment(const fs::path& bundle, const std::atomic<bool>& cancel,
                                                        const NativeAppSecurityTools& tools) {
  auto error = error_stream_of({tools.spctl, "--assess", "-vv", "--type", "execute", argument_path(bundle)}, cancel);
  if (!error) return NativeGatekeeperStatus{.state = NativeGatekeeperState::Unavailable};
  // Output that is not UTF-8 counts as empty, which gives no verdict.
  return native_gatekeeper_status_from_spctl_output(is_valid_utf8(*error) ? std::string_view(*error) : "");
}

}  // namespace quillmere::native
