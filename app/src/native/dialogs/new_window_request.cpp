/*
 * Opens another window by starting the running executable again as a detached program. One
 * function builds the arguments; the other resolves the executable and the folder, puts the
 * executable first and starts the whole list, returning the first step's error that occurs.
 */
#include "native/dialogs/new_window_request.h"

#include "platform/program_start.h"

namespace quillmere::native {

std::vector<std::string> native_new_window_arguments(const std::filesystem::path& folder,
                                                     std::optional<std::pair<int, int>> position) {
  std::vector<std::string> arguments;
  // Without a position the option is left out entirely. A position of -5 and 20 gives
  // "--window-position=-5,20"; the folder follows as the last argument.
  if (position) {
    arguments.push_back("--window-position=" + std::to_string(position->first) + "," +
                        std::to_string(position->second));
  }
  arguments.push_back(folder.native());
  return arguments;
}

Status execute_native_new_window_request(const std::filesystem::path& folder,
                                         std::optional<std::pair<int, int>> position) {
  auto executable = platform::running_executable_path();
  if (!executable) return fail_errno(executable.error());
  // An absolute folder can never be read as one of the program's options.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return fail_errno(error.value());
  std::vector<std::string> program = {executable->native()};
  // The arguments come in a temporary list that lives until the loop ends, so its strings can be
  // moved out.
  for (std::string& argument : native_new_window_arguments(absolute, position)) program.push_back(std::move(argument));
  auto started = platform::start_detached_program(program);
  if (!started) return fail_errno(started.error());
  return {};
}

}  // namespace quillmere::native
