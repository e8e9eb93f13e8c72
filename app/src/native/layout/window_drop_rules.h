#pragma once
// What becomes of files dropped onto the window from outside.

#include <filesystem>
#include <span>
#include <vector>

namespace quillmere::native {

enum class NativeWindowDropDecision : std::uint8_t {
  Discard,            // not a folder view, a dialog open, already here, or our own drag back
  DropsTargetItself,  // one of the files is the target folder: nothing to copy
  Copy,               // copy the files into the target folder
};

struct NativeWindowDropFacts {
  bool shows_folder = false;  // the window shows a real folder
  bool dialog_open = false;   // a modal dialog or the About dialog
};

// The drop of `paths` into `target`. Files that all lie in the target
// already are not copied onto themselves, nor is the window's own drag out
// to another program when it comes back unchanged.
NativeWindowDropDecision native_window_drop_decision(std::span<const std::filesystem::path> paths,
                                                     const std::filesystem::path& target,
                                                     const NativeWindowDropFacts& facts,
                                                     std::span<const std::filesystem::path> own_drag_out);

}  // namespace quillmere::native
