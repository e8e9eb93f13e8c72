#include "operations/file_operation.h"

#include <algorithm>
#include <limits>

namespace quillmere {

FileOperationKind replacing_kind(FileOperationKind kind) {
  switch (kind) {
    case FileOperationKind::Copy: return FileOperationKind::CopyReplacing;
    case FileOperationKind::Move: return FileOperationKind::MoveReplacing;
    default: return kind;
  }
}

namespace {

std::uint64_t saturating_times_100(std::uint64_t value) {
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  return value > max / 100 ? max : value * 100;
}

}  // namespace

std::uint64_t FileOperationProgress::progress_percent() const {
  std::uint64_t percent = 0;
  if (total_bytes != 0) {
    percent = saturating_times_100(completed_bytes) / total_bytes;
  } else if (total_items != 0) {
    percent = saturating_times_100(completed_items) / total_items;
  }
  return std::min<std::uint64_t>(percent, 100);
}

}  // namespace quillmere
