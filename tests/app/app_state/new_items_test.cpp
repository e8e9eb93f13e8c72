/*
 * Runs the commands that make, rename and link items against real folders on disk. A test lays out
 * a temporary folder, gets a state for it through state_on, sets the selection where the command
 * acts on one, and calls the command. It then compares the returned path, count or error with the
 * disk and with the state's selection, focus and anchor. Refused commands are checked for what
 * they leave in place as well as for their error.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/support/temp_folder.h"
#include "native/app_state/native_quillmere_state.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

NativeQuillmereState state_on(const fs::path& folder) {
  auto state = NativeQuillmereState::load(folder);
  EXPECT_TRUE(state);
  // Moves the state out of the result, so the caller owns it outright.
  return std::move(*state);
}

// Compares paths as text by component and never touches the disk, so it tells what the state
// lists, not what exists.
bool lists(const NativeQuillmereState& state, const fs::path& path) {
  return std::any_of(state.entries.begin(), state.entries.end(), [&](const FileEntry& e) { return e.path() == path; });
}

TEST(NewItems, NewFoldersAndDocumentsTakeTheNextFreeNameAndBecomeTheSelection) {
  testing::TempFolder temp;
  NativeQuillmereState state = state_on(temp.path());
  EXPECT_EQ(state.create_new_folder(), temp / "New folder");
  // Numbering starts at 2, because the plain name counts as the first.
  EXPECT_EQ(state.create_new_folder(), temp / "New folder (2)");
  EXPECT_TRUE(fs::is_directory(temp / "New folder (2)"));
  EXPECT_EQ(state.selected_paths, (Paths{temp / "New folder (2)"}));
  EXPECT_TRUE(lists(state, temp / "New folder (2)"));
  // A number freed again is used before higher ones.
  fs::remove(temp / "New folder");
  EXPECT_EQ(state.create_new_folder(), temp / "New folder");

  EXPECT_EQ(state.create_new_text_document(), temp / "New Text Document.txt");
  // file_size throws for a missing file, so this checks that the document exists as well as that
  // it is empty.
  EXPECT_EQ(fs::file_size(temp / "New Text Document.txt"), 0u);
  EXPECT_EQ(state.focus_path, temp / "New Text Document.txt");
}

TEST(NewItems, ADanglingLinkOnTheNameFailsAndIsLeftAlone) {
  testing::TempFolder temp;
  // The target is never created, so an existence check that follows links would take this name for
  // free.
  fs::create_symlink(temp / "elsewhere", temp / "New Text Document.txt");
  NativeQuillmereState state = state_on(temp.path());
  auto made = state.create_new_text_document();
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().kind(), ErrorKind::AlreadyExists);
  // Nothing was written through the link.
  EXPECT_FALSE(fs::exists(temp / "elsewhere"));
  EXPECT_TRUE(fs::is_symlink(temp / "New Text Document.txt"));
}

TEST(NewItems, RenameChecksTheSelectionAndTheNameBeforeAnythingMoves) {
  testing::TempFolder temp;
  const fs::path a = temp.file("a.txt", "a");
  const fs::path b = temp.file("b.txt", "b");
  temp.folder("Photos");
  NativeQuillmereState state = state_on(temp.path());
  state.select_paths({a, b});
  // "c.txt" is valid and unused, so the number of selected items is the one ground for refusal.
  EXPECT_EQ(state.rename_selected_to("c.txt").error().message(), "rename requires exactly one selected file");
  state.select_paths({a});
  const struct {
    const char* text;
    ErrorKind kind;
    const char* message;
  } refused[] = {
      {"b.txt", ErrorKind::AlreadyExists, "A file named “b.txt” already exists in this folder."},
      {"Photos", ErrorKind::AlreadyExists, "A folder named “Photos” already exists in this folder."},
      {"x:y", ErrorKind::InvalidInput, "rename name contains a character not allowed by Quillmere"},
      {"  ", ErrorKind::InvalidInput, "rename name cannot be empty"},
  };
  // Each name is tried with a.txt alone selected, and a refusal must leave that selection usable
  // for the next row.
  for (const auto& c : refused) {
    auto renamed = state.rename_selected_to(c.text);
    ASSERT_FALSE(renamed) << c.text;
    EXPECT_EQ(renamed.error().kind(), c.kind);
    EXPECT_EQ(renamed.error().message(), c.message);
  }
  EXPECT_TRUE(fs::exists(a));

  // The same name, spaces around it, changes nothing and lists nothing.
  const auto generation = state.entries.generation();
  // The name is trimmed to "a.txt", which the item itself already holds; that must not count as a
  // conflict.
  EXPECT_EQ(state.rename_selected_to("  a.txt "), a);
  EXPECT_EQ(state.entries.generation(), generation);

  EXPECT_EQ(state.rename_selected_to(" c.txt"), temp / "c.txt");
  EXPECT_FALSE(fs::exists(a));
  // Selection and anchor have to follow the rename, or they would point at a path that is gone.
  EXPECT_EQ(state.selected_paths, (Paths{temp / "c.txt"}));
  EXPECT_EQ(state.anchor_path, temp / "c.txt");
}

TEST(NewItems, RenamingALinkRenamesTheLinkNotItsTarget) {
  testing::TempFolder temp;
  const fs::path target = temp.file("target.txt", "t");
  fs::create_symlink(target, temp / "link");
  NativeQuillmereState state = state_on(temp.path());
  state.select_paths({temp / "link"});
  ASSERT_EQ(state.rename_selected_to("renamed"), temp / "renamed");
  // is_symlink looks at the link itself, so a regular file under the new name would fail here.
  EXPECT_TRUE(fs::is_symlink(temp / "renamed"));
  EXPECT_TRUE(fs::exists(target));
}

TEST(NewItems, ShortcutsTakeTheNextNameWhoseCompanionsAreFreeToo) {
  testing::TempFolder temp;
  const fs::path a = temp.file("a.txt", "a");
  const fs::path b = temp.file("b.txt", "b");
  temp.file("a.txt - Alias.lnk");  // a companion alone takes the name
  NativeQuillmereState state = state_on(temp.path());
  state.select_paths({a, b});
  ASSERT_EQ(state.create_shortcuts_for_selection(), 2u);
  // "a.txt - Alias" is unused, but its .lnk companion exists, so a.txt moves on to (2). Numbers
  // are chosen per item: b.txt still gets its plain name.
  EXPECT_EQ(state.selected_paths, (Paths{temp / "a.txt - Alias (2)", temp / "b.txt - Alias"}));
  EXPECT_TRUE(fs::is_symlink(temp / "a.txt - Alias (2)"));
  EXPECT_TRUE(fs::exists(temp / "b.txt - Alias.lnk"));

  state.select_paths({});
  EXPECT_EQ(state.create_shortcuts_for_selection().error().message(), "no selected file for create shortcut command");
  // A failure leaves the shortcuts made before it and the selection.
  state.select_paths({a, temp / "missing.txt"});
  // The items are handled in order: a.txt gets (3), as the plain name and (2) are taken, and then
  // missing.txt fails the command.
  EXPECT_FALSE(state.create_shortcuts_for_selection());
  EXPECT_TRUE(fs::is_symlink(temp / "a.txt - Alias (3)"));
  EXPECT_EQ(state.selected_paths, (Paths{a, temp / "missing.txt"}));
}

}  // namespace
}  // namespace quillmere::native
