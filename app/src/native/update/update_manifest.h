#pragma once
// The update manifest served at "/downloads/latest.json": version, archive
// address, SHA-256 digest, notes and the Ed25519 signature. Each field is
// found by a plain text search (no JSON parser), so every value is a
// double-quoted string without escaped quotes.

#include <optional>
#include <string>
#include <string_view>

#include "native/update/update_state.h"

namespace quillmere::native {

// "1.2.33", "1.3" (1.3.0), "2" (2.0.0), "1.2.33-beta" (1.2.33); none for
// four parts, an empty part, a sign or any other character, or a part
// beyond 32 bits.
std::optional<NativeUpdateVersion> native_update_version_parse(std::string_view text);
bool native_update_version_newer(const NativeUpdateVersion& candidate, const NativeUpdateVersion& current);

// The value of "name": the text between the first double quote after the
// first colon after "name" (quotes included) and the next double quote.
std::optional<std::string> native_manifest_string_field(std::string_view manifest, std::string_view name);

struct NativeUpdateManifest {
  NativeUpdateVersion version;
  std::string url;
  std::string sha256;  // lower case
  std::optional<std::string> notes;
  std::optional<std::string> signature;  // base64, over native_update_signed_message
  bool operator==(const NativeUpdateManifest&) const = default;
};

// A version, a url and a sha256 are required; anything missing makes no manifest.
std::optional<NativeUpdateManifest> native_update_manifest_parse(std::string_view text);

// What the signature covers: "quillmere-update-v1\n<major.minor.patch>\n<sha256>\n".
std::string native_update_signed_message(const NativeUpdateManifest& manifest);

// Both trimmed and lower-cased, equal and not empty.
bool native_sha256_matches(std::string_view expected, std::string_view actual);

}  // namespace quillmere::native
