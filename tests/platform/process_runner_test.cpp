/*
 * Runs shell scripts and small tools through run_process and checks their output, their exit
 * status and the ways a run can be cut short. A program that cannot be started gives an error,
 * while a failing exit, a time limit, a cancel or a stop by the reader is reported inside the
 * outcome. Several tests prove what a child did or did not do by a file it would leave behind.
 * Others send more data than a pipe holds, so that a runner that served one stream at a time would
 * hang.
 */
#include "platform/process_runner.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Here ok means that the program started; a failing exit status still passes. After a failed start
// the empty outcome lets the caller's checks run on without reading a missing value.
ProcessOutcome run_ok(ProcessRequest request) {
  auto outcome = run_process(request);
  EXPECT_TRUE(outcome.has_value());
  return outcome.value_or(ProcessOutcome{});
}

ProcessRequest shell(std::string script) { return ProcessRequest{.arguments = {"/bin/sh", "-c", std::move(script)}}; }

TEST(ProcessRunner, SeparatesStreamsAndReportsTheExitStatus) {
  auto outcome = run_ok(shell("printf out; printf err >&2; exit 3"));
  EXPECT_EQ(outcome.standard_output, "out");
  EXPECT_EQ(outcome.standard_error, "err");
  EXPECT_EQ(outcome.exit_status, 3);
  EXPECT_FALSE(outcome.succeeded());
  EXPECT_FALSE(outcome.ended_early());
}

TEST(ProcessRunner, DiscardedErrorGoesToTheNullDevice) {
  // The readlink shows where the error stream leads, and "done" shows that 3000000 bytes did not
  // block the child, as they would in a pipe nobody reads.
  auto request = shell("readlink /proc/self/fd/2; head -c 3000000 /dev/zero >&2; printf done");
  request.discard_error = true;
  auto outcome = run_ok(request);
  EXPECT_TRUE(outcome.succeeded());
  EXPECT_EQ(outcome.standard_output, "/dev/null\ndone");
  EXPECT_EQ(outcome.standard_error, "");
}

TEST(ProcessRunner, ArgumentsReachTheProgramUntouched) {
  testing::TempFolder temp;
  // A shell would run the command inside $( ) and create the file, so its absence shows that no
  // shell saw the text.
  const std::string tricky = "a $(touch " + (temp / "pwned").string() + ") `x`; b";
  // printf repeats its format for each argument, so the empty last one is still visible as the
  // final bar.
  auto outcome = run_ok(ProcessRequest{.arguments = {"printf", "%s|", tricky, "-n", ""}});
  EXPECT_TRUE(outcome.succeeded());
  EXPECT_EQ(outcome.standard_output, tricky + "|-n||");
  EXPECT_FALSE(fs::exists(temp / "pwned"));
}

TEST(ProcessRunner, AMissingProgramFailsToStart) {
  auto outcome = run_process(ProcessRequest{.arguments = {"quillmere-no-such-program"}});
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), ENOENT);
  EXPECT_FALSE(run_process(ProcessRequest{}).has_value());
  // The length keeps the NUL in the string. Passed on as a C string the argument would end after
  // "a", so the request is refused.
  EXPECT_FALSE(run_process(ProcessRequest{.arguments = {std::string("a\0b", 3)}}).has_value());
}

TEST(ProcessRunner, StandardInputIsFedOrEmpty) {
  // Larger than a pipe holds, so writing and reading must go on together.
  std::string big(1 << 20, 'x');
  auto fed = run_ok(ProcessRequest{.arguments = {"cat"}, .standard_input = big});
  EXPECT_EQ(fed.standard_output.size(), big.size());
  // Without input cat must meet the end of file at once; with an open terminal or pipe it would
  // wait.
  auto empty = run_ok(ProcessRequest{.arguments = {"cat"}});
  EXPECT_TRUE(empty.succeeded());
  EXPECT_EQ(empty.standard_output, "");
}

TEST(ProcessRunner, AChattyChildOnBothStreamsNeverBlocks) {
  // The child fills one stream after the other, so reading standard output to its end first would
  // leave it stuck on standard error.
  auto outcome = run_ok(shell("head -c 3000000 /dev/zero; head -c 3000000 /dev/zero >&2"));
  EXPECT_TRUE(outcome.succeeded());
  EXPECT_EQ(outcome.standard_output.size(), 3000000u);
  EXPECT_EQ(outcome.standard_error.size(), 3000000u);
}

TEST(ProcessRunner, TheTimeLimitKillsTheWholeGroup) {
  testing::TempFolder temp;
  const fs::path marker = temp / "survivor";
  // The background subshell would write the marker after one second if only the shell itself were
  // killed.
  auto request = shell("(sleep 1; touch '" + marker.string() + "') & sleep 30");
  request.time_limit = 200ms;
  const auto start = std::chrono::steady_clock::now();
  auto outcome = run_ok(request);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(outcome.timed_out);
  EXPECT_EQ(outcome.signal, SIGKILL);
  // Together with the 200 ms limit this goes past the second the subshell needs.
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(fs::exists(marker)) << "a member of the child's group outlived the run";
}

TEST(ProcessRunner, CancelAndOutputLimitEndTheRun) {
  std::atomic<bool> cancel = true;
  auto cancelled = shell("sleep 30");
  // The request holds a pointer, so the flag must live until the run is over.
  cancelled.cancel = &cancel;
  EXPECT_TRUE(run_ok(cancelled).cancelled);

  auto chatty = ProcessRequest{.arguments = {"yes"}, .output_limit = 100000};
  auto limited = run_ok(chatty);
  EXPECT_TRUE(limited.output_limit_reached);
  // yes never ends by itself, and what is kept stops exactly at the limit.
  EXPECT_EQ(limited.standard_output.size(), 100000u);
  EXPECT_FALSE(limited.succeeded());
}

TEST(ProcessRunner, AReaderCanStopTheRunAndAnswerPrompts) {
  std::size_t lines = 0;
  auto reading = ProcessRequest{.arguments = {"yes", "line"}, .keep_output = false};
  reading.on_output = [&](ProcessStream, std::string_view piece) {
    // Pieces need not end at line ends, so newlines are counted. The last piece may carry the
    // count beyond 1000.
    lines += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
    return ProcessReply{.stop = lines >= 1000};
  };
  auto stopped = run_ok(reading);
  EXPECT_TRUE(stopped.stopped_by_reader);
  EXPECT_GE(lines, 1000u);
  EXPECT_TRUE(stopped.standard_output.empty());

  // The answers are echoed to standard error, apart from the prompts on standard output.
  auto prompting = shell("printf 'User: '; read user; printf 'Password: '; read word; echo \"[$user/$word]\" >&2");
  prompting.interactive_input = true;
  prompting.on_output = [](ProcessStream stream, std::string_view piece) {
    if (stream != ProcessStream::Output) return ProcessReply{};
    // The shell prints the second prompt after it has read the first answer, so the two prompts
    // cannot share a piece.
    if (piece.find("User:") != std::string_view::npos) return ProcessReply{.write = "ann\n"};
    if (piece.find("Password:") != std::string_view::npos) return ProcessReply{.write = "s3cret\n", .close_input = true};
    return ProcessReply{};
  };
  // A prompt left unanswered ends the run here instead of hanging the test.
  prompting.time_limit = 5s;
  auto answered = run_ok(prompting);
  EXPECT_TRUE(answered.succeeded());
  EXPECT_EQ(answered.standard_error, "[ann/s3cret]\n");
}

TEST(ProcessRunner, EnvironmentAndWorkingFolderAreTheRequestsOwn) {
  testing::TempFolder temp;
  ::setenv("QUILLMERE_RUNNER_REMOVED", "x", 1);
  // ${NAME-unset} gives "unset" for a variable that does not exist but not for an empty one, so it
  // proves the removal.
  auto request = shell("printf '%s|%s|' \"$QUILLMERE_RUNNER_SET\" \"${QUILLMERE_RUNNER_REMOVED-unset}\"; pwd");
  request.environment = {{"QUILLMERE_RUNNER_SET", "value"}, {"QUILLMERE_RUNNER_REMOVED", std::nullopt}};
  request.working_directory = temp.path();
  auto outcome = run_ok(request);
  ::unsetenv("QUILLMERE_RUNNER_REMOVED");
  EXPECT_EQ(outcome.standard_output, "value|unset|" + fs::canonical(temp.path()).string() + "\n");
}

TEST(ProcessRunner, AChildThatClosesItsInputEarlyDoesNotKillUs) {
  auto request = shell("exec 0<&-; echo done");
  // More than a pipe holds, so the writer is sure to meet the closed end. The SIGPIPE this raises
  // would by default kill the test process.
  request.standard_input = std::string(1 << 20, 'y');
  auto outcome = run_ok(request);
  EXPECT_TRUE(outcome.succeeded());
  EXPECT_EQ(outcome.standard_output, "done\n");
}

TEST(ProcessRunner, AChildLeftRunningAtTheTimeLimitGoesOnByItself) {
  quillmere::testing::TempFolder folder;
  const fs::path done = folder.path() / "done";
  ProcessRequest request = shell("sleep 0.6; touch '" + done.string() + "'");
  request.time_limit = 100ms;
  request.leave_running_at_time_limit = true;
  const auto start = std::chrono::steady_clock::now();
  auto outcome = run_ok(request);
  // The child sleeps 600 ms, so returning within 500 ms shows that the runner did not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_TRUE(outcome.timed_out);
  EXPECT_TRUE(outcome.left_running);
  // Polls for up to 50 times 50 ms, 2.5 seconds, and stops as soon as the file appears.
  for (int i = 0; i < 50 && !fs::exists(done); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(fs::exists(done));  // not killed
}

}  // namespace
}  // namespace quillmere::platform
