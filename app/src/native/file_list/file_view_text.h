#pragma once
// The one door through which the file view's rules read their visible texts:
// a dotted key in the current language, with named "{placeholder}" values.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quillmere::native {

using FileViewTextArgument = std::pair<std::string_view, std::string_view>;

std::string file_view_text(std::string_view key);
std::string file_view_format_text(std::string_view key, std::initializer_list<FileViewTextArgument> arguments);

}  // namespace quillmere::native
