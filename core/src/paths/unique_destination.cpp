/*
 * Finds a name that is free in a folder by trying numbered candidates until target_exists says no.
 * Nothing is created here, so a result describes the moment of the check.
 */
#include "paths/unique_destination.h"

#include <string>
#include <system_error>

#include "paths/name_limit.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

// Metadata readable, following links.
bool target_exists(const std::filesystem::path& path) {
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  // A link whose target is missing sets ec too, so its name counts as free.
  return !ec;
}

}  // namespace

std::filesystem::path unique_destination_path(const std::filesystem::path& path) {
  if (!target_exists(path)) return path;
  const std::filesystem::path parent = path_parent(path).value_or(std::filesystem::path());
  std::string base = "item";
  // A missing or non-UTF-8 stem leaves "item" as the base.
  if (auto stem = path_file_stem(path); stem && is_valid_utf8(*stem)) base = *stem;
  auto extension = path_extension(path);
  if (extension && !is_valid_utf8(*extension)) extension.reset();
  for (unsigned long long n = 2;; ++n) {
    // Built by appending: GCC 12 misreads "literal" + string as an
    // overlapping copy (-Wrestrict) at -O3.
    std::string tail(1, ' ');
    // Numbers start at 2: with "notes.tar.gz" taken, the base is "notes.tar" and the tail " 2.gz".
    tail += std::to_string(n);
    if (extension) {
      tail += '.';
      tail += *extension;
    }
    std::filesystem::path candidate = parent / name_within_limit("", base, tail);
    if (!target_exists(candidate)) return candidate;
  }
}

std::filesystem::path unique_destination_path_with_suffix(const std::filesystem::path& folder, std::string_view base,
                                                          std::string_view suffix) {
  std::filesystem::path first = folder / name_within_limit("", base, suffix);
  if (!target_exists(first)) return first;
  for (unsigned long long n = 2;; ++n) {
    std::string tail(1, ' ');
    tail += std::to_string(n);
    // The caller's suffix stays in one piece after the number: ".tar.gz" gives the tail "
    // 2.tar.gz".
    tail += suffix;
    std::filesystem::path candidate = folder / name_within_limit("", base, tail);
    if (!target_exists(candidate)) return candidate;
  }
}

}  // namespace quillmere
