#pragma once
// An X server of the test's own (Xvfb on a free display number, chosen by
// the server itself), so that tests of the clipboard never meet another
// test's clipboard, and programs started on it in the background.
//
//   PrivateXDisplay display;
//   if (!display.ready()) GTEST_SKIP() << "Xvfb is not installed";
//   BackgroundProgram owner({"xclip", "-i", "-quiet", "-selection", "clipboard"}, display.name(), "text");

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quillmere::testing {

// Starts `arguments` (looked up in PATH) with DISPLAY set to `display`,
// standard input fed with `input` (then closed) or /dev/null, output and
// errors discarded. The pid, or -1.
inline pid_t spawn_on_display(const std::vector<std::string>& arguments, const std::string& display,
                              const std::optional<std::string>& input, int extra_output_fd = -1) {
  std::vector<std::string> environment_text;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "DISPLAY=", 8) != 0) environment_text.emplace_back(*entry);
  }
  environment_text.push_back("DISPLAY=" + display);
  std::vector<char*> environment;
  for (std::string& entry : environment_text) environment.push_back(entry.data());
  environment.push_back(nullptr);
  std::vector<std::string> argument_text = arguments;
  std::vector<char*> argv;
  for (std::string& argument : argument_text) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int input_pipe[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input) {
    if (pipe2(input_pipe, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, input_pipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (extra_output_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, extra_output_fd, 3);
  }
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  if (input) {
    ::close(input_pipe[0]);
    if (started == 0) {
      const char* data = input->data();
      std::size_t left = input->size();
      while (left > 0) {
        const ssize_t written = ::write(input_pipe[1], data, left);
        if (written <= 0) break;
        data += written;
        left -= static_cast<std::size_t>(written);
      }
    }
    ::close(input_pipe[1]);
  }
  return started == 0 ? pid : -1;
}

inline bool program_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = folders.find(':', start);
    const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// A program in the background for the length of a test; ended (SIGTERM,
// then SIGKILL) and reaped by the destructor.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::vector<std::string>& arguments, const std::string& display,
                    const std::optional<std::string>& input = std::nullopt)
      : pid_(spawn_on_display(arguments, display, input)) {}
  ~BackgroundProgram() { stop(); }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool started() const { return pid_ > 0; }
  bool running() const {
    if (pid_ <= 0) return false;
    int status = 0;
    return ::waitpid(pid_, &status, WNOHANG) == 0;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

class PrivateXDisplay {
 public:
  PrivateXDisplay() {
    if (!program_on_path("Xvfb")) return;
    int display_pipe[2];
    if (pipe2(display_pipe, O_CLOEXEC) != 0) return;
    // -noreset: a client connecting while the server resets after its last
    // client left is refused.
    server_pid_ =
        spawn_on_display({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24"}, "",
                         std::nullopt, display_pipe[1]);
    ::close(display_pipe[1]);
    if (server_pid_ <= 0) {
      ::close(display_pipe[0]);
      return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (::read(display_pipe[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(display_pipe[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~PrivateXDisplay() {
    if (server_pid_ > 0) {
      ::kill(server_pid_, SIGTERM);
      int status = 0;
      ::waitpid(server_pid_, &status, 0);
    }
  }
  PrivateXDisplay(const PrivateXDisplay&) = delete;
  PrivateXDisplay& operator=(const PrivateXDisplay&) = delete;

  bool ready() const { return !name_.empty(); }
  const std::string& name() const { return name_; }

 private:
  pid_t server_pid_ = -1;
  std::string name_;
};

}  // namespace quillmere::testing
