/*
 * Turns small desktop entry files, written into a temporary folder, into application records and
 * compares the name, id, program and category for a given locale. Refused input must give an empty
 * result. Separate checks derive ids from paths alone, and look up user and group names in the
 * host's own account data.
 */
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

#include "core/support/temp_folder.h"
#include "platform/user_names.h"

namespace quillmere::platform {
namespace {

// The leading semicolon in Categories makes an empty first item, which must be passed over to
// reach "Utility". The Exec line carries a quoted argument and the %U field code, and only its
// first word, "sh", is expected as the program.
constexpr const char* kEntry =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Text Editor\n"
    "Name[ko]=텍스트 편집기\n"
    "Exec=sh -c 'true' %U\n"
    "Categories=;Utility;TextEditor;\n";

TEST(DesktopEntry, AnAcceptedEntryGivesNameIdProgramAndCategory) {
  testing::TempFolder temp;
  const auto file = temp.file("org.example.Editor.desktop", kEntry);
  auto english = read_desktop_entry_application(file, "C");
  ASSERT_TRUE(english);
  EXPECT_EQ(english->name, "Text Editor");
  EXPECT_EQ(english->desktop_file_id, "org.example.Editor.desktop");
  EXPECT_EQ(english->executable, "sh");
  EXPECT_EQ(english->category, "Utility");
  EXPECT_EQ(read_desktop_entry_application(file, "ko")->name, "텍스트 편집기");
  // The entry has no Name[ja], so the plain Name is the fallback.
  EXPECT_EQ(read_desktop_entry_application(file, "ja")->name, "Text Editor");
}

TEST(DesktopEntry, EntriesGioRefusesGiveNothing) {
  testing::TempFolder temp;
  // In the TryExec entry, Exec names a program that does exist, so only the missing TryExec
  // program can cause the refusal.
  const char* refused[] = {
      "[Desktop Entry]\nType=Link\nName=A link\nURL=https://example.com\n",
      "[Desktop Entry]\nType=Application\nName=Gone\nExec=quillmere-no-such-program\n",
      "[Desktop Entry]\nType=Application\nName=Tried\nExec=sh\nTryExec=quillmere-no-such-program\n",
      "[Other Group]\nType=Application\nName=X\nExec=sh\n",
      "not a key file at all \x01\x02",
  };
  int index = 0;
  for (const char* text : refused) {
    const auto file = temp.file("refused" + std::to_string(index++) + ".desktop", text);
    EXPECT_FALSE(read_desktop_entry_application(file, "C")) << text;
  }
  EXPECT_FALSE(
      read_desktop_entry_application(temp.file("big.desktop", std::string(desktop_entry_byte_limit + 1, '#')), "C"));
  EXPECT_FALSE(read_desktop_entry_application(temp.path(), "C"));
}

TEST(DesktopEntry, IdsFollowTheApplicationsFolders) {
  // A folder below applications is joined to the file name with a dash, so
  // kde/org.kde.dolphin.desktop becomes kde-org.kde.dolphin.desktop. Outside such a folder only
  // the file name counts.
  EXPECT_EQ(desktop_file_id_for_path("/usr/share/applications/kde/org.kde.dolphin.desktop"),
            "kde-org.kde.dolphin.desktop");
  EXPECT_EQ(desktop_file_id_for_path("/usr/share/applications/firefox.desktop"), "firefox.desktop");
  EXPECT_EQ(desktop_file_id_for_path("/home/ann/Desktop/tool.desktop"), "tool.desktop");
}

TEST(UserNames, KnownAndUnknownIds) {
  EXPECT_EQ(user_name_of(0), "root");
  EXPECT_EQ(group_name_of(0), "root");
  // An id without an account gives no value, not its digits as text. The number fits an unsigned
  // 32-bit id but not a signed one.
  EXPECT_EQ(user_name_of(3999999999u), std::nullopt);
  EXPECT_EQ(group_name_of(3999999999u), std::nullopt);
}

}  // namespace
}  // namespace quillmere::platform
