#include "operations/destination_reservations.h"

#include <optional>
#include <system_error>

#include "operations/entry_paths.h"
#include "paths/name_limit.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere {

DestinationReservations DestinationReservations::from_paths(std::span<const std::filesystem::path> paths) {
  DestinationReservations reservations;
  for (const auto& path : paths) reservations.insert(path);
  return reservations;
}

namespace {

bool has_ascii_upper(std::string_view text) {
  for (const char c : text) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

}  // namespace

void DestinationReservations::insert(const std::filesystem::path& path) {
  std::string key = normalized_path_key(path);
  if (is_valid_utf8(key)) {
    folded_.insert(ascii_lower(key));
  } else {
    exact_.insert(std::move(key));
  }
}

// Most keys already have their one spelling and no upper-case letter: they
// are looked up as they are, with no copy.
bool DestinationReservations::reserve_if_free(const std::filesystem::path& path) {
  std::string spelled;
  std::string_view key = path.native();
  if (!has_one_spelling(key)) {
    spelled = normalized_path_key(path);
    key = spelled;
  }
  if (!is_valid_utf8(key)) return exact_.emplace(key).second;
  if (!has_ascii_upper(key)) return folded_.emplace(key).second;
  return folded_.insert(ascii_lower(key)).second;
}

void DestinationReservations::reserve(std::size_t count) { folded_.reserve(folded_.size() + count); }

bool DestinationReservations::contains(const std::filesystem::path& path) const {
  const std::string key = normalized_path_key(path);
  if (!is_valid_utf8(key)) return exact_.contains(key);
  if (!has_ascii_upper(key)) return folded_.contains(key);
  return folded_.contains(ascii_lower(key));
}

std::filesystem::path unique_destination_path_avoiding(const std::filesystem::path& candidate, bool is_folder,
                                                       const DestinationReservations& reservations) {
  if (!path_entry_exists(candidate) && !reservations.contains(candidate)) return candidate;
  const std::filesystem::path parent = path_parent(candidate).value_or(std::filesystem::path());
  // The name's own bytes are kept, also when they are not UTF-8: the new item
  // is the old name with a number, never a made-up name.
  std::optional<std::string> base = is_folder ? path_file_name(candidate) : path_file_stem(candidate);
  if (!base || base->empty()) base = "item";
  std::optional<std::string> extension;
  if (!is_folder) extension = path_extension(candidate);
  for (unsigned long long n = 2;; ++n) {
    // Built by appending: GCC 12 misreads "literal" + string as an
    // overlapping copy (-Wrestrict) at -O3.
    std::string tail(1, ' ');
    tail += std::to_string(n);
    if (extension) {
      tail += '.';
      tail += *extension;
    }
    std::filesystem::path next = parent / name_within_limit("", *base, tail);
    if (!path_entry_exists(next) && !reservations.contains(next)) return next;
  }
}

}  // namespace quillmere
