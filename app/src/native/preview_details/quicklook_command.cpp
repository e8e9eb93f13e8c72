/*
 * Runs a command with limits on time and output and turns the outcome into a result or an error.
 */
#include "native/preview_details/quicklook_command.h"

#include "platform/process_runner.h"
#include "platform_result.h"
#include "text/utf8.h"

namespace quillmere::native {

Result<NativeQuickLookCommandOutput> run_quicklook_thumbnail_command(const std::vector<std::string>& arguments,
                                                                     std::chrono::milliseconds limit) {
  platform::ProcessRequest request;
  request.arguments = arguments;
  request.time_limit = limit;
  // Enough for any error text; a child that writes more is not a renderer.
  request.output_limit = 1u << 20;
  auto outcome = platform::run_process(request);
  if (!outcome) return std::unexpected(io_error_from_platform(outcome.error()));
  // A timeout becomes an error that carries what the child wrote to its error stream, converted
  // since those bytes need not be UTF-8.
  if (outcome->timed_out) {
    return fail(ErrorKind::TimedOut, "thumbnail timed out after " + std::to_string(limit.count()) +
                                         " ms: " + lossy_utf8(outcome->standard_error));
  }
  // A nonzero exit status is not an error here: the caller gets it with both outputs and must test
  // it.
  return NativeQuickLookCommandOutput{outcome->exit_status, std::move(outcome->standard_output),
                                      std::move(outcome->standard_error)};
}

}  // namespace quillmere::native
