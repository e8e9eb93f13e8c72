/*
 * Writes numbers with grouped digits and, on top of that, the size cell of the file lists.
 */
#include "native/formatting_files/size_text.h"

namespace quillmere::native {

std::string format_grouped_u64(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  text.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: "1234567" gets one with 6
    // left and one with 3 left.
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

std::string format_file_list_size_cell(const std::optional<std::uint64_t>& size) {
  if (!size) return {};
  // Divided first, so that the largest sizes do not wrap around.
  const std::uint64_t kilobytes = *size / 1024 + (*size % 1024 != 0 ? 1 : 0);
  return format_grouped_u64(kilobytes) + " KB";
}

}  // namespace quillmere::native
