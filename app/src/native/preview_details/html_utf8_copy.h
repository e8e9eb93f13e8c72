#pragma once
// The UTF-8 copy of an HTML page that the renderer program is given: marked
// with a byte order mark so that the page is read as UTF-8, and based in the
// page's own folder so that its relative references still resolve.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::native {

// "file://" + the folder's bytes percent-encoded (A-Z a-z 0-9 - . / _ ~ kept)
// + "/" unless it already ends so.
std::string native_html_base_href(const std::filesystem::path& folder);

// The text of the UTF-8 copy: the byte order mark, then the page with a
// base element for `folder` when it has none (after a leading doctype).
// None when the page goes as it is: it already starts with a byte order
// mark, is not valid UTF-8, or is pure ASCII.
std::optional<std::string> native_html_utf8_copy_text(std::string_view page, const std::filesystem::path& folder);

}  // namespace quillmere::native
