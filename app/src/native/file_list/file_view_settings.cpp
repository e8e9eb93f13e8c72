/*
 * Supplies a starting column count for a view mode, with modes outside the four icon sizes falling
 * to 1.
 */
#include "native/file_list/file_view_settings.h"

namespace quillmere::native {

std::uint64_t native_default_grid_columns(NativeFileViewMode mode) {
  switch (mode) {
    case NativeFileViewMode::SmallIcons: return 5;
    case NativeFileViewMode::MediumIcons:
    case NativeFileViewMode::LargeIcons: return 4;
    case NativeFileViewMode::ExtraLargeIcons: return 3;
    default: return 1;
  }
}

}  // namespace quillmere::native
