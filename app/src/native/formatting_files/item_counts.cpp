#include "native/formatting_files/item_counts.h"

#include "native/localization/localization.h"

namespace quillmere::native {

std::string format_item_count(std::size_t count, std::string_view action_key) {
  const std::string number = std::to_string(count);
  const std::string noun = native_text(count == 1 ? "status.item_one" : "status.item_many");
  const std::string action = native_text(action_key);
  return native_format_text("status.item_action", {{"count", number}, {"noun", noun}, {"action", action}});
}

}  // namespace quillmere::native
