/*
 * Starts a child with posix_spawn and carries bytes between it and the caller from a single poll
 * loop on the calling thread. run_process builds the pipes, file actions and environment, spawns,
 * then closes its copies of the child's ends so that end of file can be seen. The loop feeds
 * pending input, keeps or hands on what arrives, and ends when both output pipes close or a
 * cancel, a limit or the reader stops it. An early end kills the child's group before waitpid,
 * except for a child left running at its time limit.
 */
#include "platform/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace quillmere::platform {
namespace {

using Clock = std::chrono::steady_clock;

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~FileDescriptor() { reset(); }

  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

SysResult<Pipe> make_pipe() {
  int fds[2];
  // Close-on-exec is set as the pipe is made, so a child started meanwhile by another thread
  // cannot inherit an end and hold the pipe open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return sys_fail(errno);
  return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

// The environment of the child: ours with the request's changes.
std::vector<std::string> child_environment(const ProcessRequest& request) {
  std::map<std::string, std::string> variables;
  std::vector<std::string> order;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    std::string name(text.substr(0, equals));
    if (variables.emplace(name, std::string(text.substr(equals + 1))).second) order.push_back(name);
  }
  for (const auto& [name, value] : request.environment) {
    if (!value) {
      variables.erase(name);
      continue;
    }
    if (variables.insert_or_assign(name, *value).second) order.push_back(name);
  }
  std::vector<std::string> result;
  result.reserve(variables.size());
  for (const auto& name : order) {
    auto found = variables.find(name);
    if (found == variables.end()) continue;
    result.push_back(name + "=" + found->second);
    // A name that was removed and then set again stands twice in the order; erasing it here writes
    // it out once.
    variables.erase(found);
  }
  return result;
}

// The pointers lead into the texts, which must stay alive and unchanged until the spawn is done;
// the closing null marks the end of the list.
std::vector<char*> pointers_of(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Writes to a pipe whose reader may be gone without a SIGPIPE ending this
// process: the signal is blocked on this thread for the write and a pending
// one is taken before it is unblocked.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_signal;
  sigset_t previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  const ssize_t written = ::write(fd, data, size);
  // Kept because the calls below may change errno, and run_process reads it to tell a full pipe
  // from a closed one.
  const int saved_errno = errno;
  if (written < 0 && saved_errno == EPIPE) {
    // The zero timeout makes this return at once when no SIGPIPE is pending, for example because
    // the signal is ignored.
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = saved_errno;
  return written;
}

// Must run before reap: until waitpid collects the child, its pid cannot be given to another
// process.
void kill_group(pid_t child) {
  // The child leads its own group; the group id is its pid.
  if (::kill(-child, SIGKILL) != 0) ::kill(child, SIGKILL);
}

void reap(pid_t child, ProcessOutcome& outcome) {
  int status = 0;
  // Only an interrupted wait is retried; after another error the outcome keeps its -1 and 0. A
  // child that exits with 3 gives exit_status 3 and signal 0, one killed by SIGKILL gives -1 and
  // 9.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return;
  }
  if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
}

// What was written to a child's input (a password, say) does not stay in
// freed memory.
void wipe(std::string& text) {
  // Volatile keeps the compiler from dropping writes to memory that is not read again.
  volatile char* bytes = text.data();
  for (std::size_t at = 0; at < text.size(); ++at) bytes[at] = 0;
  text.clear();
}

}  // namespace

SysResult<ProcessOutcome> run_process(const ProcessRequest& request) {
  if (request.arguments.empty()) return sys_fail(EINVAL);
  for (const auto& argument : request.arguments) {
    // exec takes C strings, so such an argument would silently end at its null byte.
    if (argument.find('\0') != std::string::npos) return sys_fail(EINVAL);
  }

  const bool input_pipe = request.standard_input.has_value() || request.interactive_input;
  Pipe input;
  if (input_pipe) {
    auto made = make_pipe();
    if (!made) return sys_fail(made.error());
    input = std::move(*made);
  }
  auto output = make_pipe();
  if (!output) return sys_fail(output.error());
  auto error = make_pipe();
  if (!error) return sys_fail(error.error());

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input_pipe) {
    posix_spawn_file_actions_adddup2(&actions, input.read_end.get(), 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, output->write_end.get(), 1);
  if (request.discard_error) {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, error->write_end.get(), 2);
  }
  if (request.working_directory) {
    posix_spawn_file_actions_addchdir_np(&actions, request.working_directory->c_str());
  }

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  // Ignored signals stay ignored across exec and the blocked mask is inherited, so the child is
  // given default actions and an empty mask whatever this process has set.
  sigset_t default_signals;
  sigemptyset(&default_signals);
  for (int signal_number : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGCHLD}) sigaddset(&default_signals, signal_number);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setpgroup(&attributes, 0);
  // The values set above take effect only with these flags. Group 0 means a new group named after
  // the child's own pid, which kill_group relies on.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> arguments = request.arguments;
  std::vector<char*> argv = pointers_of(arguments);
  std::vector<std::string> environment = child_environment(request);
  std::vector<char*> envp = pointers_of(environment);

  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return sys_fail(spawned);

  // Our copies of the child's ends: the child holds its own.
  input.read_end.reset();
  output->write_end.reset();
  error->write_end.reset();
  if (request.discard_error) error->read_end.reset();

  ProcessOutcome outcome;
  std::string pending_input = request.standard_input.value_or(std::string());
  std::size_t input_offset = 0;
  bool close_input_when_written = !request.interactive_input;
  // A blocking write of a long input could hang while the child is itself stuck on a full output
  // pipe that this loop is not reading.
  if (input.write_end.open()) ::fcntl(input.write_end.get(), F_SETFL, O_NONBLOCK);
  // The loop polls the input only while bytes are unsent, so an empty one is closed here, or the
  // child would wait for its end.
  if (input.write_end.open() && pending_input.empty() && close_input_when_written) input.write_end.reset();

  const auto deadline = request.time_limit.count() > 0 ? std::optional(Clock::now() + request.time_limit) : std::nullopt;
  std::size_t kept[2] = {0, 0};
  char buffer[65536];
  bool stop = false;

  while (output->read_end.open() || error->read_end.open()) {
    if (request.cancel && request.cancel->load(std::memory_order_relaxed)) {
      outcome.cancelled = true;
      break;
    }
    int wait_ms = 50;
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) {
        outcome.timed_out = true;
        break;
      }
      // With 20 ms left the wait is 20; with 300 left it stays at 50, so that the cancel flag is
      // looked at in time.
      wait_ms = static_cast<int>(std::min<long long>(wait_ms, left));
    }
    if (!request.cancel && !deadline) wait_ms = -1;

    pollfd fds[3];
    int count = 0;
    int output_index = -1, error_index = -1, input_index = -1;
    if (output->read_end.open()) {
      output_index = count;
      fds[count++] = {output->read_end.get(), POLLIN, 0};
    }
    if (error->read_end.open()) {
      error_index = count;
      fds[count++] = {error->read_end.get(), POLLIN, 0};
    }
    // Polling with nothing to send would wake the loop over and over, since a pipe with room is
    // reported as writable.
    if (input.write_end.open() && input_offset < pending_input.size()) {
      input_index = count;
      fds[count++] = {input.write_end.get(), POLLOUT, 0};
    }
    const int ready = ::poll(fds, static_cast<nfds_t>(count), wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }

    if (input_index >= 0 && (fds[input_index].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t written = write_without_sigpipe(input.write_end.get(), pending_input.data() + input_offset,
                                                    pending_input.size() - input_offset);
      if (written > 0) input_offset += static_cast<std::size_t>(written);
      if (written < 0 && errno != EAGAIN && errno != EINTR) {
        // A child that no longer reads its input has not failed: the run goes on and its output is
        // still collected.
        input.write_end.reset();
      } else if (input_offset == pending_input.size()) {
        wipe(pending_input);
        input_offset = 0;
        if (close_input_when_written) input.write_end.reset();
      }
    }

    for (const auto& [index, stream] : {std::pair{output_index, ProcessStream::Output},
                                       std::pair{error_index, ProcessStream::Error}}) {
      // A hang-up is read as well: bytes left in the pipe come out first, and a read of 0 then
      // closes the end.
      if (index < 0 || stop || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      FileDescriptor& end = stream == ProcessStream::Output ? output->read_end : error->read_end;
      const ssize_t got = ::read(end.get(), buffer, sizeof buffer);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        end.reset();
        continue;
      }
      const std::string_view piece(buffer, static_cast<std::size_t>(got));
      const int which = stream == ProcessStream::Output ? 0 : 1;
      if (request.keep_output) {
        // The min keeps the subtraction from wrapping. With a limit of 10 and 8 kept, a piece of 5
        // has room 2: two bytes are added and the run stops. A piece of 2 fits exactly and the run
        // goes on.
        const std::size_t room = request.output_limit - std::min(request.output_limit, kept[which]);
        std::string& target = which == 0 ? outcome.standard_output : outcome.standard_error;
        target.append(piece.substr(0, std::min(room, piece.size())));
        if (piece.size() > room) {
          outcome.output_limit_reached = true;
          stop = true;
        }
      } else if (kept[which] + piece.size() > request.output_limit && !request.on_output) {
        // Reached only when output is neither kept nor handed to a reader; a reader without
        // keep_output has no limit.
        outcome.output_limit_reached = true;
        stop = true;
      }
      kept[which] += piece.size();
      if (request.on_output && !stop) {
        ProcessReply reply = request.on_output(stream, piece);
        if (reply.stop) {
          outcome.stopped_by_reader = true;
          stop = true;
        }
        if (!reply.write.empty() && input.write_end.open()) {
          pending_input.append(reply.write);
        }
        wipe(reply.write);
        if (reply.close_input) {
          close_input_when_written = true;
          // With bytes still unsent, the close is left to the write branch above, after the last
          // of them.
          if (pending_input.size() == input_offset) input.write_end.reset();
        }
      }
    }
    if (stop) break;
  }

  wipe(pending_input);
  if (outcome.timed_out && request.leave_running_at_time_limit && !outcome.cancelled && !stop) {
    input.write_end.reset();
    output->read_end.reset();
    error->read_end.reset();
    outcome.left_running = true;
    // Without a waitpid the child would stay a zombie once it ends. The thread copies the pid
    // because it outlives this call.
    std::thread([child] {
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return outcome;
  }
  if (outcome.ended_early()) kill_group(child);
  input.write_end.reset();
  output->read_end.reset();
  error->read_end.reset();
  reap(child, outcome);
  return outcome;
}

}  // namespace quillmere::platform
