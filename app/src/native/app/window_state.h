#pragma once
// What the application keeps of the window shell's own state: the last title
// sent, so that a new one is sent only when it differs.

#include <optional>
#include <string>

namespace quillmere::native {

struct NativeWindowState {
  std::optional<std::string> window_title_sent;
};

}  // namespace quillmere::native
