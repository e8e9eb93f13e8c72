#pragma once
// The checks an update must pass before anything of it is unpacked: the
// archive's SHA-256 digest, and the manifest's Ed25519 signature under the
// public key built into the program.

#include <filesystem>
#include <string>
#include <string_view>

#include "io_error.h"
#include "native/update/update_manifest.h"

namespace quillmere::native {

// The key the build was given (32 bytes as 64 hexadecimal digits); empty
// when the build has none, and then no update is ever installed.
std::string_view native_update_built_in_public_key();

// Whether the manifest's signature verifies under `public_key_hex`; false for
// no key, a malformed key or signature, or a signature over anything else.
bool native_update_signature_valid(const NativeUpdateManifest& manifest, std::string_view public_key_hex);

// The lower-case hexadecimal SHA-256 of the file's bytes.
Result<std::string> native_file_sha256(const std::filesystem::path& path);

}  // namespace quillmere::native
