#pragma once
// What every pruning of the selection does: the paths `keep` refuses leave
// the selection, the anchor becomes the first one left, a refused focus
// moves to the anchor, and an empty selection has no focus.

#include <filesystem>
#include <optional>
#include <vector>

#include "native/app_state/native_quillmere_state.h"

namespace quillmere::native {

template <class Keep>
void native_retain_selection_where(NativeQuillmereState& state, Keep keep) {
  if (std::erase_if(state.selected_paths, [&keep](const std::filesystem::path& path) { return !keep(path); }) != 0) {
    state.note_selection_changed();
  }
  state.anchor_path = state.selected_paths.empty() ? std::nullopt
                                                   : std::optional<std::filesystem::path>(state.selected_paths.front());
  if (state.focus_path && !keep(*state.focus_path)) state.focus_path = state.anchor_path;
  if (state.selected_paths.empty()) state.focus_path.reset();
}

}  // namespace quillmere::native
