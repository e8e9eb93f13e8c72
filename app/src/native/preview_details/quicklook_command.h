#pragma once
// Outside programs of the thumbnail generators (the HTML renderer), run
// through the process runner: an argument list, the child in a process group
// of its own, both pipes read while it runs, and at most 5 seconds before the
// whole group is killed.

#include <chrono>
#include <string>
#include <vector>

#include "io_error.h"

namespace quillmere::native {

inline constexpr std::chrono::milliseconds native_quicklook_time_limit{5000};

struct NativeQuickLookCommandOutput {
  int exit_status = -1;  // -1 when a signal ended the program
  std::string standard_output;
  std::string standard_error;
};

// Runs the program (arguments[0]) to its end. A program that cannot be
// started gives its errno (NotFound when missing); one still running after
// the limit is killed and gives TimedOut "Quick Look thumbnail timed out
// after {ms} ms: {stderr}".
Result<NativeQuickLookCommandOutput> run_quicklook_thumbnail_command(
    const std::vector<std::string>& arguments, std::chrono::milliseconds limit = native_quicklook_time_limit);

}  // namespace quillmere::native
