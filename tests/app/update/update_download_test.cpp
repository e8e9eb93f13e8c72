// Downloading and staging an update from a local HTTPS server with a test
// key: a good update is staged; a bad signature, a bad digest, a redirect to
// plain http and an oversized file all fail and stage nothing.

#include <gtest/gtest.h>

#include <fstream>

#include "app/update/local_https_server.h"
#include "app/update/update_test_key.h"
#include "archives/zip_archive.h"
#include "core/support/temp_folder.h"
#include "native/update/update_install.h"
#include "native/update/update_runtime.h"
#include "native/update/update_signature.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

struct Fixture {
  quillmere::testing::TempFolder folder;
  testing::LocalHttpsServer server{folder.path() / "server"};
  testing::UpdateTestKey key;
  NativeUpdateTrust trust{server.certificate()};

  // The archive of an installed program folder, served at /q.zip.
  std::string publish_archive() {
    const fs::path bundle = folder.path() / "src" / "quillmere-1.2.33";
    fs::create_directories(bundle / "share" / "quillmere");
    fs::create_directories(bundle / "bin");
    fs::create_directories(bundle / "lib" / "quillmere");
    std::ofstream(bundle / native_update_bundle_marker) << "quillmere\n";
    std::ofstream(bundle / "bin" / "quillmere-native") << "#!/bin/sh\n";
    std::ofstream(bundle / "lib" / "quillmere" / "quillmere-html-renderer") << "#!/bin/sh\n";
    const fs::path archive = server.www() / "q.zip";
    EXPECT_TRUE(create_zip_archive({bundle}, archive));
    return *native_file_sha256(archive);
  }

  NativeUpdateManifest manifest(const std::string& digest) {
    NativeUpdateManifest m{{1, 2, 33}, server.url("/q.zip"), digest, std::nullopt, std::nullopt};
    m.signature = key.sign(m);
    return m;
  }

  NativeUpdateStageInputs inputs(const NativeUpdateManifest& m) {
    NativeUpdateStageInputs in;
    in.manifest = m;
    in.workdir = folder.path() / "cache" / "1.2.33";
    in.public_key_hex = key.public_hex();
    in.trust = trust;
    return in;
  }
};

TEST(UpdateDownload, AGoodUpdateIsStagedAndEachBadOneStagesNothing) {
  Fixture f;
  ASSERT_TRUE(f.server.running());
  const std::string digest = f.publish_archive();

  NativeUpdateStageInputs good = f.inputs(f.manifest(digest));
  std::vector<int> progress;
  good.progress = [&](std::uint8_t percent) { progress.push_back(percent); };
  Result<fs::path> staged = native_download_and_stage(good);
  ASSERT_TRUE(staged) << staged.error().display_text();
  EXPECT_EQ(staged->filename(), "quillmere-1.2.33");
  // The archive keeps no modes: the program and its helper are made runnable.
  for (const char* program : {"bin/quillmere-native", "lib/quillmere/quillmere-html-renderer"}) {
    EXPECT_NE(fs::status(*staged / program).permissions() & fs::perms::owner_exec, fs::perms::none) << program;
  }
  EXPECT_EQ(progress.back(), 100);

  // Signed by another key: nothing is fetched.
  NativeUpdateStageInputs foreign = f.inputs(f.manifest(digest));
  foreign.public_key_hex = testing::UpdateTestKey().public_hex();
  fs::remove_all(foreign.workdir);
  EXPECT_EQ(native_download_and_stage(foreign).error().message(), "update signature is not valid");
  EXPECT_FALSE(fs::exists(foreign.workdir / "download.zip"));

  // No key at all: never installed.
  NativeUpdateStageInputs keyless = f.inputs(f.manifest(digest));
  keyless.public_key_hex.clear();
  EXPECT_FALSE(native_download_and_stage(keyless));

  // A digest that is not the archive's (signed as such).
  NativeUpdateStageInputs wrong = f.inputs(f.manifest(std::string(64, '0')));
  EXPECT_EQ(native_download_and_stage(wrong).error().message(), "sha256 mismatch");
  EXPECT_FALSE(fs::exists(wrong.workdir / "extracted"));

  // A redirect to plain http.
  NativeUpdateManifest redirected = f.manifest(digest);
  redirected.url = f.server.url("/redirect-to-http");
  redirected.signature = f.key.sign(redirected);
  EXPECT_FALSE(native_download_and_stage(f.inputs(redirected)));
  EXPECT_FALSE(fs::exists(f.inputs(redirected).workdir / "download.zip"));

  // Larger than the cap.
  NativeUpdateManifest endless = f.manifest(digest);
  endless.url = f.server.url("/endless");
  endless.signature = f.key.sign(endless);
  NativeUpdateStageInputs capped = f.inputs(endless);
  capped.limits.max_bytes = 1 << 20;
  EXPECT_EQ(native_download_and_stage(capped).error().message(), "update file is too large");
  EXPECT_FALSE(fs::exists(capped.workdir / "download.zip"));

  // An address that is not https is refused before any connection.
  NativeUpdateManifest plain = f.manifest(digest);
  plain.url = "http://127.0.0.1:1/q.zip";
  plain.signature = f.key.sign(plain);
  EXPECT_EQ(native_download_and_stage(f.inputs(plain)).error().message(), "update address must use https");
}

TEST(UpdateDownload, TheManualCheckReadsTheManifestOverHttpsOnly) {
  Fixture f;
  ASSERT_TRUE(f.server.running());
  fs::create_directories(f.server.www() / "downloads");
  NativeUpdateManifest offered = f.manifest("00ff");
  std::ofstream(f.server.www() / "downloads" / "latest.json")
      << R"({"version":"1.2.33","url":")" << offered.url << R"(","sha256":"00FF","signature":")"
      << *offered.signature << "\"}";
  const std::string url = native_update_manifest_url(f.server.origin() + "/");
  const NativeUpdateVersion current{1, 2, 32};

  update_message::ManualCheckFinished newer = native_manual_check_for_update(current, url, f.trust, f.key.public_hex());
  EXPECT_EQ(newer.result, NativeManualCheckResult::Newer);
  ASSERT_TRUE(newer.newer);
  EXPECT_EQ(newer.newer->version, (NativeUpdateVersion{1, 2, 33}));
  EXPECT_EQ(native_manual_check_for_update({1, 2, 33}, url, f.trust, f.key.public_hex()).result,
            NativeManualCheckResult::UpToDate);
  // A manifest another key signed is no manifest to a build with a key.
  EXPECT_EQ(native_manual_check_for_update(current, url, f.trust, testing::UpdateTestKey().public_hex()).result,
            NativeManualCheckResult::CheckFailed);
  // The server's certificate is not trusted without the extra one.
  EXPECT_EQ(native_manual_check_for_update(current, url, {}, f.key.public_hex()).result,
            NativeManualCheckResult::CheckFailed);
  EXPECT_EQ(native_manual_check_for_update(current, f.server.url("/redirect-to-http"), f.trust, "").result,
            NativeManualCheckResult::CheckFailed);
}

}  // namespace
}  // namespace quillmere::native
