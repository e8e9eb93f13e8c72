#include "native/dialogs/new_window_request.h"

#include "platform/program_start.h"

namespace quillmere::native {

Status execute_native_new_window_request(const std::filesystem::path& folder) {
  auto executable = platform::running_executable_path();
  if (!executable) return fail_errno(executable.error());
  // An absolute folder can never be read as one of the program's options.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return fail_errno(error.value());
  auto started = platform::start_detached_program({executable->native(), absolute.native()});
  if (!started) return fail_errno(started.error());
  return {};
}

}  // namespace quillmere::native
