// gio mount's prompts answered one by one on its standard input, against a
// stand-in for gio that records what it was given.

#include "platform/gio_mount.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(GioMount, PromptsAtTheEndOfTheOutput) {
  struct Case {
    const char* output;
    GioPrompt prompt;
  };
  const Case cases[] = {
      {"User: ", GioPrompt::User},
      {"Authentication Required\nEnter user and password for share \xE2\x80\x9Cx\xE2\x80\x9D:\nUser [alice]: ",
       GioPrompt::User},
      {"Domain [WORKGROUP]: ", GioPrompt::Domain},
      {"Password: ", GioPrompt::Password},
      {"Choice [1]: ", GioPrompt::Other},
      {"User:", GioPrompt::None},
      {"Mounted\n", GioPrompt::None},
      {"", GioPrompt::None},
  };
  for (const Case& c : cases) EXPECT_EQ(gio_prompt_at_end(c.output), c.prompt) << c.output;
}

TEST(GioMount, EachPromptIsAnsweredOnceAndAnythingElseEndsTheRun) {
  const std::optional<GioMountCredentials> credentials(std::in_place, "alice", "", "s3cret");
  GioPromptAnswerer answerer(credentials);
  EXPECT_EQ(answerer.take_output("Authentication Required\nUs"), "");
  EXPECT_EQ(answerer.take_output("er: "), "alice\n");
  EXPECT_EQ(answerer.take_output("Domain [WORKGROUP]: "), "\n");
  EXPECT_EQ(answerer.take_output("Password: "), "s3cret\n");
  // Asked again: the server refused the answers.
  EXPECT_FALSE(answerer.take_output("\nUser: "));

  GioPromptAnswerer question(credentials);
  EXPECT_FALSE(question.take_output("Choice [1]: "));
  const std::optional<GioMountCredentials> none;
  GioPromptAnswerer anonymous(none);
  EXPECT_FALSE(anonymous.take_output("User: "));
  EXPECT_TRUE(anonymous.asked_for_credentials());
}

// A stand-in for gio: records its arguments and what it read, and accepts
// alice with "s3cret" only.
struct FakeGio {
  quillmere::testing::TempFolder folder;
  fs::path program = folder.path() / "gio";
  FakeGio() {
    std::ofstream(program) << "#!/bin/sh\n"
                              "printf '%s\\n' \"$@\" > '" << (folder.path() / "argv").string() << "'\n"
                              "if [ \"$2\" = -u ]; then exit 0; fi\n"
                              "printf 'Authentication Required\\nUser: '; read user\n"
                              "printf 'Password: '; read password\n"
                              "printf '%s\\n%s\\n' \"$user\" \"$password\" > '" << (folder.path() / "stdin").string()
                           << "'\n"
                              "[ \"$user\" = alice ] && [ \"$password\" = 's3cret' ] && exit 0\n"
                              "printf 'User: '; read user; exit 2\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  GioRunOptions options() const { return {program.string(), std::chrono::seconds(10), nullptr}; }
};

TEST(GioMount, ThePasswordGoesToStandardInputNeverToTheArguments) {
  FakeGio gio;
  const std::optional<GioMountCredentials> good(std::in_place, "alice", "", "s3cret");
  ASSERT_TRUE(gio_mount_location("dav://127.0.0.1:9/--x", good, gio.options()));
  EXPECT_EQ(read(gio.folder.path() / "argv"), "mount\n--\ndav://127.0.0.1:9/--x\n");
  EXPECT_EQ(read(gio.folder.path() / "stdin"), "alice\ns3cret\n");

  const std::optional<GioMountCredentials> wrong(std::in_place, "alice", "", "nope");
  const auto refused = gio_mount_location("dav://127.0.0.1:9/", wrong, gio.options());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "the server did not accept the user name or password");
  EXPECT_EQ(refused.error().message.find("nope"), std::string::npos);

  const auto anonymous = gio_mount_location("dav://127.0.0.1:9/", std::nullopt, gio.options());
  ASSERT_FALSE(anonymous);
  EXPECT_TRUE(anonymous.error().needs_credentials);

  EXPECT_TRUE(gio_unmount_location("/run/user/1/gvfs/dav:host=x", gio.options()));
  EXPECT_EQ(read(gio.folder.path() / "argv"), "mount\n-u\n--\n/run/user/1/gvfs/dav:host=x\n");

  GioRunOptions missing = gio.options();
  missing.program = (gio.folder.path() / "no-such-gio").string();
  EXPECT_EQ(gio_mount_location("smb://x/y", good, missing).error().message, "gio is not installed");
}

TEST(GioMount, AServerThatNeverAnswersIsGivenUp) {
  FakeGio gio;
  std::ofstream(gio.program) << "#!/bin/sh\nsleep 30\n";
  GioRunOptions options = gio.options();
  options.time_limit = std::chrono::milliseconds(300);
  EXPECT_EQ(gio_mount_location("smb://x/y", std::nullopt, options).error().message,
            "the server did not answer in time");
}

}  // namespace
}  // namespace quillmere::platform
