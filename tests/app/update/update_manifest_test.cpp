// The update manifest's text rules: versions, fields, the signed message
// and digest comparison.

#include "native/update/update_manifest.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

// Literal texts go into the manifest functions and the returned values are compared, with no
// files, network or keys involved. Refused input shows as an empty optional or as false. The tests
// share no state and can run in any order.
TEST(UpdateManifest, VersionTexts) {
  struct Case {
    const char* text;
    std::optional<NativeUpdateVersion> version;
  };
  // Missing parts become zero, so "2" reads as 2.0.0, and a suffix after - or + is dropped, so
  // 1.2.33-beta.1 equals 1.2.33. 4294967296 is 2^32, one past the largest 32-bit unsigned value.
  const Case cases[] = {
      {"1.2.32", NativeUpdateVersion{1, 2, 32}},   {" 1.3 ", NativeUpdateVersion{1, 3, 0}},
      {"2", NativeUpdateVersion{2, 0, 0}},         {"1.2.33-beta.1", NativeUpdateVersion{1, 2, 33}},
      {"1.2.33+build", NativeUpdateVersion{1, 2, 33}}, {"1.2.3.4", std::nullopt},
      {"1..2", std::nullopt},                      {"1.2.", std::nullopt},
      {"v1.2", std::nullopt},                      {"", std::nullopt},
      {"4294967296", std::nullopt},                {"1.+2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(native_update_version_parse(c.text), c.version) << c.text;
  EXPECT_TRUE(native_update_version_newer({1, 2, 33}, {1, 2, 32}));
  EXPECT_FALSE(native_update_version_newer({1, 2, 32}, {1, 2, 32}));
  // The minor number decides before the patch: 1.1.99 is older than 1.2.0.
  EXPECT_FALSE(native_update_version_newer({1, 1, 99}, {1, 2, 0}));
}

TEST(UpdateManifest, FieldsAreFoundByTextAndAManifestNeedsVersionUrlAndDigest) {
  const std::string text =
      R"({"version": "1.2.33", "url":"https://example.test/q.zip", "sha256" : "ABCDEF", "signature": "c2ln"})";
  const std::optional<NativeUpdateManifest> manifest = native_update_manifest_parse(text);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->version, (NativeUpdateVersion{1, 2, 33}));
  EXPECT_EQ(manifest->url, "https://example.test/q.zip");
  // Parsing lowers the digest's case, and the signed message below is built from that lowered
  // form.
  EXPECT_EQ(manifest->sha256, "abcdef");
  EXPECT_EQ(manifest->notes, std::nullopt);
  EXPECT_EQ(manifest->signature, "c2ln");
  EXPECT_EQ(native_update_signed_message(*manifest), "quillmere-update-v1\n1.2.33\nabcdef\n");

  // An empty address or digest is refused just like a missing one.
  EXPECT_FALSE(native_update_manifest_parse(R"({"version":"1.2.33","url":"","sha256":"ab"})"));
  EXPECT_FALSE(native_update_manifest_parse(R"({"version":"1.2.33","url":"https://x","sha256":""})"));
  EXPECT_FALSE(native_update_manifest_parse(R"({"version":"latest","url":"https://x","sha256":"ab"})"));
  EXPECT_FALSE(native_update_manifest_parse(R"({"version":"1.2.33","url":"https://x"})"));
  // The lookup works on bare text, so no enclosing braces are needed, but the colon is.
  EXPECT_EQ(native_manifest_string_field(R"("notes": "a", "x")", "notes"), "a");
  EXPECT_EQ(native_manifest_string_field(R"("notes" "a")", "notes"), std::nullopt);
}

TEST(UpdateManifest, DigestsMatchIgnoringCaseAndBlanksButNeverWhenEmpty) {
  EXPECT_TRUE(native_sha256_matches(" ABC\n", "abc"));
  EXPECT_FALSE(native_sha256_matches("abc", "abd"));
  // Two empty texts are equal, yet an absent digest must not count as a match.
  EXPECT_FALSE(native_sha256_matches("", ""));
}

}  // namespace
}  // namespace quillmere::native
