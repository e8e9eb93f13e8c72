#pragma once
// How a click or a key move changes the selection.

#include <cstdint>

namespace quillmere::native {

// Replace: the path alone. Toggle: added or removed. Range: the entries from
// the anchor to the path.
enum class NativeSelectionMode : std::uint8_t { Replace = 0, Toggle = 1, Range = 2 };

}  // namespace quillmere::native
