#pragma once
// The picture of a copied image file as PNG data, for the programs that
// paste pictures rather than files. Made only when such a program asks, on
// the clipboard's thread, never at copy time: a PNG file gives its own
// bytes; any other picture stb_image decodes is decoded and encoded as PNG,
// a JPEG turned upright by its EXIF orientation first.
// Files and pictures beyond the limits give nothing, so a huge or hostile
// file never takes the memory of the window.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillmere::native {

inline constexpr std::uint64_t native_pasteboard_image_byte_limit = std::uint64_t{64} << 20;
inline constexpr std::uint64_t native_pasteboard_image_pixel_limit = 50'000'000;

// Whether a copied item offers its picture: a file whose kind, by name, is
// Image.
bool native_pasteboard_offers_image(const std::filesystem::path& path);

// The PNG data of the picture in the file, or none.
std::optional<std::string> native_pasteboard_png_for_file(const std::filesystem::path& path);

}  // namespace quillmere::native
