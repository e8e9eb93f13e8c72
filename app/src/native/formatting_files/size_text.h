#pragma once
// Sizes as the views show them.

#include <cstdint>
#include <optional>
#include <string>

namespace quillmere::native {

// The decimal digits grouped by "," in threes, in every language
// ("1,234,567").
std::string format_grouped_u64(std::uint64_t value);

// The Size cell of the file lists: the empty text without a size (folders,
// quick listings); otherwise the size in kilobytes of 1024 bytes, any
// fraction counted up, grouped, and " KB" in every language ("0 KB",
// "1 KB", "1,024 KB").
std::string format_file_list_size_cell(const std::optional<std::uint64_t>& size);

}  // namespace quillmere::native
