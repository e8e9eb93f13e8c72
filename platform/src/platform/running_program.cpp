/*
 * Resolves the /proc/self/exe link to the running executable, handing back the errno when that
 * fails.
 */
#include "platform/running_program.h"

#include <system_error>

namespace quillmere::platform {

SysResult<std::filesystem::path> running_executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return sys_fail(error.value());
  return path;
}

}  // namespace quillmere::platform
