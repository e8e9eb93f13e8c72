/*
 * Opens paths through small shell scripts that stand in for the desktop's launchers and record the
 * arguments they receive. Launchers are tried in order: one that cannot be started gives way to
 * the next, while one that started and failed ends the attempt with its exit status. The path goes
 * in as the last argument, absolute and without a shell reading it.
 */
#include "platform/default_application.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;

// A stand-in launcher that writes its arguments, one a line, to a file.
fs::path recording_launcher(const testing::TempFolder& temp, int exit_status) {
  // The exit status in the name lets a failing and a working launcher stand side by side in one
  // folder; both write to the same arguments file.
  const fs::path script = temp / ("launcher-" + std::to_string(exit_status));
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (temp / "arguments").string() << "\"\nexit "
                        << exit_status << "\n";
  // Without the execute permission the script could not be started at all.
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DefaultApplication, ThePathReachesTheLauncherAsOneArgumentUntouched) {
  testing::TempFolder temp;
  // A shell that read this name would run touch, run x and split it at the semicolon and the
  // spaces.
  const fs::path tricky = temp.file("a $(touch pwned) `x`; b.txt");
  const std::vector<LauncherCommand> launchers = {{recording_launcher(temp, 0).string(), "open"}};
  ASSERT_TRUE(open_in_default_application(tricky, launchers).has_value());
  EXPECT_EQ(read_file(temp / "arguments"), "open\n" + tricky.string() + "\n");
  // The temporary folder and the working directory are both checked, as a command run by a shell
  // would leave its file in whichever it was started in.
  EXPECT_FALSE(fs::exists(temp / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST(DefaultApplication, ARelativePathIsMadeAbsoluteSoItIsNeverAnOption) {
  testing::TempFolder temp;
  const std::vector<LauncherCommand> launchers = {{recording_launcher(temp, 0).string()}};
  // Once joined to the working directory the argument begins with a slash, so the launcher cannot
  // take "-rf" for options.
  ASSERT_TRUE(open_in_default_application("-rf", launchers).has_value());
  EXPECT_EQ(read_file(temp / "arguments"), (fs::current_path() / "-rf").string() + "\n");
}

TEST(DefaultApplication, AMissingLauncherMakesWayForTheNextButAFailingOneDoesNot) {
  testing::TempFolder temp;
  const std::string missing = (temp / "not-installed").string();
  const std::string failing = recording_launcher(temp, 3).string();
  const std::string working = recording_launcher(temp, 0).string();

  const std::vector<LauncherCommand> fallback = {{missing}, {working}};
  EXPECT_TRUE(open_in_default_application(temp.path(), fallback).has_value());

  // The second launcher would succeed, so getting the error with status 3 shows that it was not
  // tried after the first one had started and failed.
  const std::vector<LauncherCommand> failing_first = {{failing}, {working}};
  auto failed = open_in_default_application(temp.path(), failing_first);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().started());
  EXPECT_EQ(failed.error().exit_status, 3);

  // With no launcher left, the error says that nothing started and keeps the errno of the failed
  // start.
  const std::vector<LauncherCommand> none_installed = {{missing}};
  auto not_started = open_in_default_application(temp.path(), none_installed);
  ASSERT_FALSE(not_started.has_value());
  EXPECT_FALSE(not_started.error().started());
  EXPECT_EQ(not_started.error().start_errno, ENOENT);
}

}  // namespace
}  // namespace quillmere::platform
