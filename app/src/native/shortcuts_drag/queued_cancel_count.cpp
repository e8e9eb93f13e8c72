/*
 * Builds a localized status text in two steps: the count picks the singular or plural noun, then
 * number and noun fill the sentence's template.
 */
#include "native/shortcuts_drag/queued_cancel_count.h"

#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"

namespace quillmere::native {

std::string format_queued_cancel_count(std::uint64_t count) {
  const std::string number = std::to_string(count);
  const std::string noun = native_count_noun(count, "status.queued_item_one", "status.queued_item_many");
  return native_format_text("status.queued_cancelled", {{"count", number}, {"noun", noun}});
}

}  // namespace quillmere::native
