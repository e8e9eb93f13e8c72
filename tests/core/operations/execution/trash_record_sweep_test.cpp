// Records left without their items are removed, as the start and Empty
// Trash do: a kill between a record and its item, an item another program
// removed, a restore killed once the item was back. A record just written,
// or one whose item is still being copied in, stays.

#include "operations/execution/trash_record_sweep.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include "core/support/file_fixtures.h"
#include "operations/execution/execute_operation.h"
#include "operations/execution/temporary_names.h"
#include "trash/trash_records.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::ScopedTmpfs;
using testing::TempFolder;
using testing::write_file;

// A record written `age` ago, as its modification time says.
void write_record(const TrashDirectory& trash, const std::string& name, std::chrono::seconds age) {
  const fs::path record = trash_record_path(trash, name);
  write_file(record, "[Trash Info]\nPath=/somewhere/" + name + "\nDeletionDate=2024-05-01T10:00:00\n");
  const auto when = std::chrono::system_clock::now() - age;
  const timeval times[2] = {{std::chrono::system_clock::to_time_t(when), 0},
                            {std::chrono::system_clock::to_time_t(when), 0}};
  ASSERT_EQ(::utimes(record.c_str(), times), 0);
}

TEST(TrashRecordSweep, RecordsWithoutItemsGoOthersStay) {
  TempFolder temp;
  const std::string uid = std::to_string(::getuid());
  const TrashDirectory home{temp / "data/Trash", std::nullopt};
  const TrashDirectory volume{temp / ("volume/.Trash-" + uid), temp / "volume"};
  const std::chrono::minutes old{5};
  for (const TrashDirectory& trash : {home, volume}) {
    fs::create_directories(trash.files());
    write_record(trash, "kept.txt", old);
    write_file(trash.files() / "kept.txt", "still trashed");
    write_record(trash, "gone.txt", old);
    write_record(trash, "folder gone", old);
    write_record(trash, "just written.txt", std::chrono::seconds(0));
    write_record(trash, "being copied", old);
    fs::create_directories(trash.files() / temporary_copy_name("being copied", new_operation_id()));
    // Not a record: other names, and a record that is a link.
    write_file(trash.info() / "notes.txt", "");
    fs::create_symlink("kept.txt.trashinfo", trash.info() / "linked.trashinfo");
  }
  const TrashDirectory trashes[] = {home, volume};
  EXPECT_EQ(remove_records_without_items(trashes, trash_time_now() - trash_record_grace), 4u);
  for (const TrashDirectory& trash : trashes) {
    SCOPED_TRACE(trash.root.string());
    EXPECT_EQ(names_in(trash.info()),
              (std::vector<std::string>{"being copied.trashinfo", "just written.txt.trashinfo", "kept.txt.trashinfo",
                                        "linked.trashinfo", "notes.txt"}));
  }
  // A trash whose "files" is a link is judged by nothing.
  const TrashDirectory linked{temp / "linked/Trash", std::nullopt};
  fs::create_directories(linked.info());
  fs::create_directories(temp / "elsewhere");
  fs::create_directory_symlink(temp / "elsewhere", linked.files());
  write_record(linked, "a.txt", old);
  EXPECT_EQ(remove_records_without_items(std::span(&linked, 1), trash_time_now()), 0u);
}

// An item of another volume goes into the home trash by a copy, its record
// written first: moved to the Trash, or moved into it as a plain move (the
// undo of a restore). Planning a large folder (on a slow share) can take
// longer than the grace before the copy's first name appears; a sweep then
// (Empty Trash, another window's start) must leave the record of the item on
// its way, or the item arrives with no record of where it came from.
TEST(TrashRecordSweep, TheRecordOfAnItemStillBeingPlannedStays) {
  ScopedTmpfs volume("16m");
  QUILLMERE_REQUIRE_TMPFS(volume);
  for (const FileOperationKind kind : {FileOperationKind::Trash, FileOperationKind::Move}) {
    SCOPED_TRACE(kind == FileOperationKind::Trash ? "moved to the Trash" : "moved into the trash");
    TempFolder temp;
    fs::remove_all(volume / "src");
    for (int i = 0; i < 300; ++i) write_file(volume / "src" / ("f" + std::to_string(i)), "x");
    // The volume's own trash is not a folder: the item goes home.
    write_file(volume / (".Trash-" + std::to_string(::getuid())), "not a trash");
    const TrashDirectory home{temp / "Trash", std::nullopt};
    fs::create_directories(home.files());
    fs::create_directories(home.info());
    std::optional<std::size_t> swept;
    const CancelFlag never{false};
    auto moved = execute_file_operation_with_outcome(
        {volume / "src", home.files() / "src", kind}, home.root, never, [&](FileOperationProgress) {
          if (swept || !fs::exists(trash_record_path(home, "src")) || !names_in(home.files()).empty()) return;
          // As a sweep long after the record was written.
          swept = remove_records_without_items(std::span(&home, 1), trash_time_now() + std::chrono::minutes(2));
        });
    ASSERT_TRUE(moved) << moved.error().message();
    ASSERT_TRUE(swept) << "no sweep ran while the copy was planned";
    EXPECT_EQ(*swept, 0u);
    EXPECT_TRUE(fs::exists(home.files() / "src" / "f299"));
    EXPECT_TRUE(fs::exists(trash_record_path(home, "src")));
  }
}

}  // namespace
}  // namespace quillmere
