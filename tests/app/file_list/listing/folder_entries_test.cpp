/*
 * Checks the generation number that tells whether a folder's entry list has changed, and the entry
 * comparison. The number is followed through edits, assignment, copy and move, then through a
 * rescan of a real folder, where it may move on only if the disk differs from the list. The last
 * test alters one field of an entry at a time and expects the comparison to notice.
 */
#include "native/file_list/listing/folder_entries.h"

#include <gtest/gtest.h>

#include "core/support/temp_folder.h"
#include "native/app_state/native_quillmere_state.h"

namespace quillmere::native {
namespace {

FileEntry named(const std::string& name) {
  FileEntry entry;
  entry.name = name;
  entry.set_path("/f/" + name);
  return entry;
}

TEST(FolderEntries, EveryChangeAndOnlyAChangeGivesANewGeneration) {
  NativeFolderEntries entries({named("a"), named("b")});
  const std::uint64_t first = entries.generation();
  // Numbers are not counted per object: a separate, empty list must not share one with this list,
  // or a holder of the number could mistake one for the other.
  EXPECT_NE(NativeFolderEntries().generation(), first);

  // The callback's return value decides: false keeps the number, true gives a new one, so an edit
  // has to return true to be noticed.
  EXPECT_FALSE(entries.change([](std::vector<FileEntry>&) { return false; }));
  EXPECT_EQ(entries.generation(), first);
  EXPECT_TRUE(entries.change([](std::vector<FileEntry>& list) {
    list[0].size = 7;
    return true;
  }));
  const std::uint64_t second = entries.generation();
  EXPECT_NE(second, first);
  EXPECT_EQ(entries[0].size, 7u);

  entries.assign({named("a"), named("b")});
  EXPECT_NE(entries.generation(), second);

  // A copy holds the same list under the same number; the list a move leaves
  // behind is empty under a number of its own.
  NativeFolderEntries copy = entries;
  EXPECT_EQ(copy.generation(), entries.generation());
  NativeFolderEntries moved = std::move(copy);
  EXPECT_EQ(moved.generation(), entries.generation());
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): the state a move leaves is part of the contract
  EXPECT_NE(copy.generation(), moved.generation());
}

TEST(FolderEntries, ARescanThatFindsNothingNewKeepsTheGeneration) {
  testing::TempFolder folder;
  folder.file("a.txt", "1");
  Result<NativeQuillmereState> state = NativeQuillmereState::load(folder.path());
  ASSERT_TRUE(state);
  const std::uint64_t listed = state->entries.generation();
  ASSERT_EQ(state->refresh_current_entries_preserving_selection(), false);
  EXPECT_EQ(state->entries.generation(), listed);
  folder.file("b.txt", "2");
  ASSERT_EQ(state->refresh_current_entries_preserving_selection(), true);
  EXPECT_NE(state->entries.generation(), listed);
}

TEST(FolderEntries, EqualityLooksAtEveryField) {
  FileEntry base = named("a");
  base.size = 1;
  base.modified = FileTime(std::chrono::seconds(5));
  EXPECT_TRUE(native_file_entries_equal(base, base));
  FileEntry spelled = base;
  // Paths compare element by element, so the doubled slash makes no difference although the stored
  // text does.
  spelled.set_path("/f//a");  // the same path, spelled otherwise
  EXPECT_TRUE(native_file_entries_equal(base, spelled));
  auto changed = [&](auto edit) {
    // Each edit works on a fresh copy of `base`, so exactly one field differs. `base` has a size
    // and a modified time but no created or accessed time, so these edits also cover a value
    // against an absent one, in both directions.
    FileEntry other = base;
    edit(other);
    return native_file_entries_equal(base, other);
  };
  EXPECT_FALSE(changed([](FileEntry& e) { e.name = "b"; }));
  EXPECT_FALSE(changed([](FileEntry& e) { e.is_dir = true; }));
  EXPECT_FALSE(changed([](FileEntry& e) { e.kind = FileKind::Image; }));
  EXPECT_FALSE(changed([](FileEntry& e) { e.size.reset(); }));
  EXPECT_FALSE(changed([](FileEntry& e) { e.modified = FileTime(std::chrono::seconds(6)); }));
  EXPECT_FALSE(changed([](FileEntry& e) { e.created = FileTime(std::chrono::seconds(5)); }));
  EXPECT_FALSE(changed([](FileEntry& e) { e.accessed = FileTime(std::chrono::seconds(5)); }));
}

}  // namespace
}  // namespace quillmere::native
