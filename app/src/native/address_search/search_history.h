#pragma once
// The recent searches: newest first, at most ten, each once (byte for byte),
// none empty or of several lines; stored as one text, newest first, joined
// by line feeds.

#include <string>
#include <string_view>
#include <vector>

namespace quillmere::native {

inline constexpr std::size_t native_search_history_limit = 10;

// Records the text, trimmed of white space, as the newest search: an equal
// entry moves to the front, the eleventh drops off. Nothing for a text that
// trims to nothing or holds a line feed; gives whether it recorded.
bool native_search_history_record(std::vector<std::string>& history, std::string_view text);
void native_search_history_remove(std::vector<std::string>& history, std::string_view text);

// The entries recorded again from the oldest, so the stored text obeys the
// rules whatever the list holds.
std::string native_search_history_storage_value(const std::vector<std::string>& history);
// Lines (a CR before the LF dropped) recorded from the last to the first: the
// first line is the newest; of more than ten only the first ten remain.
std::vector<std::string> native_search_history_from_storage_value(std::string_view text);

}  // namespace quillmere::native
