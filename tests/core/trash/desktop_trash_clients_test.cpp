// The desktop's other programs and this one share the Trash both ways: what
// the window's engine trashes, `gio` and trash-cli list with its place and
// date and restore; what they trash, the engine lists and restores. The
// clients run against a home and a session bus of the test's own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/support/file_fixtures.h"
#include "core/support/scoped_environment.h"
#include "operations/execution/execute_operation.h"
#include "operations/trash_plan.h"
#include "trash/trash_folders.h"
#include "trash/trash_item.h"
#include "trash/trash_records.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::ScopedEnvironment;
using testing::ScopedMount;
using testing::TempFolder;
using testing::write_file;

const CancelFlag never{false};

struct ProgramRun {
  int exit_code = -1;
  std::string output;
};

// Runs a program found on PATH with `input` on its standard input and its
// standard output read back; standard error goes to the test's log.
ProgramRun run_program(const std::vector<std::string>& arguments, const std::string& input = "") {
  int to_child[2];
  int from_child[2];
  if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return {};
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  (void)::write(to_child[1], input.data(), input.size());
  ::close(to_child[1]);
  ProgramRun run;
  char buffer[4096];
  for (ssize_t got; (got = ::read(from_child[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, got);
  ::close(from_child[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return run;
}

// A home, a runtime folder and a session bus of the test's own, so that gio
// and its trash service (gvfsd-trash, started on the bus) and trash-cli see
// the test's home trash and nothing of the machine's.
class DesktopSession {
 public:
  explicit DesktopSession(const fs::path& root)
      : home_("HOME", (root / "home").string()),
        data_("XDG_DATA_HOME", (root / "home" / ".local" / "share").string()),
        cache_("XDG_CACHE_HOME", (root / "home" / ".cache").string()),
        config_("XDG_CONFIG_HOME", (root / "home" / ".config").string()),
        runtime_("XDG_RUNTIME_DIR", (root / "runtime").string()),
        bus_variable_("DBUS_SESSION_BUS_ADDRESS", nullptr) {
    fs::create_directories(root / "home" / ".local" / "share");
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);
    int address[2];
    if (::pipe2(address, O_CLOEXEC) != 0) return;
    bus_ = ::fork();
    if (bus_ == 0) {
      ::dup2(address[1], 3);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=3", nullptr);
      ::_exit(127);
    }
    ::close(address[1]);
    std::string text;
    char c;
    while (::read(address[0], &c, 1) == 1 && c != '\n') text.push_back(c);
    ::close(address[0]);
    if (!text.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", text.c_str(), 1);
    trash_ = TrashDirectory{root / "home" / ".local" / "share" / "Trash", std::nullopt};
  }
  ~DesktopSession() {
    // The bus's end makes gvfsd and its trash service end too.
    if (bus_ > 0) {
      ::kill(bus_, SIGTERM);
      ::waitpid(bus_, nullptr, 0);
    }
  }
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  bool started() const { return bus_ > 0 && std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }
  const TrashDirectory& trash() const { return trash_; }

 private:
  ScopedEnvironment home_, data_, cache_, config_, runtime_, bus_variable_;
  pid_t bus_ = -1;
  TrashDirectory trash_;
};

// The item moved to the Trash as the window does it.
fs::path trashed_by_window(const fs::path& source, const TrashDirectory& home) {
  const fs::path sources[] = {source};
  auto plan = TrashPlan::for_trash_dir(sources, home.root);
  EXPECT_TRUE(plan);
  if (!plan) return {};
  auto outcome = execute_file_operation_with_outcome(plan->operations[0], home.root, never, {});
  EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().message());
  return outcome ? outcome->destination : fs::path();
}

// How trash-list and `gio trash --list` print a path: the bytes as they
// are, but gio writes a byte that is not UTF-8 as \xNN.
std::string as_gio_prints(const std::string& path) {
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      static constexpr char digits[] = "0123456789abcdef";
      out += "\\x";
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  }
  return out;
}

std::string date_text(const TrashDirectory& trash, const fs::path& item) {
  auto record = read_trash_record(trash, item.filename().native());
  EXPECT_TRUE(record && record->deletion_date);
  return record && record->deletion_date ? format_trash_date(*record->deletion_date) : std::string();
}

bool has_line(const std::string& output, const std::string& line) {
  return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
}

// Every item the engine lists put back where its record says, as Restore
// all does; the number restored.
std::size_t restore_all_by_window(std::span<const TrashDirectory> trashes) {
  std::vector<TrashRestoreItem> items;
  for (const TrashItem& item : list_trash_items(trashes, {})) {
    EXPECT_TRUE(item.original_location) << item.path;
    if (item.original_location) items.emplace_back(item.path, *item.original_location);
  }
  for (const FileOperation& operation : trash_restore_operations(items, {})) {
    EXPECT_TRUE(execute_operation(operation, never)) << operation.source;
  }
  return items.size();
}

#define QUILLMERE_REQUIRE_SESSION(session) \
  ASSERT_TRUE((session).started()) << "dbus-daemon did not start; scripts/setup.sh installs it"

// Both clients spoil a name that is not UTF-8 when they restore it (gio
// writes its escaped form "\xe9", trash-cli a replacement character), so
// that item is only listed here; the window restores such names below.
TEST(DesktopTrashClients, WhatTheWindowTrashesTheOthersListAndRestore) {
  TempFolder temp;
  DesktopSession session(temp.path());
  QUILLMERE_REQUIRE_SESSION(session);
  const fs::path docs = temp.folder("docs");
  const std::vector<std::string> names{"by gio 100%.txt", "by-trash-cli.txt", "caf\xe9.txt"};  // the last is Latin-1
  std::vector<fs::path> in_trash;
  for (const std::string& name : names) {
    write_file(docs / name, name);
    in_trash.push_back(trashed_by_window(docs / name, session.trash()));
  }

  const ProgramRun gio_list = run_program({"gio", "trash", "--list"});
  ASSERT_EQ(gio_list.exit_code, 0);
  const ProgramRun gio_dates = run_program({"gio", "list", "-a", "trash::deletion-date", "trash://"});
  ASSERT_EQ(gio_dates.exit_code, 0);
  const ProgramRun cli_list = run_program({"trash-list"});
  ASSERT_EQ(cli_list.exit_code, 0);
  for (const fs::path& item : in_trash) {
    SCOPED_TRACE(item);
    const std::string original = (docs / item.filename()).native();
    const std::string date = date_text(session.trash(), item);
    EXPECT_NE(gio_list.output.find("\t" + as_gio_prints(original) + "\n"), std::string::npos) << gio_list.output;
    EXPECT_NE(gio_dates.output.find("trash::deletion-date=" + date), std::string::npos) << gio_dates.output;
    if (item.filename() != names[2]) {
      std::string cli_date = date;
      cli_date[10] = ' ';
      EXPECT_TRUE(has_line(cli_list.output, cli_date + " " + original)) << cli_list.output;
    }
  }

  EXPECT_EQ(run_program({"gio", "trash", "--restore", "trash:///by%20gio%20100%25.txt"}).exit_code, 0);
  EXPECT_EQ(run_program({"trash-restore", (docs / names[1]).string()}, "0\n").exit_code, 0);
  for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(read_file(docs / names[k]), names[k]);
  EXPECT_EQ(testing::names_in(session.trash().files()), std::vector<std::string>{names[2]});
  EXPECT_EQ(testing::names_in(session.trash().info()), std::vector<std::string>{names[2] + ".trashinfo"});
}

TEST(DesktopTrashClients, WhatTheOthersTrashTheWindowListsAndRestores) {
  TempFolder temp;
  DesktopSession session(temp.path());
  QUILLMERE_REQUIRE_SESSION(session);
  const fs::path docs = temp.folder("docs");
  const std::string odd = "na\xefve.txt";  // Latin-1, not UTF-8 (trash-cli cannot take such names)
  for (const std::string name : {"by-gio.txt", "by-trash-cli.txt", odd.c_str()}) write_file(docs / name, name);
  ASSERT_EQ(run_program({"gio", "trash", (docs / "by-gio.txt").string(), (docs / odd).string()}).exit_code, 0);
  ASSERT_EQ(run_program({"trash-put", (docs / "by-trash-cli.txt").string()}).exit_code, 0);

  const TrashDirectory trashes[] = {session.trash()};
  const auto listed = list_trash_items(trashes, {});
  ASSERT_EQ(listed.size(), 3u);
  for (const TrashItem& item : listed) {
    EXPECT_EQ(item.original_location, docs / item.path.filename());
    ASSERT_TRUE(item.date_deleted);
    EXPECT_LT(std::chrono::system_clock::now() - *item.date_deleted, std::chrono::minutes(5));
  }
  EXPECT_EQ(restore_all_by_window(trashes), 3u);
  for (const std::string name : {"by-gio.txt", "by-trash-cli.txt", odd.c_str()}) {
    EXPECT_EQ(read_file(docs / name), name);
  }
  // Both clients list every mounted volume's trash, a test running beside
  // this one may have items in its own: only this test's folder counts.
  EXPECT_EQ(run_program({"trash-list"}).output.find(docs.string()), std::string::npos);
  EXPECT_EQ(run_program({"gio", "trash", "--list"}).output.find(docs.string()), std::string::npos);
}

// gio refuses to trash on a tmpfs (it counts it as a system mount), so its
// second volume is a ramfs; trash-cli's is a tmpfs.
TEST(DesktopTrashClients, ASecondVolumesTrashIsSharedBothWays) {
  TempFolder temp;
  DesktopSession session(temp.path());
  QUILLMERE_REQUIRE_SESSION(session);
  const fs::path tmpfs_top = temp.folder("tmpfs-volume");
  const fs::path ramfs_top = temp.folder("ramfs-volume");
  auto tmpfs = ScopedMount::tmpfs(tmpfs_top);
  QUILLMERE_REQUIRE_TMPFS(tmpfs);
  auto ramfs = ScopedMount::file_system(ramfs_top, "ramfs");
  QUILLMERE_REQUIRE_TMPFS(ramfs);
  fs::permissions(ramfs_top, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  const std::string own_trash = ".Trash-" + std::to_string(::getuid());
  for (const fs::path& top : {tmpfs_top, ramfs_top}) {
    write_file(top / "docs" / "by-window.txt", "window");
    write_file(top / "docs" / "by-client.txt", "client");
  }

  // The window's items, each listed and restored by the volume's client.
  for (const fs::path& top : {tmpfs_top, ramfs_top}) {
    const fs::path item = trashed_by_window(top / "docs" / "by-window.txt", session.trash());
    EXPECT_EQ(item, top / own_trash / "files" / "by-window.txt");
  }
  const TrashDirectory tmpfs_trash{tmpfs_top / own_trash, tmpfs_top};
  std::string date = date_text(tmpfs_trash, tmpfs_trash.files() / "by-window.txt");
  date[10] = ' ';
  const std::string original = (tmpfs_top / "docs" / "by-window.txt").native();
  EXPECT_TRUE(has_line(run_program({"trash-list"}).output, date + " " + original));
  EXPECT_EQ(run_program({"trash-restore", original}, "0\n").exit_code, 0);
  EXPECT_EQ(read_file(original), "window");
  const ProgramRun gio_list = run_program({"gio", "trash", "--list"});
  const std::string on_ramfs = (ramfs_top / "docs" / "by-window.txt").native();
  EXPECT_NE(gio_list.output.find("\t" + on_ramfs + "\n"), std::string::npos) << gio_list.output;
  const std::size_t tab = gio_list.output.find('\t');
  ASSERT_NE(tab, std::string::npos);
  EXPECT_EQ(run_program({"gio", "trash", "--restore", gio_list.output.substr(0, tab)}).exit_code, 0);
  EXPECT_EQ(read_file(on_ramfs), "window");

  // The clients' items, listed and restored by the window.
  ASSERT_EQ(run_program({"trash-put", (tmpfs_top / "docs" / "by-client.txt").string()}).exit_code, 0);
  ASSERT_EQ(run_program({"gio", "trash", (ramfs_top / "docs" / "by-client.txt").string()}).exit_code, 0);
  const fs::path tops[] = {tmpfs_top, ramfs_top};
  const std::vector<TrashDirectory> trashes = volume_trashes(tops);
  ASSERT_EQ(trashes.size(), 2u);
  EXPECT_EQ(restore_all_by_window(trashes), 2u);
  for (const fs::path& top : {tmpfs_top, ramfs_top}) {
    EXPECT_EQ(read_file(top / "docs" / "by-client.txt"), "client");
    EXPECT_TRUE(fs::is_empty(top / own_trash / "files"));
    EXPECT_TRUE(fs::is_empty(top / own_trash / "info"));
  }
}

}  // namespace
}  // namespace quillmere
