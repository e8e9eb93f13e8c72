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
// The same, added at the end of `out`.
void append_percent_encoded(std::string& out, std::string_view bytes);

// Whether `text` is exactly what `file_url_from_path` gives for its path: a
// local "file:///" URL whose escapes are all needed and in capitals, none of
// them a zero byte.
bool is_written_file_url(std::string_view text);

// Only local URLs: "file:///…" or "file://localhost/…".
Result<std::filesystem::path> path_from_file_url(std::string_view text);
// The same path's bytes into `bytes` (its earlier contents replaced), without
// making a path of them; false where `path_from_file_url` fails.
bool path_bytes_from_file_url(std::string_view text, std::string& bytes);

// %XY becomes its byte; malformed escapes stay literally. The bytes are the
// path's bytes exactly, UTF-8 or not.
std::filesystem::path percent_decode_path(std::string_view text);
// The same bytes added at the end of `out`.
void append_percent_decoded(std::string& out, std::string_view text);

}  // namespace quillmere
