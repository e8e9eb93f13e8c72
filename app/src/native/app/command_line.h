#pragma once
// Reading the process arguments and the two environment overrides into the
// run options. No argument is ever rejected and nothing is printed.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "native/navigation/run_options.h"

namespace quillmere::native {

// Looks an environment variable up; none when unset.
using NativeEnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// `arguments` excludes the program name and keeps each argument's bytes.
// `current_directory` is none when it could not be read ("/" is used).
NativeRunOptions native_run_options_from_arguments(const std::vector<std::string>& arguments,
                                                   const std::optional<std::filesystem::path>& current_directory,
                                                   const NativeEnvironmentLookup& environment);

// The same for this process (its current directory and environment).
NativeRunOptions native_run_options_from_process(int argc, char** argv);

}  // namespace quillmere::native
