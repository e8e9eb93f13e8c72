#pragma once
// What goes on the system pasteboard so that other file managers can paste
// the window's clipboard.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/payload.h"
#include "io_error.h"

namespace quillmere {

struct FinderPasteboardPlan {
  std::array<std::string_view, 2> pasteboard_types{"public.file-url", "public.utf8-plain-text"};
  std::vector<std::string> file_urls;
  std::string plain_text;  // URL texts joined with "\n"
  std::string applescript;
  DropEffect effect = DropEffect::Copy;
  bool cut = false;

  // Fails with the file-URL errors when an item is not a local file URL.
  static Result<FinderPasteboardPlan> from_payload(const ClipboardPayload& payload);

  bool operator==(const FinderPasteboardPlan&) const = default;
};

// "set the clipboard to POSIX file "…"" for one path, braces otherwise.
std::string finder_clipboard_applescript(const std::vector<std::filesystem::path>& paths);

}  // namespace quillmere
