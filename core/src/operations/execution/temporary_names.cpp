/*
 * Builds the hidden names out of a dot, the item's name and a marker tail, and recognises them
 * again by text alone, without looking at the disk. Recognition comes in two strengths: the is_
 * functions demand the id of one given operation, while the may_be_ ones accept any id and compare
 * the item's name instead. A change to how a name is built must be matched in its recognisers.
 */
#include "operations/execution/temporary_names.h"

#include <charconv>
#include <random>

#include "paths/name_limit.h"
#include "text/utf8.h"

namespace quillmere {

namespace {

constexpr std::string_view copy_marker = ".zqm-partial-";
constexpr std::string_view set_aside_marker = ".zqm-replace-";
constexpr std::size_t operation_id_digits = 16;
constexpr std::size_t copy_tail_digits = 8;

std::string random_hex(std::size_t digits) {
  static constexpr char hex[] = "0123456789abcdef";
  std::random_device random;
  std::string out;
  while (out.size() < digits) {
    // One draw gives eight digits, lowest four bits first, so an operation id takes two draws and
    // a copy's tail takes one.
    std::uint32_t value = random();
    for (int k = 0; k < 8 && out.size() < digits; ++k, value >>= 4) out += hex[value & 0xF];
  }
  return out;
}

// Empty text passes, so callers fix the length themselves.
bool is_lower_hex(std::string_view text) {
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string new_operation_id() { return random_hex(operation_id_digits); }

bool is_operation_id(std::string_view text) { return text.size() == operation_id_digits && is_lower_hex(text); }

std::string temporary_copy_name(std::string_view name, std::string_view operation_id) {
  std::string tail(copy_marker);
  tail += operation_id;
  tail += '-';
  tail += random_hex(copy_tail_digits);
  return name_within_limit(".", lossy_utf8(name), tail);
}

bool is_temporary_copy_name(std::string_view name, std::string_view operation_id) {
  std::string tail(copy_marker);
  tail += operation_id;
  tail += '-';
  // The length is checked before the cuts below: on a shorter name, size minus 8 would wrap around
  // and substr would throw. With a 13-character marker, a 16-digit id and two further characters,
  // the shortest accepted name has 39.
  if (!is_operation_id(operation_id) || !name.starts_with('.') || name.size() < 1 + tail.size() + copy_tail_digits) {
    return false;
  }
  const std::string_view digits = name.substr(name.size() - copy_tail_digits);
  const std::string_view before = name.substr(0, name.size() - copy_tail_digits);
  return is_lower_hex(digits) && before.ends_with(tail);
}

namespace {

// "." + the item's name (shortened only where the whole name reached the
// limit of a name) + the marker.
bool names_item_before(std::string_view name, std::string_view marker_text, std::string_view item_name) {
  // The last marker counts, because the item's own name may contain one. In ".a.zqm-partial-…" it
  // is found at 2, leaving "a"; a marker at 1 would leave no name at all.
  const auto marker = name.rfind(marker_text);
  if (!name.starts_with('.') || marker == std::string_view::npos || marker <= 1) return false;
  const std::string_view named = name.substr(1, marker - 1);
  constexpr std::size_t name_limit = 255;
  // Below 255 bytes nothing was cut, so "report" does not match "report.txt"; at the limit a
  // matching beginning is enough.
  return name.size() >= name_limit ? item_name.starts_with(named) : item_name == named;
}

}  // namespace

bool may_be_temporary_copy_of(std::string_view name, std::string_view item_name) {
  return names_item_before(name, copy_marker, item_name);
}

bool may_be_set_aside_of(std::string_view name, std::string_view item_name) {
  return names_item_before(name, set_aside_marker, item_name);
}

std::string set_aside_name(std::string_view name, std::string_view operation_id, std::uint64_t n) {
  std::string tail(set_aside_marker);
  tail += operation_id;
  tail += '-';
  tail += std::to_string(n);
  return name_within_limit(".", lossy_utf8(name), tail);
}

bool is_set_aside_name(std::string_view name, std::string_view destination_name, std::string_view operation_id) {
  if (!is_operation_id(operation_id)) return false;
  std::string marker(set_aside_marker);
  marker += operation_id;
  marker += '-';
  const auto at = name.rfind(marker);
  if (at == std::string_view::npos) return false;
  const std::string_view digits = name.substr(at + marker.size());
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Empty digits, trailing text and a number too large for 64 bits are all refused. So is a
  // leading zero, which std::to_string never writes for a counter starting at 1.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.starts_with('0')) return false;
  return name == set_aside_name(destination_name, operation_id, n);
}

}  // namespace quillmere
