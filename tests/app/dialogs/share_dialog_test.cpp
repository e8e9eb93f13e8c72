// Share: the request's checks, the dialog's options, and the e-mail request
// through a stand-in for xdg-email found first on PATH, then through the real
// xdg-email to a mail client registered for mailto: links.

#include "native/dialogs/share_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <sstream>

#include "core/support/scoped_environment.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ShareDialog, TheRequestNeedsExistingItemsAndTheAppOptionOneItem) {
  quillmere::testing::TempFolder folder;
  const fs::path a = folder.path() / "a.txt";
  const fs::path b = folder.path() / "sub";
  std::ofstream(a) << "a";
  fs::create_directories(b);
  EXPECT_EQ(NativeShareRequest::for_paths({}).error().message(), "no selected file for share command");
  EXPECT_EQ(NativeShareRequest::for_paths({a, folder.path() / "gone"}).error().message(),
            "shared item does not exist: " + (folder.path() / "gone").string());
  EXPECT_TRUE(NativeShareRequest::for_paths({b}));  // a folder too

  const std::vector<NativeOpenWithApplication> apps = {{"Mail", "/x/mail.desktop"}};
  Result<NativeShareDialog> two = native_share_dialog_for_paths({a, b}, apps);
  ASSERT_TRUE(two);
  EXPECT_TRUE(two->options[0].enabled);
  EXPECT_FALSE(two->app_option_enabled());
  Result<NativeShareDialog> one = native_share_dialog_for_paths({a}, apps);
  EXPECT_TRUE(one->app_option_enabled());
  EXPECT_EQ(one->selected_application, fs::path("/x/mail.desktop"));
  EXPECT_FALSE(native_share_dialog_for_paths({a}, {})->app_option_enabled());
}

// A mail program for mailto: links, as the desktop registers one.
void register_mail_program(const fs::path& data, const fs::path& config) {
  fs::create_directories(data / "applications");
  fs::create_directories(config);
  std::ofstream(data / "applications/test-mail.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test Mail\nExec=true %u\nMimeType=x-scheme-handler/mailto;\n";
  std::ofstream(config / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/mailto=test-mail.desktop\n";
}

TEST(ShareDialog, EachItemIsOneAttachmentAndOnlyAMailProgramStillOpenCountsAsStarted) {
  quillmere::testing::TempFolder folder;
  const fs::path bin = folder.path() / "bin";
  fs::create_directories(bin);
  const fs::path log = folder.path() / "arguments";
  // The stand-in: "slow" stays open as a mail program does; "late" gives up
  // after a while as xdg-email does when it finds no mail program, having
  // tried browsers first; "fail" gives up at once; "quiet" says nothing.
  std::ofstream(bin / "xdg-email") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << log.string()
                                   << "'\ncase \"$2\" in *slow*) sleep 20;;"
                                      " *late*) sleep 1; echo 'lynx: not found' >&2;"
                                      " echo \"xdg-email: no method available for opening 'mailto:'\" >&2; exit 3;;"
                                      " *fail*) echo 'no mail client' >&2; exit 3;; *quiet*) exit 4;; esac\n";
  fs::permissions(bin / "xdg-email", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  const quillmere::testing::ScopedEnvironment search("PATH", (bin.string() + ":" + path).c_str());
  const quillmere::testing::ScopedEnvironment data("XDG_DATA_HOME", (folder.path() / "data").c_str());
  const quillmere::testing::ScopedEnvironment config("XDG_CONFIG_HOME", (folder.path() / "config").c_str());
  const quillmere::testing::ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", nullptr);
  const auto item = [&](const char* name) {
    const fs::path file = folder.path() / name;
    std::ofstream(file) << name;
    return file;
  };

  const fs::path odd = item("--odd\nname's.txt");
  const fs::path other = item("b.txt");
  ASSERT_TRUE(execute_native_share_request({{odd, other}}));
  EXPECT_EQ(read(log), "--attach\n" + odd.string() + "\n--attach\n" + other.string() + "\n");

  // No mail program: a helper still looking after the patience is waited
  // for, and its failure is one.
  ASSERT_FALSE(native_mail_program_is_set_up());
  const Status late = execute_native_share_request({{item("late.txt")}}, std::chrono::milliseconds(300));
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message(), "xdg-email: no method available for opening 'mailto:'");
  EXPECT_EQ(native_share_email_error_text({folder.path() / "late.txt"}, late.error()),
            "“late.txt” couldn't be sent by email. (xdg-email: no method available for opening 'mailto:')");
  EXPECT_EQ(native_share_email_error_text({odd, other}, late.error()),
            "2 items couldn't be sent by email. (xdg-email: no method available for opening 'mailto:')");

  const Status failed = execute_native_share_request({{item("fail.txt")}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "no mail client");
  const Status quiet = execute_native_share_request({{item("quiet.txt")}});
  ASSERT_FALSE(quiet);
  EXPECT_EQ(quiet.error().message(), "xdg-email exited with status 4");

  // With a mail program set up, a helper still open after the patience is
  // that program, open with the message.
  register_mail_program(folder.path() / "data", folder.path() / "config");
  ASSERT_TRUE(native_mail_program_is_set_up());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(execute_native_share_request({{item("slow.txt")}}, std::chrono::milliseconds(300)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ShareDialog, TheRealXdgEmailHandsTheAttachmentsToTheDesktopsMailClient) {
  if (!fs::exists("/usr/bin/xdg-email")) GTEST_SKIP() << "xdg-email is not installed";
  quillmere::testing::TempFolder folder;
  const fs::path log = folder.path() / "arguments";
  const fs::path client = folder.path() / "mail-client";
  std::ofstream(client) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << log.string() << "'\n";
  fs::permissions(client, fs::perms::owner_all);
  fs::create_directories(folder.path() / "data/applications");
  fs::create_directories(folder.path() / "config");
  std::ofstream(folder.path() / "data/applications/test-mail.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test Mail\nExec=" << client.string()
      << " %u\nMimeType=x-scheme-handler/mailto;\n";
  std::ofstream(folder.path() / "config/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/mailto=test-mail.desktop\n";
  // A desktop of no known kind, with a display: xdg-email asks the desktop's
  // default for mailto: links and runs it.
  const quillmere::testing::ScopedEnvironment data("XDG_DATA_HOME", (folder.path() / "data").c_str());
  const quillmere::testing::ScopedEnvironment config("XDG_CONFIG_HOME", (folder.path() / "config").c_str());
  const quillmere::testing::ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", nullptr);
  const quillmere::testing::ScopedEnvironment session("DESKTOP_SESSION", nullptr);
  const quillmere::testing::ScopedEnvironment display("DISPLAY", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ":0");

  const fs::path first = folder.path() / "report.txt";
  const fs::path second = folder.path() / "two words.txt";
  std::ofstream(first) << "a";
  std::ofstream(second) << "b";
  ASSERT_TRUE(execute_native_share_request({{first, second}}));
  for (int i = 0; i < 100 && read(log).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string link = read(log);
  EXPECT_EQ(link.rfind("mailto:", 0), 0u) << link;
  EXPECT_NE(link.find("attach=" + first.string()), std::string::npos) << link;
  EXPECT_NE(link.find("two%20words.txt"), std::string::npos) << link;
}

}  // namespace
}  // namespace quillmere::native
