// The updater's checks: the Ed25519 signature under a given key and the
// archive's SHA-256.

#include "native/update/update_signature.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/update/update_test_key.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

// Fresh keys are generated on each run, and one manifest is signed once. Copies of it are then
// altered while keeping or replacing that signature, so each refusal has a single cause. The
// digest test needs only a temporary file.
TEST(UpdateSignature, OnlyASignatureOfThisVersionAndDigestUnderTheKeyIsValid) {
  const testing::UpdateTestKey key;
  const testing::UpdateTestKey other;
  NativeUpdateManifest manifest{{1, 2, 33}, "https://example.test/q.zip", "00ff", std::nullopt, std::nullopt};
  manifest.signature = key.sign(manifest);
  EXPECT_TRUE(native_update_signature_valid(manifest, key.public_hex()));
  EXPECT_FALSE(native_update_signature_valid(manifest, other.public_hex()));
  EXPECT_FALSE(native_update_signature_valid(manifest, ""));  // no key built in
  // Replacing the first two digits keeps the key's length, so only the non-hexadecimal text can
  // cause the refusal.
  EXPECT_FALSE(native_update_signature_valid(manifest, "zz" + key.public_hex().substr(2)));

  NativeUpdateManifest changed = manifest;
  changed.sha256 = "00fe";  // another archive
  EXPECT_FALSE(native_update_signature_valid(changed, key.public_hex()));
  // Start again from the signed manifest: a digest still altered would fail by itself and hide the
  // version check.
  changed = manifest;
  changed.version.patch = 34;
  EXPECT_FALSE(native_update_signature_valid(changed, key.public_hex()));
  changed = manifest;
  changed.signature = "not base64!";
  EXPECT_FALSE(native_update_signature_valid(changed, key.public_hex()));
  changed.signature.reset();
  EXPECT_FALSE(native_update_signature_valid(changed, key.public_hex()));
}

TEST(UpdateSignature, FileDigest) {
  quillmere::testing::TempFolder folder;
  const auto file = folder.path() / "a.bin";
  // The temporary stream closes at the end of this statement, so the three bytes are written
  // before hashing.
  std::ofstream(file) << "abc";
  EXPECT_EQ(native_file_sha256(file), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // An unreadable file yields no digest, not the digest of empty input.
  EXPECT_FALSE(native_file_sha256(folder.path() / "missing"));
}

}  // namespace
}  // namespace quillmere::native
