/*
 * A long operation's counters are updated in a record owned by the caller, and the callback sees
 * that record after each change. Without a record the counting calls do nothing, yet the cancel
 * flag is still tested if there is one. The pointers are borrowed, so flag, callback and record
 * must outlive every copy of the handle.
 */
#include "archives/archive_progress.h"

#include <limits>

namespace quillmere {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Compares against the maximum minus `b` because the sum itself could wrap: adding 5 to the
  // maximum minus 1 gives the maximum, not 3.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

bool ArchiveProgress::cancel_requested() const {
  return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed);
}

Status ArchiveProgress::check_cancelled() const {
  if (cancel_requested()) return fail_cancelled();
  return {};
}

void ArchiveProgress::set_totals(std::uint64_t items, std::uint64_t bytes) {
  if (state_ == nullptr) return;
  state_->total_items = items;
  state_->total_bytes = bytes;
  report();
}

Status ArchiveProgress::begin_item(const std::filesystem::path& path, std::uint64_t bytes) {
  if (state_ != nullptr) {
    state_->current_path = path;
    state_->current_item_bytes = bytes;
    state_->current_item_completed_bytes = 0;
    report();
  }
  return check_cancelled();
}

Status ArchiveProgress::advance(std::uint64_t bytes) {
  if (state_ != nullptr) {
    state_->completed_bytes = saturating_add(state_->completed_bytes, bytes);
    state_->current_item_completed_bytes = saturating_add(state_->current_item_completed_bytes, bytes);
    report();
  }
  return check_cancelled();
}

void ArchiveProgress::end_item() {
  if (state_ == nullptr) return;
  state_->completed_items = saturating_add(state_->completed_items, 1);
  report();
}

void ArchiveProgress::report() const {
  if (state_ != nullptr && callback_ != nullptr && *callback_) (*callback_)(*state_);
}

}  // namespace quillmere
