#pragma once
// Where the running program's executable lives.

#include <filesystem>

#include "platform/system_result.h"

namespace quillmere::platform {

// The absolute path of the running executable (/proc/self/exe).
SysResult<std::filesystem::path> running_executable_path();

}  // namespace quillmere::platform
