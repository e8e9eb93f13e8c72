#pragma once
// Starting the program again: the path of the running executable, and a start
// of a program that goes on by itself (a new window is a new process that
// outlives nothing of this one and is never waited for by the window).

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system_result.h"

namespace quillmere::platform {

// The running executable (/proc/self/exe, links resolved).
SysResult<std::filesystem::path> running_executable_path();

// Starts arguments[0] (a path; PATH is not searched) with the arguments, in a
// session of its own so that it outlives a closed terminal, with the standard
// streams of this process. It is not waited for: a detached thread of its own
// reaps it when it ends, so that no finished child is left behind.
SysStatus start_detached_program(const std::vector<std::string>& arguments);

}  // namespace quillmere::platform
