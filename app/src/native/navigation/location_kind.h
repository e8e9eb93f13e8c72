#pragma once
// What the window shows: one of the virtual pages or an ordinary folder.

#include <cstdint>

namespace quillmere::native {

enum class NativeLocationKind : std::uint8_t { Home = 0, Gallery = 1, ThisPc = 2, Network = 3, Trash = 4, Folder = 5 };

}  // namespace quillmere::native
