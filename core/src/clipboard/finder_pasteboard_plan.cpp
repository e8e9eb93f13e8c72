/*
 * Turns a clipboard payload into the file URLs, plain text and AppleScript command for the
 * pasteboard. Each URL is first converted back to a path, which the script needs, so one bad URL
 * fails the whole plan before anything is built.
 */
#include "clipboard/finder_pasteboard_plan.h"

#include "paths/file_url.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

// A bare quote would end the AppleScript string and a backslash would start an escape, so both get
// a backslash: a"b becomes a\"b.
std::string script_item(const std::filesystem::path& path) {
  std::string quoted;
  for (char c : lossy_utf8(path.native())) {
    if (c == '\\') {
      quoted += "\\\\";
    } else if (c == '"') {
      quoted += "\\\"";
    } else {
      quoted += c;
    }
  }
  return "POSIX file \"" + quoted + "\"";
}

}  // namespace

Result<FinderPasteboardPlan> FinderPasteboardPlan::from_payload(const ClipboardPayload& payload) {
  std::vector<std::filesystem::path> paths;
  paths.reserve(payload.urls.size());
  for (const auto& url : payload.urls) {
    auto path = path_from_file_url(url);
    if (!path) return std::unexpected(path.error());
    paths.push_back(std::move(*path));
  }
  FinderPasteboardPlan plan;
  plan.file_urls = payload.urls;
  for (std::size_t i = 0; i < payload.urls.size(); ++i) {
    if (i > 0) plan.plain_text += '\n';
    plan.plain_text += payload.urls[i];
  }
  plan.applescript = finder_clipboard_applescript(paths);
  plan.effect = payload.effect;
  plan.cut = payload.effect == DropEffect::Move;
  return plan;
}

std::string finder_clipboard_applescript(const std::vector<std::filesystem::path>& paths) {
  if (paths.size() == 1) return "set the clipboard to " + script_item(paths.front());
  // An empty list also comes here and gives "set the clipboard to {}".
  std::string script = "set the clipboard to {";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) script += ", ";
    script += script_item(paths[i]);
  }
  return script + "}";
}

}  // namespace quillmere
