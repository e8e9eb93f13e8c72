#pragma once
// The count of search results in status texts.

#include <cstddef>
#include <string>

namespace quillmere::native {

// "1 search result.", "12 search results."
std::string format_search_result_count(std::size_t count);

}  // namespace quillmere::native
