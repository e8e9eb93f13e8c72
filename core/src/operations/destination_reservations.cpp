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

void DestinationReservations::insert(std::filesystem::path path) {
  std::string key = normalized_path_key(path);
  if (is_valid_utf8(key)) folded_.insert(ascii_lower(key));
  exact_.insert(std::move(key));
}

bool DestinationReservations::contains(const std::filesystem::path& path) const {
  const std::string key = normalized_path_key(path);
  if (exact_.contains(key)) return true;
  return is_valid_utf8(key) && folded_.contains(ascii_lower(key));
}

std::filesystem::path unique_destination_path_avoiding(const std::filesystem::path& candidate, bool is_folder,
                                                       const DestinationReservations& reservations) {
  if (!path_entry_exists(candidate) && !reservations.contains(candidate)) return candidate;
  const std::filesystem::path parent = path_parent(candidate).value_or(std::filesystem::path());
  std::optional<std::string> base = is_folder ? path_file_name(candidate) : path_file_stem(candidate);
  if (!base || !is_valid_utf8(*base)) base = "item";
  std::optional<std::string> extension;
  if (!is_folder) extension = path_extension(candidate);
  if (extension && !is_valid_utf8(*extension)) extension.reset();
  for (unsigned long long n = 2;; ++n) {
    std::string tail = " " + std::to_string(n);
    if (extension) tail += "." + *extension;
    std::filesystem::path next = parent / name_within_limit("", *base, tail);
    if (!path_entry_exists(next) && !reservations.contains(next)) return next;
  }
}

}  // namespace quillmere
