#pragma once
// The desktop's light or dark preference, which "Follow the system" takes: a
// watch on a thread of its own keeps it current and asks for a repaint when it
// changes; the frame only reads the answer.
#include <memory>

#include "platform/desktop_color_scheme.h"

namespace quillmere::native {

struct NativeDesktopColorSchemeState {
  std::unique_ptr<platform::DesktopColorSchemeWatch> watch;

  // Light until the watch has answered, and where it cannot.
  bool prefers_dark() const { return watch != nullptr && watch->prefers_dark(); }
};

}  // namespace quillmere::native
