/*
 * Turns the manifest's text into a version, an address and a digest, and supplies the comparisons
 * made on them. Parsing normalises as it goes: the version becomes three numbers and the digest
 * lower case, and the signed message is rebuilt from those values, not from the text received.
 * Text that cannot be read gives nullopt, not a partly filled result.
 */
#include "native/update/update_manifest.h"

#include <charconv>
#include <tuple>
#include <vector>

namespace quillmere::native {

namespace {

// The result is a view into the caller's text. Blank text is handled first, because substr would
// throw on npos.
std::string_view trim(std::string_view text) {
  constexpr std::string_view spaces = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(spaces);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::optional<std::uint32_t> version_part(std::string_view part) {
  if (part.empty()) return std::nullopt;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // from_chars reports a value beyond 32 bits as an error, so 4294967296 gives nullopt instead of
  // wrapping to 0.
  if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<NativeUpdateVersion> native_update_version_parse(std::string_view text) {
  text = trim(text);
  // Cuts a pre-release or build suffix, so "1.2.33-beta" is read as 1.2.33. Text that begins with
  // "-" becomes empty and then fails as an empty part.
  text = trim(text.substr(0, text.find_first_of("-+")));
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
    if (parts.size() == 3) return std::nullopt;  // a fourth part, even an empty one
  }
  // Parts left out keep the default 0, so "1.3" gives 1.3.0. At most three parts get here, which
  // keeps the index inside `fields`.
  NativeUpdateVersion version;
  std::uint32_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t at = 0; at < parts.size(); ++at) {
    const std::optional<std::uint32_t> value = version_part(parts[at]);
    if (!value) return std::nullopt;
    *fields[at] = *value;
  }
  return version;
}

bool native_update_version_newer(const NativeUpdateVersion& candidate, const NativeUpdateVersion& current) {
  // Tuples compare left to right as numbers, so 1.10.0 is newer than 1.9.5; an equal version is
  // not newer.
  return std::tie(candidate.major, candidate.minor, candidate.patch) >
         std::tie(current.major, current.minor, current.patch);
}

std::optional<std::string> native_manifest_string_field(std::string_view manifest, std::string_view name) {
  const std::string quoted = "\"" + std::string(name) + "\"";
  const std::size_t key = manifest.find(quoted);
  if (key == std::string_view::npos) return std::nullopt;
  // In {"version": "1.3"} the quoted key starts at 1 and takes 9 characters, the colon is at 10
  // and the value's quotes are at 12 and 16, which gives the 3 characters from 13.
  const std::size_t colon = manifest.find(':', key + quoted.size());
  if (colon == std::string_view::npos) return std::nullopt;
  const std::size_t open = manifest.find('"', colon + 1);
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = manifest.find('"', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(manifest.substr(open + 1, close - open - 1));
}

std::optional<NativeUpdateManifest> native_update_manifest_parse(std::string_view text) {
  const std::optional<std::string> version_text = native_manifest_string_field(text, "version");
  if (!version_text) return std::nullopt;
  const std::optional<NativeUpdateVersion> version = native_update_version_parse(*version_text);
  std::optional<std::string> url = native_manifest_string_field(text, "url");
  const std::optional<std::string> sha256 = native_manifest_string_field(text, "sha256");
  if (!version || !url || url->empty() || !sha256 || sha256->empty()) return std::nullopt;
  NativeUpdateManifest manifest;
  manifest.version = *version;
  manifest.url = std::move(*url);
  // Lowered here so that the signed message is the same whichever case the manifest used.
  manifest.sha256 = ascii_lower(*sha256);
  if (std::optional<std::string> notes = native_manifest_string_field(text, "notes"); notes && !notes->empty()) {
    manifest.notes = std::move(*notes);
  }
  if (std::optional<std::string> signature = native_manifest_string_field(text, "signature");
      signature && !signature->empty()) {
    manifest.signature = std::move(*signature);
  }
  return manifest;
}

std::string native_update_signed_message(const NativeUpdateManifest& manifest) {
  return "quillmere-update-v1\n" + native_update_version_text(manifest.version) + "\n" + manifest.sha256 + "\n";
}

bool native_sha256_matches(std::string_view expected, std::string_view actual) {
  const std::string a = ascii_lower(trim(expected));
  const std::string b = ascii_lower(trim(actual));
  // Two empty digests are no match, so a missing digest cannot pass for an equal one.
  return !a.empty() && !b.empty() && a == b;
}

}  // namespace quillmere::native
