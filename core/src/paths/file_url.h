#pragma once
// Paths travel through the clipboard, drags and the pasteboard as file URL
// texts.

#include <filesystem>
#include <string>
#include <string_view>

#include "io_error.h"

namespace quillmere {

// "file://" and the percent-encoded bytes of the path; only ASCII letters,
// digits and - . / _ ~ stay as they are.
std::string file_url_from_path(const std::filesystem::path& path);
// The same encoding of any bytes, without the scheme.
std::string percent_encode_bytes(std::string_view bytes);

// Only local URLs: "file:///…" or "file://localhost/…".
Result<std::filesystem::path> path_from_file_url(std::string_view text);

// %XY becomes its byte; malformed escapes stay literally. The bytes are the
// path's bytes exactly, UTF-8 or not.
std::filesystem::path percent_decode_path(std::string_view text);

}  // namespace quillmere
