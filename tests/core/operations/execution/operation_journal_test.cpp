#include "operations/execution/operation_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/support/file_fixtures.h"
#include "operations/execution/interrupted_operations.h"
#include "platform/journal_file.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

std::string only_journal_text(const fs::path& folder) {
  const auto files = platform::journal_files_in(folder);
  if (files.size() != 1) return "";
  return read_file(files.front());
}

// Paths are bytes: spaces, line breaks, percent signs and names that are
// not UTF-8 must come back exactly.
TEST(OperationJournal, RecordsComeBackExactlyAndResolvedOnesDrop) {
  TempFolder temp;
  const fs::path odd = "/data/a b\nc%41/\xff.txt";
  {
    OperationJournal journal(temp / "journal");
    const auto copy = journal.announce_partial_copy(odd);
    const auto aside = journal.announce_set_aside("/d/x y", "/d/.x y.zqm-replace-1", fs::path("/home/u/.Trash"));
    journal.announce_set_aside("/d/z", "/d/.z.zqm-replace-1", std::nullopt);
    journal.resolve(aside, true);
    const std::string text = only_journal_text(temp / "journal");
    const auto records = open_journal_records(text + "partial 9 /cut-short-by-a-crash");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (JournalRecord{copy, JournalRecord::Kind::PartialCopy, odd, {}, std::nullopt}));
    EXPECT_EQ(records[1].kind, JournalRecord::Kind::SetAside);
    EXPECT_EQ(records[1].destination, "/d/z");
    EXPECT_EQ(records[1].path, "/d/.z.zqm-replace-1");
    EXPECT_EQ(records[1].trash_folder, std::nullopt);
  }
  // One record was never resolved: the file stays for the next start.
  EXPECT_EQ(platform::journal_files_in(temp / "journal").size(), 1u);
  EXPECT_TRUE(open_journal_records("not a journal\npartial 1 /x\n").empty());
}

TEST(OperationJournal, ResolvedJournalLeavesNoFile) {
  TempFolder temp;
  {
    OperationJournal journal(temp / "journal");
    journal.resolve(journal.announce_partial_copy("/d/.x.zqm-partial-1"), false);
  }
  EXPECT_TRUE(names_in(temp / "journal").empty());
  {
    OperationJournal unused(temp / "journal");  // never written: no file at all
  }
  EXPECT_TRUE(names_in(temp / "journal").empty());
}

// An operation still running in another window holds its journal locked;
// only once that process is gone is its work finished for it.
TEST(InterruptedOperations, JournalOfARunningProcessIsLeftAlone) {
  TempFolder temp;
  write_file(temp / ".report.zqm-replace-1", "the old report");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    OperationJournal journal(temp / "journal");
    journal.announce_set_aside(temp / "report", temp / ".report.zqm-replace-1", std::nullopt);
    (void)::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  char signal_byte;
  ASSERT_EQ(::read(ready[0], &signal_byte, 1), 1);

  EXPECT_TRUE(recover_interrupted_operations(temp / "Trash", temp / "journal").empty());
  EXPECT_EQ(read_file(temp / ".report.zqm-replace-1"), "the old report");

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  const auto report = recover_interrupted_operations(temp / "Trash", temp / "journal");
  EXPECT_EQ(report.recovered, (std::vector<RecoveredItem>{{RecoveredItem::Action::PutBack, temp / "report"}}));
  EXPECT_TRUE(report.failures.empty());
  EXPECT_EQ(read_file(temp / "report"), "the old report");
  EXPECT_TRUE(names_in(temp / "journal").empty());
  ::close(ready[0]);
  ::close(ready[1]);
}

// Records left by an operation that died, one of each outcome.
TEST(InterruptedOperations, EachLeftoverIsFinishedAsItsOperationWould) {
  TempFolder temp;
  write_file(temp / "done" / "new.txt", "new, complete");
  write_file(temp / "done" / ".new.txt.zqm-replace-1", "old, replaced");
  write_file(temp / "undone" / ".old.txt.zqm-replace-1", "old, never replaced");
  write_file(temp / "copies" / ".big.zqm-partial-0a1b2c3d" / "part", "half");
  write_file(temp / "copies" / "not-ours", "a record is outside input");
  const pid_t child = ::fork();
  if (child == 0) {
    OperationJournal journal(temp / "journal");
    journal.announce_set_aside(temp / "done" / "new.txt", temp / "done" / ".new.txt.zqm-replace-1",
                               temp / "trash-of-the-operation");
    journal.announce_set_aside(temp / "undone" / "old.txt", temp / "undone" / ".old.txt.zqm-replace-1", std::nullopt);
    journal.announce_partial_copy(temp / "copies" / ".big.zqm-partial-0a1b2c3d");
    journal.announce_partial_copy(temp / "copies" / "not-ours");
    journal.announce_partial_copy(temp / "copies" / ".gone.zqm-partial-00000000");
    ::raise(SIGKILL);
  }
  ::waitpid(child, nullptr, 0);

  const auto report = recover_interrupted_operations(temp / "Trash", temp / "journal");
  EXPECT_TRUE(report.failures.empty());
  EXPECT_EQ(report.recovered,
            (std::vector<RecoveredItem>{
                {RecoveredItem::Action::RemovedPartialCopy, temp / "copies" / ".big.zqm-partial-0a1b2c3d"},
                {RecoveredItem::Action::PutBack, temp / "undone" / "old.txt"},
                {RecoveredItem::Action::MovedToTrash, temp / "trash-of-the-operation" / "files" / "new.txt"},
            }));
  EXPECT_EQ(read_file(temp / "done" / "new.txt"), "new, complete");
  EXPECT_EQ(read_file(temp / "trash-of-the-operation" / "files" / "new.txt"), "old, replaced");
  EXPECT_EQ(read_file(temp / "undone" / "old.txt"), "old, never replaced");
  EXPECT_EQ(names_in(temp / "copies"), std::vector<std::string>{"not-ours"});
  EXPECT_EQ(names_in(temp / "done"), std::vector<std::string>{"new.txt"});
  // Done once; a second start finds nothing to do.
  EXPECT_TRUE(recover_interrupted_operations(temp / "Trash", temp / "journal").empty());
}

TEST(OperationJournal, StateFolderFollowsXdgStateHome) {
  const char* saved_state = std::getenv("XDG_STATE_HOME");
  const std::string restore = saved_state ? saved_state : "";
  const char* saved_home = std::getenv("HOME");
  const std::string restore_home = saved_home ? saved_home : "";
  ::setenv("HOME", "/home/someone", 1);
  ::setenv("XDG_STATE_HOME", "/var/state", 1);
  EXPECT_EQ(default_journal_folder(), fs::path("/var/state/quillmere/journal"));
  ::setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored
  EXPECT_EQ(default_journal_folder(), fs::path("/home/someone/.local/state/quillmere/journal"));
  ::unsetenv("HOME");
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(default_journal_folder(), std::nullopt);
  ::setenv("XDG_STATE_HOME", restore.c_str(), 1);
  if (!restore_home.empty()) ::setenv("HOME", restore_home.c_str(), 1);
}

}  // namespace
}  // namespace quillmere
