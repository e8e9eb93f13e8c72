#pragma once
// Running an outside program: started directly with an argument list
// (posix_spawn, never a shell), standard input fed from memory or /dev/null,
// standard output and error read while the child runs (so a chatty child
// never blocks on a full pipe), a time limit and a cancel flag. The child
// runs in a process group of its own, which is killed whole when the run
// ends early; the child is reaped before the call returns (unless the request
// leaves it running at its time limit, when a thread of its own reaps it). Output is
// read until every holder of the pipes has closed them, so a program that
// leaves a helper running with its output should be given a time limit.
//
//   ProcessRequest request;
//   request.arguments = {"git", "-C", folder, "ls-files", "-z"};
//   request.time_limit = std::chrono::seconds(5);
//   auto outcome = run_process(request);
//   if (!outcome) ...;                      // errno: the program could not be started
//   if (outcome->succeeded()) use(outcome->standard_output);

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_result.h"

namespace quillmere::platform {

enum class ProcessStream : unsigned char { Output, Error };

// What a reader of the child's output wants next.
struct ProcessReply {
  // Stop the run now: the child's process group is killed.
  bool stop = false;
  // Bytes to write to the child's standard input (only when the request
  // keeps standard input open, see ProcessRequest::interactive_input).
  std::string write{};
  // Close the child's standard input after `write`.
  bool close_input = false;
};

struct ProcessRequest {
  // The program and its arguments; a program without "/" is looked up in PATH.
  std::vector<std::string> arguments{};
  // Fed to standard input, which is then closed; none means /dev/null.
  std::optional<std::string> standard_input{};
  // Standard input stays open as a pipe for the output reader's replies;
  // `standard_input` is written first when given.
  bool interactive_input = false;
  // Standard error goes to /dev/null: nothing reads or keeps it.
  bool discard_error = false;
  // Set (or, with no value, removed) on top of this process's environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment{};
  std::optional<std::filesystem::path> working_directory{};
  // Zero: no limit.
  std::chrono::milliseconds time_limit{0};
  // Bytes kept of each stream; past it the run stops as too chatty.
  std::size_t output_limit = 64u << 20;
  // False: the reader takes the output and nothing is kept in the outcome.
  bool keep_output = true;
  // Each piece the child writes, as it arrives.
  std::function<ProcessReply(ProcessStream, std::string_view)> on_output{};
  // Checked at least every 50 ms; set means stop now.
  const std::atomic<bool>* cancel = nullptr;
  // At the time limit the child is left running by itself instead of being
  // killed (a program that hands its work to a window and stays open); a
  // thread of its own reaps it when it ends.
  bool leave_running_at_time_limit = false;
};

struct ProcessOutcome {
  // The exit status when the child exited, else -1.
  int exit_status = -1;
  // The signal that ended the child, else 0.
  int signal = 0;
  bool timed_out = false;
  bool cancelled = false;
  bool stopped_by_reader = false;
  bool output_limit_reached = false;
  bool left_running = false;  // the time limit came and the child goes on
  std::string standard_output{};
  std::string standard_error{};

  bool ended_early() const { return timed_out || cancelled || stopped_by_reader || output_limit_reached; }
  bool succeeded() const { return !ended_early() && exit_status == 0; }
};

// Runs the request to its end. Fails with the errno of the start (ENOENT:
// the program is not installed) only when the child never ran.
SysResult<ProcessOutcome> run_process(const ProcessRequest& request);

}  // namespace quillmere::platform
