/*
 * Builds localized status sentences around a count. The number is written in plain digits, the
 * count is compared with 1 to pick a singular or plural text key, and both go into a template as
 * named placeholders. Longer texts are made from the shorter ones: the progress text starts with
 * the item count sentence and adds a second one for queued work. Nothing is kept between calls.
 */
#include "native/formatting_files/item_counts.h"

#include <vector>

#include "native/localization/localization.h"

namespace quillmere::native {

std::string native_count_noun(std::uint64_t count, std::string_view one_key, std::string_view many_key) {
  return native_text(count == 1 ? one_key : many_key);
}

std::string native_count_text(std::uint64_t count, std::string_view one_key, std::string_view many_key,
                              std::initializer_list<NativeTextArgument> arguments) {
  const std::string number = std::to_string(count);
  std::vector<NativeTextArgument> all{{"count", number}};
  all.insert(all.end(), arguments.begin(), arguments.end());
  // The count picks the whole template here, not just a noun put into a shared one.
  return native_format_text(count == 1 ? one_key : many_key, all);
}

std::string format_item_count(std::size_t count, std::string_view action_key) {
  const std::string number = std::to_string(count);
  const std::string noun = native_count_noun(count, "status.item_one", "status.item_many");
  const std::string action = native_text(action_key);
  return native_format_text("status.item_action", {{"count", number}, {"noun", noun}, {"action", action}});
}

std::string format_remaining_count(std::uint64_t count) {
  const std::string number = std::to_string(count);
  const std::string noun = native_count_noun(count, "status.item_one", "status.item_many");
  return native_format_text("status.remaining", {{"count", number}, {"noun", noun}});
}

std::string format_operation_progress(std::uint64_t count, std::string_view action_key, std::uint64_t queued) {
  std::string text = format_item_count(static_cast<std::size_t>(count), action_key);
  // With an empty queue the first sentence stands alone, without a trailing space.
  if (queued == 0) return text;
  const std::string number = std::to_string(queued);
  // The queue's noun follows its own count: 1 item done with 3 queued takes the singular noun
  // first and the plural one here.
  const std::string noun = native_count_noun(queued, "status.queued_item_one", "status.queued_item_many");
  text += ' ';
  text += native_format_text("status.queued_pending", {{"count", number}, {"noun", noun}});
  return text;
}

std::string native_active_drag_status_text(DropEffect effect, std::uint64_t count) {
  const std::string number = std::to_string(count);
  const std::string noun = native_count_noun(count, "status.item_one", "status.item_many");
  // Any effect other than Move reads as a copy.
  const std::string action = native_text(effect == DropEffect::Move ? "status.drag_move" : "status.drag_copy");
  return native_format_text("status.dragging_action", {{"count", number}, {"noun", noun}, {"action", action}});
}

}  // namespace quillmere::native
