#pragma once
// The window's clock: every timed step and remembered moment uses it.

#include <chrono>

namespace quillmere::native {

using NativeInstant = std::chrono::steady_clock::time_point;

}  // namespace quillmere::native
