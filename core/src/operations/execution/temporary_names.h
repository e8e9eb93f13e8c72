#pragma once
// The hidden names an operation gives the items it holds for a while: a
// copy under construction, and the old item of a replace set aside. Each
// carries the operation's own id, so that two operations (two windows
// replacing the same item, or a stale journal of a crashed window) never
// meet on one name, and so that the next start can tell a name its
// operation made from any other.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// 16 lowercase hex digits, new for every operation.
std::string new_operation_id();
bool is_operation_id(std::string_view text);

// "." + name + ".zqm-partial-" + operation id + "-" + 8 random hex digits,
// the name shortened to fit the limit of a name.
std::string temporary_copy_name(std::string_view name, std::string_view operation_id);
// Whether `name` has that shape for this operation.
bool is_temporary_copy_name(std::string_view name, std::string_view operation_id);

// Whether `name` may be a copy under construction, by any operation, of an
// item called `item_name` (whose name may have been shortened in it).
bool may_be_temporary_copy_of(std::string_view name, std::string_view item_name);
// The same for an item set aside by a replace of `item_name`.
bool may_be_set_aside_of(std::string_view name, std::string_view item_name);

// "." + name + ".zqm-replace-" + operation id + "-" + n, shortened the same way.
std::string set_aside_name(std::string_view name, std::string_view operation_id, std::uint64_t n);
// Whether `name` is set_aside_name(destination_name, operation_id, n) for some n.
bool is_set_aside_name(std::string_view name, std::string_view destination_name, std::string_view operation_id);

}  // namespace quillmere
