#include "operations/execution/operation_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/support/file_fixtures.h"
#include "core/support/processes.h"
#include "operations/execution/crash_points.h"
#include "operations/execution/execute_operation.h"
#include "operations/execution/interrupted_operations.h"
#include "operations/execution/temporary_names.h"
#include "paths/file_url.h"
#include "platform/file_status.h"
#include "platform/journal_file.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::hidden_item_of;
using testing::names_in;
using testing::read_file;
using testing::ScopedMount;
using testing::TempFolder;
using testing::tree_checksums;
using testing::write_file;
using Action = RecoveredItem::Action;

std::string only_journal_text(const fs::path& folder) {
  const auto files = platform::journal_files_in(folder);
  if (files.size() != 1) return "";
  return read_file(files.front());
}

ItemIdentity identity_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::string encoded(const fs::path& path) { return file_url_from_path(path).substr(7); }

// Paths are bytes: spaces, line breaks, percent signs and names that are
// not UTF-8 must come back exactly, with the header that says whose the
// journal is, and identities as they were written.
TEST(OperationJournal, RecordsComeBackExactlyWithTheirHeaderAndResolvedOnesDrop) {
  TempFolder temp;
  const fs::path odd = "/data/a b\nc%41/\xff.txt";
  std::string operation_id;
  {
    OperationJournal journal({"/data/a b\nc%41", "/d", "/home/u/.Trash"}, temp / "journal");
    operation_id = journal.operation_id();
    EXPECT_TRUE(is_operation_id(operation_id));
    const auto copy = journal.announce_partial_copy(odd);
    const auto unmade = journal.announce_partial_copy("/d/.never.zqm-partial-1");
    journal.record_made(copy, {7, 1ull << 40});
    const auto aside =
        journal.announce_set_aside({1, 2}, "/d/x y", "/d/.x y.zqm-replace-1", fs::path("/home/u/.Trash"));
    journal.announce_set_aside({3, 4}, "/d/z", "/d/.z.zqm-replace-1", std::nullopt);
    journal.resolve(aside, true);
    const JournalContents contents = read_journal(only_journal_text(temp / "journal") + "partial 9 /cut-short");
    EXPECT_EQ(contents.format, JournalContents::Format::Current);
    EXPECT_EQ(contents.user_id, platform::real_user_id());
    EXPECT_EQ(contents.machine, platform::machine_identity());
    EXPECT_EQ(contents.operation_id, operation_id);
    EXPECT_EQ(contents.folders, (std::vector<fs::path>{"/data/a b\nc%41", "/d", "/home/u/.Trash"}));
    ASSERT_EQ(contents.open_records.size(), 3u);
    EXPECT_EQ(
        contents.open_records[0],
        (JournalRecord{copy, JournalRecord::Kind::PartialCopy, odd, {}, std::nullopt, ItemIdentity{7, 1ull << 40}}));
    EXPECT_EQ(contents.open_records[1].id, unmade);
    EXPECT_EQ(contents.open_records[1].identity, std::nullopt);
    const JournalRecord& aside_record = contents.open_records[2];
    EXPECT_EQ(aside_record, (JournalRecord{aside_record.id, JournalRecord::Kind::SetAside, "/d/.z.zqm-replace-1",
                                           "/d/z", std::nullopt, ItemIdentity{3, 4}}));
  }
  // Records were never resolved: the file stays for the next start.
  EXPECT_EQ(platform::journal_files_in(temp / "journal").size(), 1u);
  EXPECT_EQ(read_journal("not a journal\npartial 1 /x\n").format, JournalContents::Format::Unknown);
  EXPECT_EQ(read_journal("quillmere operation jour").format, JournalContents::Format::None);
  // The first format's records carry no identity.
  const auto first = read_journal("quillmere operation journal 1\npartial 1 /a/.b.zqm-partial-00000000\n");
  EXPECT_EQ(first.format, JournalContents::Format::First);
  ASSERT_EQ(first.open_records.size(), 1u);
  EXPECT_EQ(first.open_records[0].identity, std::nullopt);
}

TEST(OperationJournal, ResolvedJournalLeavesNoFile) {
  TempFolder temp;
  {
    OperationJournal journal({temp.path()}, temp / "journal");
    journal.resolve(journal.announce_partial_copy(temp / ".x.zqm-partial-1"), false);
  }
  EXPECT_TRUE(names_in(temp / "journal").empty());
  {
    OperationJournal unused({temp.path()}, temp / "journal");  // never written: no file at all
  }
  EXPECT_TRUE(names_in(temp / "journal").empty());
}

// Several threads of one operation append to its journal at once: every
// line stays whole and every id is given once.
TEST(OperationJournal, RecordsFromSeveralThreadsStayWhole) {
  TempFolder temp;
  std::optional<OperationJournal> journal(std::in_place, std::vector<fs::path>{temp.path()}, temp / "journal");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 50; ++k) {
        const auto id = journal->announce_partial_copy(temp / ("." + std::to_string(t) + "-" + std::to_string(k)));
        journal->record_made(id, {static_cast<std::uint64_t>(t), static_cast<std::uint64_t>(k)});
        if (k % 2 == 0) journal->resolve(id, false);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const JournalContents contents = read_journal(only_journal_text(temp / "journal"));
  ASSERT_EQ(contents.open_records.size(), 4u * 25u);
  std::set<std::uint64_t> ids;
  for (const auto& record : contents.open_records) {
    ids.insert(record.id);
    ASSERT_TRUE(record.identity);
    const std::string name = record.path.filename().string();
    EXPECT_EQ(name, "." + std::to_string(record.identity->device) + "-" + std::to_string(record.identity->inode));
  }
  EXPECT_EQ(ids.size(), contents.open_records.size());
  journal.reset();
}

// An operation still running in another window holds its journal locked;
// only once that process is gone is its work finished for it.
TEST(InterruptedOperations, JournalOfARunningProcessIsLeftAlone) {
  TempFolder temp;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    OperationJournal journal({temp.path()}, temp / "journal");
    const fs::path aside = temp / set_aside_name("report", journal.operation_id(), 1);
    write_file(aside, "the old report");
    journal.announce_set_aside(identity_of(aside), temp / "report", aside, std::nullopt);
    (void)::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  char signal_byte;
  ASSERT_EQ(::read(ready[0], &signal_byte, 1), 1);

  const fs::path aside = hidden_item_of(temp / "report", ".zqm-replace-");
  EXPECT_TRUE(recover_interrupted_operations(temp / "Trash", temp / "journal").empty());
  EXPECT_EQ(read_file(aside), "the old report");

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  const auto report = recover_interrupted_operations(temp / "Trash", temp / "journal");
  EXPECT_EQ(report.recovered, (std::vector<RecoveredItem>{{Action::PutBack, temp / "report"}}));
  EXPECT_TRUE(report.failures.empty());
  EXPECT_EQ(read_file(temp / "report"), "the old report");
  EXPECT_TRUE(names_in(temp / "journal").empty());
  ::close(ready[0]);
  ::close(ready[1]);
}

// A move across volumes died while removing its source, its copy whole at
// the destination. The next start removes what has its copy there; what was
// put into the source since (by another program, or by the user after the
// crash) has none, stays where it is, and is reported.
TEST(InterruptedOperations, AnInterruptedSourceRemovalRemovesOnlyWhatWasCopied) {
  TempFolder temp;
  for (const fs::path& side : {temp / "from" / "src", temp / "to" / "src"}) {
    write_file(side / "a.txt", "a");
    write_file(side / "sub" / "b.txt", "b");
  }
  const pid_t child = ::fork();
  if (child == 0) {
    OperationJournal journal({temp / "from", temp / "to"}, temp / "journal");
    journal.announce_source_removal(identity_of(temp / "from" / "src"), temp / "from" / "src", temp / "to" / "src");
    ::raise(SIGKILL);
  }
  ::waitpid(child, nullptr, 0);
  write_file(temp / "from" / "src" / "sub" / "new.txt", "written after the copy");
  // Changed since the copy, or a link in the place of a copied folder.
  write_file(temp / "to" / "src" / "c.txt", "c");
  write_file(temp / "from" / "src" / "c.txt", "c, longer now");
  write_file(temp / "to" / "src" / "linked" / "a.txt", "a");
  write_file(temp / "outside" / "a.txt", "a");
  fs::create_directory_symlink(temp / "outside", temp / "from" / "src" / "linked");
  const auto copy = tree_checksums(temp / "to");

  const auto report = recover_interrupted_operations(temp / "Trash", temp / "journal");
  EXPECT_EQ(read_file(temp / "from" / "src" / "sub" / "new.txt"), "written after the copy");
  EXPECT_EQ(read_file(temp / "from" / "src" / "c.txt"), "c, longer now");
  EXPECT_EQ(read_file(temp / "outside" / "a.txt"), "a");
  EXPECT_FALSE(fs::exists(temp / "from" / "src" / "a.txt"));
  EXPECT_FALSE(fs::exists(temp / "from" / "src" / "sub" / "b.txt"));
  EXPECT_EQ(tree_checksums(temp / "to"), copy);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].first, temp / "from" / "src");
  EXPECT_EQ(report.kept_journals, 1u);

  // Once the user has moved them, the next start finishes.
  fs::rename(temp / "from" / "src" / "sub" / "new.txt", temp / "new.txt");
  fs::rename(temp / "from" / "src" / "c.txt", temp / "c.txt");
  fs::remove(temp / "from" / "src" / "linked");
  const auto later = recover_interrupted_operations(temp / "Trash", temp / "journal");
  EXPECT_TRUE(later.failures.empty());
  EXPECT_EQ(later.recovered, (std::vector<RecoveredItem>{{Action::RemovedMovedSource, temp / "from" / "src"}}));
  EXPECT_FALSE(fs::exists(temp / "from" / "src"));
  EXPECT_TRUE(names_in(temp / "journal").empty());
}

// Records left by an operation that died, one of each outcome.
TEST(InterruptedOperations, EachLeftoverIsFinishedAsItsOperationWould) {
  TempFolder temp;
  write_file(temp / "done" / "new.txt", "new, complete");
  const pid_t child = ::fork();
  if (child == 0) {
    OperationJournal journal({temp / "done", temp / "undone", temp / "copies", temp / "trash-of-the-operation"},
                             temp / "journal");
    const std::string& id = journal.operation_id();
    const fs::path replaced = temp / "done" / set_aside_name("new.txt", id, 1);
    write_file(replaced, "old, replaced");
    journal.announce_set_aside(identity_of(replaced), temp / "done" / "new.txt", replaced,
                               temp / "trash-of-the-operation");
    const fs::path unreplaced = temp / "undone" / set_aside_name("old.txt", id, 1);
    write_file(unreplaced, "old, never replaced");
    journal.announce_set_aside(identity_of(unreplaced), temp / "undone" / "old.txt", unreplaced, std::nullopt);
    const fs::path copy = temp / "copies" / temporary_copy_name("big", id);
    const auto made = journal.announce_partial_copy(copy);
    write_file(copy / "part", "half");
    journal.record_made(made, identity_of(copy));
    // Announced, never made.
    journal.announce_partial_copy(temp / "copies" / temporary_copy_name("gone", id));
    ::raise(SIGKILL);
  }
  ::waitpid(child, nullptr, 0);

  const auto report = recover_interrupted_operations(temp / "Trash", temp / "journal");
  EXPECT_TRUE(report.failures.empty()) << report.failures.front().second.message();
  ASSERT_EQ(report.recovered.size(), 3u);
  EXPECT_EQ(report.recovered[0].action, Action::RemovedPartialCopy);
  EXPECT_EQ(report.recovered[1], (RecoveredItem{Action::PutBack, temp / "undone" / "old.txt"}));
  EXPECT_EQ(report.recovered[2],
            (RecoveredItem{Action::MovedToTrash, temp / "trash-of-the-operation" / "files" / "new.txt"}));
  EXPECT_EQ(read_file(temp / "done" / "new.txt"), "new, complete");
  EXPECT_EQ(read_file(temp / "trash-of-the-operation" / "files" / "new.txt"), "old, replaced");
  EXPECT_EQ(read_file(temp / "undone" / "old.txt"), "old, never replaced");
  EXPECT_TRUE(names_in(temp / "copies").empty());
  EXPECT_EQ(names_in(temp / "done"), std::vector<std::string>{"new.txt"});
  EXPECT_EQ(report.kept_journals, 0u);
  // Done once; a second start finds nothing to do.
  EXPECT_TRUE(recover_interrupted_operations(temp / "Trash", temp / "journal").empty());
}

// A journal is outside input: one written by no run of this program (a home
// restored from a backup, another user's journal copied in, a wrong path)
// must not move, rename or remove anything. Each forged journal names items
// of the victim's folder; the folder is compared before and after, and the
// journal stays for the user to see.
TEST(InterruptedOperations, ForgedJournalsTouchNothing) {
  const std::string operation_id = "0123456789abcdef";
  const std::string uid = std::to_string(platform::real_user_id());
  const std::string machine = platform::machine_identity().empty() ? "-" : platform::machine_identity();
  struct Scene {
    fs::path victims;
    fs::path outside;
    std::string header(const std::string& owner, const std::string& host) const {
      return "quillmere operation journal 2\nowner " + owner + " " + host + "\noperation 0123456789abcdef\nfolder " +
             encoded(victims) + "\n";
    }
  };
  struct Case {
    const char* what;
    std::function<std::string(const Scene&)> journal;
    const char* reason;  // what the failure says, for the item or the journal
  };
  auto id = [](const fs::path& path) {
    const ItemIdentity identity = identity_of(path);
    return std::to_string(identity.device) + " " + std::to_string(identity.inode);
  };
  const std::vector<Case> cases = {
      {"the first format: a user's file renamed to a free name",
       [](const Scene& s) {
         return "quillmere operation journal 1\naside 1 " + encoded(s.victims / "free") + " " +
                encoded(s.victims / "letter.txt") + "\n";
       },
       "left alone: an earlier version's journal does not say which item its operation made"},
      {"the first format: a user's folder sent to a trash folder the record names",
       [](const Scene& s) {
         return "quillmere operation journal 1\naside 1 " + encoded(s.victims / "letter.txt") + " " +
                encoded(s.victims / ".ssh") + " " + encoded(s.victims / "made-up-trash") + "\n";
       },
       "left alone: an earlier version's journal does not say which item its operation made"},
      {"the first format: a folder with a temporary copy's name removed",
       [](const Scene& s) {
         return "quillmere operation journal 1\npartial 1 " + encoded(s.victims / ".photos.zqm-partial-00000000") +
                "\n";
       },
       "left alone: an earlier version's journal does not say which item its operation made"},
      {"a set-aside record whose identity is not the item's",
       [&](const Scene& s) {
         const fs::path aside = s.victims / set_aside_name("letter.txt", operation_id, 1);
         return s.header(uid, machine) + "aside 1 1 2 " + encoded(s.victims / "letter.txt") + " " + encoded(aside) +
                "\n";
       },
       "left alone: it is not the item its operation made"},
      {"a set-aside record with the item's identity but not a name its operation makes",
       [&](const Scene& s) {
         return s.header(uid, machine) + "aside 1 " + id(s.victims / ".ssh") + " " + encoded(s.victims / "free") + " " +
                encoded(s.victims / ".ssh") + "\n";
       },
       "left alone: its name is not one its operation made"},
      {"a set-aside record sending the item to a folder outside its operation's",
       [&](const Scene& s) {
         const fs::path aside = s.victims / set_aside_name("letter.txt", operation_id, 1);
         return s.header(uid, machine) + "aside 1 " + id(aside) + " " + encoded(s.victims / "letter.txt") + " " +
                encoded(aside) + " " + encoded(s.outside) + "\n";
       },
       "left alone: its trash folder is not one of its operation's folders"},
      {"a temporary copy of another operation",
       [&](const Scene& s) {
         const fs::path copy = s.victims / ".photos.zqm-partial-00000000";
         return s.header(uid, machine) + "partial 1 " + encoded(copy) + "\nmade 1 " + id(copy) + "\n";
       },
       "left alone: its name is not one its operation made"},
      {"a temporary copy whose identity was never recorded",
       [&](const Scene& s) {
         return s.header(uid, machine) + "partial 1 " +
                encoded(s.victims / ".doc.zqm-partial-0123456789abcdef-00000000") + "\n";
       },
       "left alone: its operation did not record which item it made"},
      {"a temporary copy outside the folders of its operation",
       [&](const Scene& s) {
         const fs::path copy = s.outside / ".x.zqm-partial-0123456789abcdef-00000000";
         return s.header(uid, machine) + "partial 1 " + encoded(copy) + "\nmade 1 " + id(copy) + "\n";
       },
       "left alone: it lies outside the folders of its operation"},
      {"a source removal whose identity is not the item's",
       [&](const Scene& s) { return s.header(uid, machine) + "remove 1 1 2 " + encoded(s.victims / ".ssh") + "\n"; },
       "left alone: it is not the item its operation made"},
      {"a source removal whose copy is the item itself",
       [&](const Scene& s) {
         return s.header(uid, machine) + "remove 1 " + id(s.victims / ".ssh") + " " + encoded(s.victims / ".ssh") +
                " " + encoded(s.victims / ".ssh") + "\n";
       },
       "left alone: its copy is not a separate item in its operation's folders"},
      {"a source removal whose copy lies inside the item",
       [&](const Scene& s) {
         return s.header(uid, machine) + "remove 1 " + id(s.victims / ".ssh") + " " + encoded(s.victims / ".ssh") +
                " " + encoded(s.victims / ".ssh" / "id") + "\n";
       },
       "left alone: its copy is not a separate item in its operation's folders"},
      {"a source removal outside the folders of its operation",
       [&](const Scene& s) {
         const fs::path folder = s.outside / ".x.zqm-partial-0123456789abcdef-00000000";
         return s.header(uid, machine) + "remove 1 " + id(folder) + " " + encoded(folder) + "\n";
       },
       "left alone: it lies outside the folders of its operation"},
      {"a journal of another user",
       [&](const Scene& s) {
         const fs::path copy = s.victims / ".doc.zqm-partial-0123456789abcdef-00000000";
         return s.header(std::to_string(platform::real_user_id() + 1), machine) + "partial 1 " + encoded(copy) +
                "\nmade 1 " + id(copy) + "\n";
       },
       "journal of another user: left as it is"},
      {"a journal of another machine",
       [&](const Scene& s) {
         const fs::path copy = s.victims / ".doc.zqm-partial-0123456789abcdef-00000000";
         return s.header(uid, "00000000000000000000000000000001") + "partial 1 " + encoded(copy) + "\nmade 1 " +
                id(copy) + "\n";
       },
       "journal of another machine: left as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const Scene scene{temp / "victims", temp / "outside"};
    write_file(scene.victims / "letter.txt", "dear");
    write_file(scene.victims / ".ssh" / "id", "key");
    write_file(scene.victims / ".photos.zqm-partial-00000000" / "holiday.jpg", "photo");
    write_file(scene.victims / set_aside_name("letter.txt", operation_id, 1), "named like ours");
    write_file(scene.victims / ".doc.zqm-partial-0123456789abcdef-00000000", "named like ours too");
    write_file(scene.outside / ".x.zqm-partial-0123456789abcdef-00000000" / "kept", "outside");
    const auto victims = tree_checksums(temp.path());
    const fs::path journal = temp / "journal" / "operation-1-forged.journal";
    write_file(journal, c.journal(scene));

    const auto report = recover_interrupted_operations(temp / "Trash", temp / "journal");
    EXPECT_TRUE(report.recovered.empty());
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].second.message(), c.reason);
    EXPECT_EQ(report.kept_journals, 1u);
    EXPECT_TRUE(fs::exists(journal)) << "the journal is left in place";
    fs::remove_all(temp / "journal");
    EXPECT_EQ(tree_checksums(temp.path()), victims);
  }
}

// Journals of the previous build carry no identities, so nothing in them is
// acted on: a record whose item is still there is reported at each start
// until the item is dealt with; then the journal goes.
TEST(InterruptedOperations, FirstFormatJournalsAreReportedUntilTheirItemsAreGone) {
  TempFolder temp;
  write_file(temp / ".notes.txt.zqm-replace-1", "the only copy");
  write_file(temp / "journal" / "operation-1-00000000.journal",
             "quillmere operation journal 1\npartial 1 " + encoded(temp / ".report.zqm-partial-0badc0de") +
                 "\naside 2 " + encoded(temp / "notes.txt") + " " + encoded(temp / ".notes.txt.zqm-replace-1") + "\n");
  for (int start = 0; start < 2; ++start) {
    const auto report = recover_interrupted_operations(temp / "Trash", temp / "journal");
    EXPECT_TRUE(report.recovered.empty());
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].first, temp / ".notes.txt.zqm-replace-1");
    EXPECT_EQ(report.kept_journals, 1u);
    EXPECT_EQ(read_file(temp / ".notes.txt.zqm-replace-1"), "the only copy");
  }
  fs::rename(temp / ".notes.txt.zqm-replace-1", temp / "notes.txt");  // the user puts it back
  EXPECT_TRUE(recover_interrupted_operations(temp / "Trash", temp / "journal").empty());
  EXPECT_TRUE(names_in(temp / "journal").empty());
}

// The kill's hook: the first time `hooked_point` is reached, the process dies.
CrashPoint hooked_point;
void kill_at_crash_point(CrashPoint point) {
  if (point == hooked_point) ::raise(SIGKILL);
}

// Runs a replace of `destination` by `source` in a child killed at `point`.
void replace_killed_at(CrashPoint point, const fs::path& source, const fs::path& destination, const fs::path& trash) {
  const auto end = testing::run_in_child([&] {
    hooked_point = point;
    set_crash_point_hook(kill_at_crash_point);
    const CancelFlag never{false};
    (void)execute_file_operation_with_outcome({source, destination, FileOperationKind::CopyReplacing}, trash, never,
                                              {});
  });
  ASSERT_TRUE(end.killed);
}

// A window crashed just after announcing that it sets "tree" aside; another
// window replaces "tree" while a third one starts and finishes what the
// crashed one left. The stale record must not take over the running
// replace's set-aside item.
TEST(InterruptedOperations, AStaleRecordNeverTakesTheSetAsideItemOfAnotherReplace) {
  TempFolder temp;
  write_file(temp / "first" / "a.txt", "first window's");
  write_file(temp / "second" / "b.txt", "second window's");
  write_file(temp / "tree" / "old.txt", "the old tree");
  replace_killed_at(CrashPoint::JournalRecordWritten, temp / "first", temp / "tree", temp / "Trash");
  ASSERT_EQ(platform::journal_files_in(*default_journal_folder()).size(), 1u);

  std::optional<InterruptedOperationsReport> third_window;
  const CancelFlag never{false};
  auto replaced =
      execute_file_operation_with_outcome({temp / "second", temp / "tree", FileOperationKind::CopyReplacing},
                                          temp / "Trash", never, [&](FileOperationProgress) {
                                            if (!third_window)
                                              third_window = recover_interrupted_operations(temp / "Trash");
                                          });
  ASSERT_TRUE(replaced) << replaced.error().message();
  ASSERT_TRUE(third_window);
  EXPECT_TRUE(third_window->recovered.empty());
  EXPECT_TRUE(third_window->failures.empty());
  EXPECT_EQ(read_file(temp / "tree" / "b.txt"), "second window's");
  EXPECT_EQ(read_file(temp / "Trash" / "files" / "tree" / "old.txt"), "the old tree");
  EXPECT_EQ(names_in(temp.path()), (std::vector<std::string>{"Trash", "first", "second", "tree"}));
  EXPECT_TRUE(platform::journal_files_in(*default_journal_folder()).empty());
}

// Window A was killed in the middle of replacing "tree", its old tree set
// aside; window B replaces "tree" while a third window starts and finishes
// what A left. The place is B's now: A's old tree goes to the Trash with its
// record instead of back into the place B emptied, and B's tree is placed.
TEST(InterruptedOperations, AnOldItemNeverGoesBackIntoAPlaceAnotherReplaceUses) {
  for (const CrashPoint point : {CrashPoint::ReplacedItemSetAside, CrashPoint::ReplacementStepDone}) {
    SCOPED_TRACE(static_cast<int>(point));
    TempFolder temp;
    write_file(temp / "first" / "a.txt", "first window's");
    write_file(temp / "second" / "b.txt", "second window's");
    write_file(temp / "tree" / "old.txt", "the old tree");
    replace_killed_at(point, temp / "first", temp / "tree", temp / "Trash");

    // The third window starts once B has made something of its own beside
    // "tree" (its copy under construction, or A's new tree set aside).
    const std::size_t before = names_in(temp.path()).size();
    std::optional<InterruptedOperationsReport> third_window;
    const CancelFlag never{false};
    auto replaced =
        execute_file_operation_with_outcome({temp / "second", temp / "tree", FileOperationKind::CopyReplacing},
                                            temp / "Trash", never, [&](FileOperationProgress) {
                                              if (!third_window && names_in(temp.path()).size() > before) {
                                                third_window = recover_interrupted_operations(temp / "Trash");
                                              }
                                            });
    ASSERT_TRUE(replaced) << replaced.error().message();
    ASSERT_TRUE(third_window);
    EXPECT_TRUE(third_window->failures.empty());
    EXPECT_EQ(read_file(temp / "tree" / "b.txt"), "second window's");
    EXPECT_EQ(names_in(temp / "tree"), std::vector<std::string>{"b.txt"});
    // The old tree is in the Trash with a record naming its place; so is
    // A's new one where B replaced it.
    EXPECT_EQ(read_file(temp / "Trash/files/tree/old.txt"), "the old tree");
    EXPECT_TRUE(fs::exists(temp / "Trash/info/tree.trashinfo"));
    if (point == CrashPoint::ReplacementStepDone) {
      EXPECT_EQ(read_file(temp / "Trash/files/tree 2/a.txt"), "first window's");
      EXPECT_TRUE(fs::exists(temp / "Trash/info/tree 2.trashinfo"));
    }
    EXPECT_EQ(names_in(temp.path()), (std::vector<std::string>{"Trash", "first", "second", "tree"}));
    EXPECT_TRUE(platform::journal_files_in(*default_journal_folder()).empty());
  }
}

// A folder that cannot be written while this lives: a read-only mount of
// itself where mounting is allowed (modes do not bind root), else its mode.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder), mount_(ScopedMount::read_only(folder)) {
    if (!mount_.mounted() && ::geteuid() != 0) by_mode_ = ::chmod(folder.c_str(), 0555) == 0;
  }
  ~ReadOnlyFolder() {
    if (by_mode_) ::chmod(folder_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool holds() const { return mount_.mounted() || by_mode_; }
  const std::string& skip_reason() const { return mount_.skip_reason(); }
  // What a change inside it fails with.
  int error() const { return by_mode_ ? EACCES : EROFS; }

 private:
  fs::path folder_;
  ScopedMount mount_;
  bool by_mode_ = false;
};

// A recovery that fails (the folder is read-only at that start) keeps the
// journal; the next start, with the folder writable again, finishes it.
TEST(InterruptedOperations, AFailedRecoveryIsTriedAgainAtTheNextStart) {
  TempFolder temp;
  write_file(temp / "new" / "n.txt", "new");
  write_file(temp / "place" / "doc" / "old.txt", "the only copy");
  replace_killed_at(CrashPoint::ReplacedItemSetAside, temp / "new", temp / "place" / "doc", temp / "Trash");
  const fs::path aside = hidden_item_of(temp / "place" / "doc", ".zqm-replace-");
  ASSERT_FALSE(aside.empty());

  std::optional<ReadOnlyFolder> read_only(std::in_place, temp / "place");
  if (!read_only->holds()) GTEST_SKIP() << read_only->skip_reason();
  const int expected_error = read_only->error();
  const auto failed = recover_interrupted_operations(temp / "Trash");
  EXPECT_TRUE(failed.recovered.empty());
  ASSERT_EQ(failed.failures.size(), 1u);
  EXPECT_EQ(failed.failures[0].first, aside);
  EXPECT_EQ(failed.failures[0].second.raw_os_error(), expected_error);
  EXPECT_EQ(failed.kept_journals, 1u);
  EXPECT_EQ(platform::journal_files_in(*default_journal_folder()).size(), 1u);

  read_only.reset();
  const auto finished = recover_interrupted_operations(temp / "Trash");
  EXPECT_EQ(finished.recovered, (std::vector<RecoveredItem>{{Action::PutBack, temp / "place" / "doc"}}));
  EXPECT_TRUE(finished.failures.empty());
  EXPECT_EQ(finished.kept_journals, 0u);
  EXPECT_EQ(read_file(temp / "place" / "doc" / "old.txt"), "the only copy");
  EXPECT_TRUE(platform::journal_files_in(*default_journal_folder()).empty());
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
