/*
 * Answers whether a path is selected, by searching the caller's vector for up to 32 paths and
 * through a hashed copy above that. An empty copy_ is what sends the queries to the direct search.
 * refresh must run before the queries: it stores a pointer to the caller's vector, which has to
 * outlive them. follow_removal updates the copy and the set in place when paths leave a large
 * selection.
 */
#include "native/file_list/file_item_interaction_state.h"

#include <algorithm>

#include "native/file_list/listing/selection_after_merge.h"

namespace quillmere::native {
namespace {

// Below this many selected paths a direct search is cheaper than a set.
constexpr std::size_t kDirectSearchLimit = 32;

}  // namespace

void NativeSelectedPathLookup::refresh(const std::vector<std::filesystem::path>& selected,
                                       std::uint64_t selection_revision) {
  selected_ = &selected;
  if (selected.size() <= kDirectSearchLimit) {
    seen_.reset();
    if (!copy_.empty()) {
      copy_.clear();
      set_.clear();
    }
    return;
  }
  // Revision, address and length together stand for the selection's content, which spares the
  // path-by-path comparison below.
  const Seen now{selection_revision, selected.data(), selected.size()};
  if (seen_ == now) return;
  seen_ = now;
  // Path equality works by components, so "a//b" equals "a/b"; the set holds exact texts, so texts
  // are compared here.
  const auto same_text = [](const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.native() == b.native();
  };
  // The stamp can change while the paths do not, as when the vector was reallocated; the set and
  // large_revision_ then stay as they are.
  if (std::equal(copy_.begin(), copy_.end(), selected.begin(), selected.end(), same_text)) return;
  ++large_revision_;
  copy_ = selected;
  set_.clear();
  set_.reserve(copy_.size());
  for (const std::filesystem::path& path : copy_) set_.insert(path.native());
}

bool NativeSelectedPathLookup::follow_removal(const std::vector<std::filesystem::path>& selected,
                                              std::uint64_t revision_before, std::uint64_t selection_revision,
                                              std::span<const std::filesystem::path> gone) {
  // The sizes must add up: a copy of 100 paths with 3 gone needs a selection of 97. At 32 or fewer
  // the next refresh drops the copy instead.
  if (selected.size() <= kDirectSearchLimit || copy_.empty() || !seen_ ||
      seen_->selection_revision != revision_before || copy_.size() != selected.size() + gone.size()) {
    return false;
  }
  if (!gone.empty()) {
    native_erase_gone_paths(copy_, gone);
    for (const std::filesystem::path& path : gone) set_.erase(path.native());
    ++large_revision_;
  }
  if (copy_.size() != selected.size()) {
    // The paths differed otherwise too: worked out afresh by the next refresh.
    copy_.clear();
    set_.clear();
    seen_.reset();
    return false;
  }
  seen_ = Seen{selection_revision, selected.data(), selected.size()};
  return true;
}

bool NativeSelectedPathLookup::contains_text(const std::string& path_text) const {
  if (selected_ == nullptr) return false;
  if (copy_.empty()) {
    return std::any_of(selected_->begin(), selected_->end(),
                       [&](const std::filesystem::path& path) { return path.native() == path_text; });
  }
  return set_.contains(path_text);
}

bool NativeSelectedPathLookup::contains(const std::filesystem::path& path) const {
  if (selected_ == nullptr) return false;
  if (copy_.empty()) return std::find(selected_->begin(), selected_->end(), path) != selected_->end();
  return set_.contains(path.native());
}

}  // namespace quillmere::native
