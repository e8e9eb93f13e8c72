#include "native/file_list/file_item_interaction_state.h"

#include <algorithm>

namespace quillmere::native {
namespace {

// Below this many selected paths a direct search is cheaper than a set.
constexpr std::size_t kDirectSearchLimit = 32;

}  // namespace

void NativeSelectedPathLookup::refresh(const std::vector<std::filesystem::path>& selected) {
  selected_ = &selected;
  if (selected.size() <= kDirectSearchLimit) {
    if (!copy_.empty()) {
      copy_.clear();
      set_.clear();
    }
    return;
  }
  if (copy_ == selected) return;
  copy_ = selected;
  set_.clear();
  set_.reserve(copy_.size());
  for (const std::filesystem::path& path : copy_) set_.insert(path.native());
}

bool NativeSelectedPathLookup::contains(const std::filesystem::path& path) const {
  if (selected_ == nullptr) return false;
  if (copy_.empty()) return std::find(selected_->begin(), selected_->end(), path) != selected_->end();
  return set_.contains(path.native());
}

}  // namespace quillmere::native
