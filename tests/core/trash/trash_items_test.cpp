// Items moved into the desktop's trashes and back: the record made first
// under a name no other program holds, listed with the place it names,
// taken away with its item.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "core/support/file_fixtures.h"
#include "operations/execution/execute_operation.h"
#include "operations/trash_plan.h"
#include "trash/trash_folders.h"
#include "trash/trash_item.h"
#include "trash/trash_records.h"
#include "undo/undo_run.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

const CancelFlag never{false};

// A temporary folder with a home trash inside it.
struct Home {
  TempFolder temp;
  fs::path root = temp / "data" / "Trash";
  TrashDirectory trash{root, std::nullopt};
};

// The item moved to the Trash as the window does it; its path there.
fs::path trashed(const fs::path& source, const fs::path& trash_root) {
  const fs::path sources[] = {source};
  auto plan = TrashPlan::for_trash_dir(sources, trash_root);
  EXPECT_TRUE(plan) << source;
  if (!plan) return {};
  auto outcome = execute_file_operation_with_outcome(plan->operations.front(), trash_root, never, {});
  EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().message());
  return outcome ? outcome->destination : fs::path();
}

// Every listed item put back where its record says, as Restore all does.
void restore_all(std::span<const TrashDirectory> trashes) {
  std::vector<TrashRestoreItem> items;
  for (const TrashItem& item : list_trash_items(trashes, {})) {
    ASSERT_TRUE(item.original_location) << item.path;
    items.emplace_back(item.path, *item.original_location);
  }
  for (const FileOperation& operation : trash_restore_operations(items, {})) {
    ASSERT_TRUE(execute_operation(operation, never)) << operation.source;
  }
}

std::optional<TrashInfo> record_of(const TrashDirectory& trash, const fs::path& item) {
  return read_trash_record(trash, item.filename().native());
}

TEST(DesktopTrash, ATrashedItemCarriesItsRecordAndComesBackWithoutIt) {
  Home h;
  const fs::path original = h.temp.file("docs/a.txt", "a");
  const TrashTime before = trash_time_now();
  const fs::path in_trash = trashed(original, h.root);
  EXPECT_EQ(in_trash, h.trash.files() / "a.txt");
  EXPECT_EQ(read_file(in_trash), "a");
  const auto record = record_of(h.trash, in_trash);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->path, original.native());
  ASSERT_TRUE(record->deletion_date);
  EXPECT_GE(*record->deletion_date, before);
  EXPECT_LE(*record->deletion_date, trash_time_now());
  // Made for the user alone, like the folders that hold it.
  struct stat info {};
  ASSERT_EQ(::stat(trash_record_path(h.trash, "a.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  for (const fs::path& folder : {h.root, h.trash.files(), h.trash.info()}) {
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }

  const TrashDirectory trashes[] = {h.trash};
  const auto listed = list_trash_items(trashes, {});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].original_location, original);
  EXPECT_EQ(listed[0].date_deleted, record->deletion_date);

  ASSERT_TRUE(execute_operation({in_trash, original, FileOperationKind::Move}, never));
  EXPECT_TRUE(fs::is_empty(h.trash.files()));
  EXPECT_TRUE(fs::is_empty(h.trash.info()));

  // The same name trashed twice: two items, each with its own record; a
  // deletion from the Trash takes the record along.
  const fs::path first = trashed(original, h.root);
  write_file(original, "again");
  const fs::path second = trashed(original, h.root);
  EXPECT_EQ(names_in(h.trash.files()), (std::vector<std::string>{"a 2.txt", "a.txt"}));
  EXPECT_EQ(record_of(h.trash, second)->path, original.native());
  ASSERT_TRUE(execute_operation({first, first, FileOperationKind::Delete}, never));
  EXPECT_EQ(names_in(h.trash.info()), (std::vector<std::string>{"a 2.txt.trashinfo"}));
}

// Another program may hold a name with a record whose item has not moved in
// yet (or never will), or put an item in without a record.
TEST(DesktopTrash, NamesOtherProgramsHoldAreLeftToThem) {
  Home h;
  ASSERT_TRUE(create_home_trash(h.root));
  const std::string theirs = "[Trash Info]\nPath=/elsewhere/a.txt\nDeletionDate=2024-01-01T00:00:00\n";
  write_file(trash_record_path(h.trash, "a.txt"), theirs);
  write_file(h.trash.files() / "b.txt", "an item without a record");
  EXPECT_EQ(trashed(h.temp.file("docs/a.txt"), h.root), h.trash.files() / "a 2.txt");
  EXPECT_EQ(trashed(h.temp.file("docs/b.txt"), h.root), h.trash.files() / "b 2.txt");
  EXPECT_EQ(read_file(trash_record_path(h.trash, "a.txt")), theirs);
  EXPECT_FALSE(fs::exists(trash_record_path(h.trash, "b.txt")));

  // A plan made before another program took the name gives way at the move.
  const fs::path late = h.temp.file("docs/c.txt", "c");
  const fs::path sources[] = {late};
  auto plan = TrashPlan::for_trash_dir(sources, h.root);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->operations[0].destination, h.trash.files() / "c.txt");
  write_file(trash_record_path(h.trash, "c.txt"), theirs);
  auto outcome = execute_file_operation_with_outcome(plan->operations[0], h.root, never, {});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->destination, h.trash.files() / "c 2.txt");
}

// Without a record the item does not move: it would be in the Trash with
// no way back.
TEST(DesktopTrash, AnItemWhoseRecordCannotBeWrittenStaysWhereItIs) {
  Home h;
  const fs::path original = h.temp.file("docs/a.txt", "a");
  fs::create_directories(h.trash.files());
  write_file(h.trash.info(), "a file where the records go");
  const fs::path sources[] = {original};
  auto plan = TrashPlan::for_trash_dir(sources, h.root);
  ASSERT_TRUE(plan);
  auto outcome = execute_file_operation_with_outcome(plan->operations[0], h.root, never, {});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(read_file(original), "a");
  EXPECT_TRUE(fs::is_empty(h.trash.files()));
}

// Two links whose long names differ only past the point where a name in the
// trash is cut, and two links of one 255-byte name trashed in two visits:
// each keeps a record of its own and goes back to its own name.
TEST(DesktopTrash, LinksWithLongNamesKeepTheirOwnRecords) {
  Home h;
  const fs::path docs = h.temp.folder("docs");
  const std::string stem(250, 'L');
  fs::create_symlink("target-a", docs / (stem + "aaaaa"));
  fs::create_symlink("target-b", docs / (stem + "bbbbb"));
  const fs::path a = trashed(docs / (stem + "aaaaa"), h.root);
  const fs::path b = trashed(docs / (stem + "bbbbb"), h.root);
  EXPECT_NE(a, b);
  EXPECT_EQ(record_of(h.trash, a)->path, (docs / (stem + "aaaaa")).native());
  EXPECT_EQ(record_of(h.trash, b)->path, (docs / (stem + "bbbbb")).native());

  const std::string full(255, 'M');
  fs::create_symlink("first", docs / full);
  (void)trashed(docs / full, h.root);
  fs::create_symlink("second", docs / full);
  (void)trashed(docs / full, h.root);
  EXPECT_EQ(names_in(h.trash.files()).size(), 4u);
  EXPECT_EQ(names_in(h.trash.info()).size(), 4u);

  const TrashDirectory trashes[] = {h.trash};
  restore_all(trashes);
  EXPECT_TRUE(fs::is_empty(h.trash.files()));
  EXPECT_TRUE(fs::is_empty(h.trash.info()));
  EXPECT_EQ(fs::read_symlink(docs / (stem + "aaaaa")), "target-a");
  EXPECT_EQ(fs::read_symlink(docs / (stem + "bbbbb")), "target-b");
  // One of the two goes back under its name, the other beside it.
  std::set<std::string> targets;
  for (const std::string& name : names_in(docs)) {
    if (name.starts_with("MMM")) targets.insert(fs::read_symlink(docs / name).string());
  }
  EXPECT_EQ(targets, (std::set<std::string>{"first", "second"}));
  EXPECT_TRUE(fs::is_symlink(docs / full));
}

// Undo of a deletion takes the item back out, redo puts it in again with a
// fresh record; undoing a copy trashes the copy with its place.
TEST(DesktopTrash, UndoAndRedoKeepTheRecordsInStep) {
  Home h;
  const fs::path original = h.temp.file("docs/a.txt", "a");
  const fs::path sources[] = {original};
  auto plan = TrashPlan::for_trash_dir(sources, h.root);
  ASSERT_TRUE(plan);
  auto outcome = execute_file_operation_with_outcome(plan->operations[0], h.root, never, {});
  ASSERT_TRUE(outcome);
  UndoEntry entry{undo_steps_for_operation(plan->operations[0], *outcome), 1, UndoKind::Delete};

  UndoRun undone = undo_entry(entry, h.root, never);
  EXPECT_TRUE(undone.failures.empty());
  EXPECT_EQ(read_file(original), "a");
  EXPECT_TRUE(fs::is_empty(h.trash.info()));

  UndoRun redone = redo_entry(undone.entry, never);
  EXPECT_TRUE(redone.failures.empty());
  ASSERT_TRUE(record_of(h.trash, outcome->destination));
  EXPECT_EQ(record_of(h.trash, outcome->destination)->path, original.native());

  const fs::path copy = h.temp.file("docs/copy.txt", "copy");
  UndoRun copy_undone = undo_entry(UndoEntry{{UndoCreatedStep{copy}}, 1, UndoKind::Copy}, h.root, never);
  EXPECT_TRUE(copy_undone.failures.empty());
  EXPECT_EQ(record_of(h.trash, h.trash.files() / "copy.txt")->path, copy.native());
}

TEST(DesktopTrash, AReplacedItemGoesToTheTrashWithThePlaceItHeld) {
  Home h;
  const fs::path source = h.temp.file("new/report.txt", "new");
  const fs::path destination = h.temp.file("dst/report.txt", "old");
  auto outcome =
      execute_file_operation_with_outcome({source, destination, FileOperationKind::CopyReplacing}, h.root, never, {});
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(outcome->replaced_trash_path);
  EXPECT_EQ(*outcome->replaced_trash_path, h.trash.files() / "report.txt");
  EXPECT_EQ(read_file(*outcome->replaced_trash_path), "old");
  EXPECT_EQ(record_of(h.trash, *outcome->replaced_trash_path)->path, destination.native());
}

// Records are outside input: anything on the volume may have written them.
TEST(TrashItems, RecordsThatNameNoPlaceOnTheirVolumeAreRefused) {
  TempFolder temp;
  const fs::path top = temp.folder("volume");
  const TrashDirectory trash{top / ".Trash-1000", top};
  auto item = [&](const std::string& name, const std::optional<std::string>& record) {
    write_file(trash.files() / name, name);
    if (record) write_file(trash_record_path(trash, name), *record);
  };
  auto info = [](const std::string& path, const std::string& date) {
    return "[Trash Info]\nPath=" + path + "\nDeletionDate=" + date + "\n";
  };
  item("good.txt", info("docs/good.txt", "2024-01-03T00:00:00"));
  item("escape.txt", info("../../home/u/.bashrc", "2024-01-02T00:00:00"));
  item("outside.txt", info("/home/u/.ssh/id_rsa", "2024-01-01T00:00:00"));
  item("no-path.txt", std::string("[Trash Info]\nDeletionDate=2024-01-04T00:00:00\n"));
  item("no-record.txt", std::nullopt);
  write_file(trash_record_path(trash, "gone.txt"), info("docs/gone.txt", "2024-01-05T00:00:00"));
  // A record that is a link to a good one elsewhere is no record.
  write_file(temp / "elsewhere.trashinfo", info("docs/linked.txt", "2024-01-06T00:00:00"));
  write_file(trash.files() / "linked.txt", "");
  fs::create_symlink(temp / "elsewhere.trashinfo", trash_record_path(trash, "linked.txt"));

  const TrashDirectory trashes[] = {trash};
  const auto listed = list_trash_items(trashes, {});
  std::map<std::string, std::optional<fs::path>> locations;
  for (const TrashItem& listed_item : listed) {
    locations[listed_item.path.filename().string()] = listed_item.original_location;
    EXPECT_EQ(listed_item.volume_top, top);
    EXPECT_TRUE(listed_item.date_deleted);
  }
  const std::map<std::string, std::optional<fs::path>> expected{
      {"good.txt", top / "docs/good.txt"}, {"escape.txt", std::nullopt},    {"outside.txt", std::nullopt},
      {"no-path.txt", std::nullopt},       {"no-record.txt", std::nullopt}, {"linked.txt", std::nullopt}};
  EXPECT_EQ(locations, expected);  // the record without its item is no item
}

TEST(TrashItems, ListsNewestFirstAcrossTrashesWithoutDescending) {
  TempFolder temp;
  const TrashDirectory home{temp / "data" / "Trash", std::nullopt};
  const TrashDirectory volume{temp / "vol" / ".Trash-1000", temp / "vol"};
  auto item = [](const TrashDirectory& trash, const std::string& name, const std::string& date) {
    write_file(trash.files() / name, "");
    write_file(trash_record_path(trash, name), "[Trash Info]\nPath=/x/" + name + "\nDeletionDate=" + date + "\n");
  };
  item(home, "older", "2024-01-01T00:00:00");
  write_file(home.files() / "folder" / "inside", "");
  write_file(trash_record_path(home, "folder"), "[Trash Info]\nPath=/x/folder\nDeletionDate=2024-01-02T00:00:00\n");
  item(volume, "newest", "2024-01-03T00:00:00");
  item(volume, "tie", "2024-01-02T00:00:00");  // equal times keep the order of the trashes
  const TrashDirectory trashes[] = {home, volume};
  std::vector<fs::path> order;
  for (const TrashItem& listed : list_trash_items(trashes, {})) order.push_back(listed.path);
  EXPECT_EQ(order, (std::vector<fs::path>{volume.files() / "newest", home.files() / "folder", volume.files() / "tie",
                                          home.files() / "older"}));
}

}  // namespace
}  // namespace quillmere
