/*
 * Finds the running executable through /proc and spawns programs that go on by themselves.
 * start_detached_program checks the arguments, builds the argument array, spawns, and passes the
 * child's pid to a background job that waits for it, so the caller learns only whether the spawn
 * succeeded.
 */
#include "platform/program_start.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/background_job.h"

extern char** environ;

namespace quillmere::platform {

SysResult<std::filesystem::path> running_executable_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return sys_fail(error.value());
  return path;
}

SysStatus start_detached_program(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front().empty()) return sys_fail(EINVAL);
  for (const std::string& argument : arguments) {
    // c_str() would end at the zero byte, so the child would get a shortened argument.
    if (argument.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  }
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The pointers borrow the strings of `arguments`, which stay alive throughout the spawn.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error number rather than setting errno.
  if (spawned != 0) return sys_fail(spawned);
  spawn_background_job([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  });
  return {};
}

}  // namespace quillmere::platform
