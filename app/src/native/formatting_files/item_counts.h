#pragma once
// Counts of items in status texts.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere::native {

// "{count} {noun} {action}." with the noun "item" for 1 and "items"
// otherwise, and the text of the action key ("3 items selected.").
std::string format_item_count(std::size_t count, std::string_view action_key);

}  // namespace quillmere::native
