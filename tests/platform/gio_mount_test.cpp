// The answers a mount gives to a server's request for credentials, and
// what a mount that GIO cannot carry out reports. The mounts of a real
// WebDAV server, with the desktop's keyring, are tests/e2e/server_keyring_end_to_end.sh.

#include "platform/gio_mount.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;

TEST(GioMount, EachRequestIsAnsweredOnceFromTheCredentials) {
  const std::optional<GioMountCredentials> typed(std::in_place, "alice", "", "s3cret", true);
  GioPasswordAnswerer answerer(typed);
  EXPECT_FALSE(answerer.asked_for_credentials());
  const GioPasswordAnswer first = answerer.answer("WORKGROUP");
  ASSERT_NE(first.credentials, nullptr);
  EXPECT_EQ(first.credentials->password, "s3cret");
  EXPECT_TRUE(first.credentials->remember);
  // No domain typed: the server's own default.
  EXPECT_EQ(first.domain, "WORKGROUP");
  // Asked again: the server refused the answer.
  const GioPasswordAnswer again = answerer.answer("WORKGROUP");
  EXPECT_EQ(again.credentials, nullptr);
  EXPECT_EQ(again.refusal, "the server did not accept the user name or password");
  EXPECT_TRUE(answerer.asked_for_credentials());

  const std::optional<GioMountCredentials> with_domain(std::in_place, "bob", "OFFICE", "x");
  GioPasswordAnswerer domain_answerer(with_domain);
  EXPECT_EQ(domain_answerer.answer("WORKGROUP").domain, "OFFICE");

  const std::optional<GioMountCredentials> none;
  GioPasswordAnswerer anonymous(none);
  const GioPasswordAnswer refused = anonymous.answer("");
  EXPECT_EQ(refused.credentials, nullptr);
  EXPECT_EQ(refused.refusal, "the server asks for a user name and password");
  EXPECT_TRUE(anonymous.asked_for_credentials());
}

// A location no GIO backend serves fails at once with GIO's reason, having
// asked nothing.
TEST(GioMount, ALocationGioCannotServeFailsWithItsReason) {
  const std::optional<GioMountCredentials> typed(std::in_place, "alice", "", "s3cret");
  const auto mounted = gio_mount_location("no-such-scheme://host/share", typed, {std::chrono::seconds(20), nullptr});
  ASSERT_FALSE(mounted);
  EXPECT_FALSE(mounted.error().message.empty());
  EXPECT_FALSE(mounted.error().needs_credentials);
  EXPECT_EQ(mounted.error().message.find("s3cret"), std::string::npos);
}

// The unmount runs gio with the location after "--" and reports its error
// output without the library's warnings.
TEST(GioMount, AnUnmountRunsGioWithTheLocationLast) {
  quillmere::testing::TempFolder folder;
  const fs::path gio = folder.path() / "gio";
  std::ofstream(gio) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (folder.path() / "argv").string()
                     << "'\necho '(gio:1): GVFS-WARNING **: noise' >&2\necho 'gio: -x: not mounted' >&2\nexit 2\n";
  fs::permissions(gio, fs::perms::owner_all);
  GioRunOptions options{std::chrono::seconds(10), nullptr, gio.string()};
  const auto unmounted = gio_unmount_location("-x", options);
  ASSERT_FALSE(unmounted);
  EXPECT_EQ(unmounted.error().message, "gio: -x: not mounted");
  std::ifstream argv(folder.path() / "argv");
  std::stringstream given;
  given << argv.rdbuf();
  EXPECT_EQ(given.str(), "mount\n-u\n--\n-x\n");

  options.gio_program = (folder.path() / "no-such-gio").string();
  EXPECT_EQ(gio_unmount_location("/x", options).error().message, "gio is not installed");
}

TEST(GioMount, ACancelledMountEndsAtOnce) {
  const std::atomic<bool> cancel{true};
  const auto mounted = gio_mount_location("dav://127.0.0.1:9/", std::nullopt, {std::chrono::seconds(20), &cancel});
  ASSERT_FALSE(mounted);
  EXPECT_EQ(mounted.error().message, "cancelled");
}

}  // namespace
}  // namespace quillmere::platform
