#pragma once
// Counts of items in status texts. Counts are plain decimal digits in every
// language; exactly 1 takes the noun for one, every other count (0 included)
// the noun for many.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "clipboard/payload.h"
#include "native/localization/localization.h"

namespace quillmere::native {

// The text of `one_key` for 1, of `many_key` otherwise.
std::string native_count_noun(std::uint64_t count, std::string_view one_key, std::string_view many_key);

// The text of `one_key` for 1, of `many_key` otherwise, with "{count}" in
// plain digits and the other placeholders from `arguments`
// ("1 item in folder", "3 items in folder").
std::string native_count_text(std::uint64_t count, std::string_view one_key, std::string_view many_key,
                              std::initializer_list<NativeTextArgument> arguments = {});

// "{count} {noun} {action}." with the noun "item" for 1 and "items"
// otherwise, and the text of the action key ("3 items selected.").
std::string format_item_count(std::size_t count, std::string_view action_key);

// "{count} {noun} remaining."
std::string format_remaining_count(std::uint64_t count);

// The item count text, and when operations are still queued, one space and
// "{count} {noun} pending." ("2 items copied. 3 operations pending.").
std::string format_operation_progress(std::uint64_t count, std::string_view action_key, std::uint64_t queued);

// "Dragging {count} {noun} to {action}." with "copy" or "move".
std::string native_active_drag_status_text(DropEffect effect, std::uint64_t count);

}  // namespace quillmere::native
