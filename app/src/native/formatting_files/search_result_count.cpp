/*
 * Takes the singular noun for a count of exactly 1 and the plural otherwise, 0 included, then
 * fills both into one localized sentence.
 */
#include "native/formatting_files/search_result_count.h"

#include "native/localization/localization.h"

namespace quillmere::native {

std::string format_search_result_count(std::size_t count) {
  const std::string number = std::to_string(count);
  const std::string noun = native_text(count == 1 ? "status.search_result_one" : "status.search_result_many");
  return native_format_text("status.search_result", {{"count", number}, {"noun", noun}});
}

}  // namespace quillmere::native
