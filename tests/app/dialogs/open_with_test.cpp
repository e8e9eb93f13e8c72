// Open with: the order of application lists, and the desktop's applications
// for a file read through GIO from a private data folder whose fake
// applications record the arguments they were started with. GLib reads the
// data folders once per process, so the desktop's part runs in a process of
// its own even when the whole test program runs in one.

#include "native/dialogs/open_with.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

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

TEST(OpenWith, ListsSortByLowerCasedNameThenPathAndKeepEachEntryOnce) {
  std::vector<NativeOpenWithApplication> applications = {
      {"viewer", "/b/viewer.desktop"}, {"Editor", "/a/editor.desktop"}, {"Viewer", "/a/viewer.desktop"},
      {"Editor", "/a/editor.desktop"}, {"\xC3\x89tude", "/a/etude.desktop"},
  };
  native_sort_and_deduplicate_applications(applications);
  ASSERT_EQ(applications.size(), 4u);
  EXPECT_EQ(applications[0].path, "/a/editor.desktop");
  EXPECT_EQ(applications[1].path, "/a/viewer.desktop");  // equal lower-cased names: by path
  EXPECT_EQ(applications[2].path, "/b/viewer.desktop");
  EXPECT_EQ(applications[3].name, "\xC3\x89tude");  // after ASCII, byte order of the lower-cased text

  NativeOpenWithApplications found{applications, fs::path("/elsewhere/default.desktop")};
  const NativeOpenWithDialog dialog = native_open_with_dialog_for_path("/f/a.txt", found);
  EXPECT_EQ(dialog.selected_application, applications.front().path);  // the default is not listed
  found.default_application = "/b/viewer.desktop";
  EXPECT_EQ(native_open_with_dialog_for_path("/f/a.txt", found).selected_application, fs::path("/b/viewer.desktop"));
  EXPECT_FALSE(native_open_with_dialog_for_path("/f/a.txt", {}).selected_application);
}

void desktops_applications_for_a_file_and_a_launch_without_a_shell() {
  quillmere::testing::TempFolder folder;
  const fs::path data = folder.path() / "data";
  const fs::path applications = data / "applications";
  fs::create_directories(applications);
  const fs::path recorder = folder.path() / "record";
  std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (folder.path() / "arguments").string() << "'\n";
  fs::permissions(recorder, fs::perms::owner_all);
  for (const char* name : {"zeta-notes", "alpha-notes"}) {
    std::ofstream(applications / (std::string(name) + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=" << name << "\nName[ko]=" << name << "-ko\nExec="
        << recorder.string() << " %f\nMimeType=text/plain;\n";
  }
  ASSERT_EQ(std::system(("update-desktop-database '" + applications.string() + "'").c_str()), 0);
  fs::create_directories(folder.path() / "config");
  std::ofstream(folder.path() / "config" / "mimeapps.list")
      << "[Default Applications]\ntext/plain=zeta-notes.desktop\n";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", "/usr/share", 1);

  const fs::path file = folder.path() / "it's a \"note\".txt";
  std::ofstream(file) << "plain text\n";
  const NativeOpenWithApplications found = native_open_with_applications_for_path(file);
  std::vector<std::string> names;
  for (const NativeOpenWithApplication& application : found.applications) {
    if (application.path.parent_path() == applications) names.push_back(application.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"alpha-notes", "zeta-notes"}));
  EXPECT_EQ(found.default_application, applications / "zeta-notes.desktop");
  EXPECT_EQ(native_open_with_application_name(applications / "alpha-notes.desktop"), "alpha-notes");
  EXPECT_EQ(native_open_with_application_name(folder.path() / "gone.desktop"), "gone");

  ASSERT_TRUE(native_open_with_application(applications / "alpha-notes.desktop", file));
  for (int i = 0; i < 100 && !fs::exists(folder.path() / "arguments"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(read(folder.path() / "arguments"), file.string() + "\n");
  EXPECT_FALSE(native_open_with_application(folder.path() / "gone.desktop", file));

  // A failure names the file and the application, not their paths; a
  // terminal program with no terminal to run in says so.
  const fs::path indent = folder.path() / "indent.txt";
  std::ofstream(indent) << "\tx\n";
  std::ofstream(applications / "vim.desktop") << "[Desktop Entry]\nType=Application\nName=Vim\nTerminal=true\nExec="
                                              << recorder.string() << " %f\n";
  const fs::path no_programs = folder.path() / "empty-path";
  fs::create_directories(no_programs);
  ::setenv("PATH", no_programs.c_str(), 1);
  Status in_terminal = native_open_with_application(applications / "vim.desktop", indent);
  ASSERT_FALSE(in_terminal);
  EXPECT_EQ(in_terminal.error().message(), "\u201Cindent.txt\u201D could not be opened with Vim: it needs a terminal.");
  Status unknown = native_open_with_application(folder.path() / "gone.desktop", indent);
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().message().starts_with("\u201Cindent.txt\u201D could not be opened with gone. ("))
      << unknown.error().message();
  EXPECT_EQ(unknown.error().message().find(folder.path().string()), std::string::npos);
}

// Share's list from a desktop of its own: the data folders hold only these
// entries and the system's MIME database.
void share_lists_what_the_menus_show_with_the_types_takers_first() {
  quillmere::testing::TempFolder folder;
  const fs::path data = folder.path() / "data";
  const fs::path system = folder.path() / "system";
  const fs::path applications = data / "applications";
  fs::create_directories(applications);
  fs::create_directories(system / "applications");
  fs::create_directory_symlink("/usr/share/mime", system / "mime");
  const auto entry = [&](const fs::path& where, const std::string& id, const std::string& keys) {
    std::ofstream(where / (id + ".desktop")) << "[Desktop Entry]\nType=Application\n" << keys;
  };
  entry(applications, "zed-notes", "Name=Zed Notes\nExec=true %f\nMimeType=text/plain;\n");
  entry(applications, "alpha-viewer", "Name=Alpha Viewer\nExec=true %U\nMimeType=image/png;\n");
  entry(system / "applications", "beta-player", "Name=Beta Player\nExec=true %F\n");
  // Not in the menus: a prompt marked NoDisplay (though it takes the type),
  // a hidden entry, another desktop's tool and a settings panel that takes
  // no file.
  entry(applications, "access-prompt", "Name=Access Prompt\nExec=true %f\nNoDisplay=true\nMimeType=text/plain;\n");
  entry(applications, "gone-editor", "Name=Gone Editor\nExec=true %f\nHidden=true\nMimeType=text/plain;\n");
  entry(applications, "other-desktop", "Name=Other Desktop Tool\nExec=true %f\nOnlyShowIn=KDE;\n");
  entry(system / "applications", "sound-panel", "Name=Sound\nExec=true\nCategories=Settings;\n");
  ASSERT_EQ(std::system(("update-desktop-database '" + applications.string() + "'").c_str()), 0);
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_DATA_DIRS", system.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
  ::setenv("XDG_CONFIG_DIRS", (folder.path() / "config-dirs").c_str(), 1);
  ::unsetenv("XDG_CURRENT_DESKTOP");

  const fs::path note = folder.path() / "note.txt";
  const fs::path other = folder.path() / "other.txt";
  std::ofstream(note) << "plain text\n";
  std::ofstream(other) << "more text\n";
  const auto names = [](const std::vector<NativeOpenWithApplication>& listed) {
    std::vector<std::string> found;
    for (const NativeOpenWithApplication& application : listed) found.push_back(application.name);
    return found;
  };
  EXPECT_EQ(names(native_share_applications_for_paths({note})),
            (std::vector<std::string>{"Zed Notes", "Alpha Viewer", "Beta Player"}));
  EXPECT_EQ(names(native_share_applications_for_paths({note, other})),
            (std::vector<std::string>{"Alpha Viewer", "Beta Player", "Zed Notes"}));
  EXPECT_EQ(native_share_applications_for_paths({note}).front().path, applications / "zed-notes.desktop");
}

TEST(OpenWith, ShareListsWhatTheMenusShowWithTheTypesTakersFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        share_lists_what_the_menus_show_with_the_types_takers_first();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(OpenWith, TheDesktopsApplicationsForAFileAndALaunchWithoutAShell) {
  // A fresh run of this test program for this test alone: an earlier
  // test's use of GLib cannot hide the folders set here, and the variables
  // set here do not reach later tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        desktops_applications_for_a_file_and_a_launch_without_a_shell();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quillmere::native
