// The selection of a large folder after a merge of the watch's changes: kept
// by the items the merge added, removed or refreshed alone, its count and
// the sums of its sizes following them, always as a fresh walk would give.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/folder_changes.h"
#include "native/file_list/listing/selection_after_merge.h"
#include "native/status_bar/selection_summary.h"
#include "native/status_bar/status_bar_texts.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

const fs::path kFolder = "/large";

FileEntry item(const std::string& name, std::optional<std::uint64_t> size, bool is_dir = false) {
  FileEntry entry;
  entry.name = name;
  entry.set_path(kFolder / name);
  entry.is_dir = is_dir;
  if (size) entry.size = *size;
  entry.is_symlink = false;
  return entry;
}

std::string file_name(int i) { return "f" + std::to_string(10000 + i); }

// A folder of 20 subfolders and 1,500 files (more than the selection's
// cached sums start from), each file as large as its number plus one.
struct LargeFolder {
  std::map<std::string, FileEntry> disk;

  LargeFolder() {
    for (int i = 0; i < 20; ++i) put(item("d" + std::to_string(100 + i), std::nullopt, true));
    for (int i = 0; i < 1500; ++i) put(item(file_name(i), static_cast<std::uint64_t>(i + 1)));
  }
  void put(FileEntry entry) { disk.insert_or_assign(entry.name.str(), std::move(entry)); }

  std::unique_ptr<NativeQuillmereApp> app() const {
    std::vector<FileEntry> listed;
    for (const auto& [name, entry] : disk) listed.push_back(entry);
    std::ranges::sort(listed, native_listing_order_less);
    auto window = std::make_unique<NativeQuillmereApp>(
        NativeQuillmereState::from_listing(kFolder, NativeListedEntries{std::move(listed), nullptr}),
        std::chrono::steady_clock::now());
    window->location_kind = NativeLocationKind::Folder;
    return window;
  }

  // What the watch's merge does in the window, with this disk as the truth.
  void merge(NativeQuillmereApp& app, const Paths& changed) const {
    const auto read = [&](const fs::path& path) -> Result<std::optional<FileEntry>> {
      const auto found = disk.find(path.filename().string());
      if (found == disk.end()) return std::optional<FileEntry>();
      return std::optional(found->second);
    };
    NativeFolderMergeDelta delta;
    const std::uint64_t generation_before = app.state.entries.generation();
    ASSERT_TRUE(app.state.entries.change([&](std::vector<FileEntry>& entries) {
      return native_merge_folder_changes(entries, changed, read, native_listing_order_less, nullptr, &delta);
    }));
    app.follow_merge_in_selection(delta, generation_before);
  }
};

// The count text and the details pane's summary, as the window shows them,
// beside what a fresh walk of the selection gives.
void expect_sums_as_walked(NativeQuillmereApp& app, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(app.selection_count_text(app.state.entries.size()),
            native_status_bar_count_text(app.state.selected_paths, NativeEntryList(app.state.entries.list()),
                                         app.state.entries.size()));
  EXPECT_EQ(app.selection_kinds.kinds(app.state.selected_paths, app.state.selection_revision(), app.state.entries),
            native_selection_kinds(app.state.selected_paths, app.state.entries));
}

TEST(SelectionAfterMerge, EveryChangeKeepsTheSelectionAndItsSizesAsAWalkWould) {
  struct Change {
    const char* what;
    std::vector<std::string> removed;
    std::vector<std::pair<std::string, std::uint64_t>> grown;  // a file written, its new size
    std::vector<std::string> added;
    std::vector<std::string> made_folders;   // a file replaced by a folder of its name
    bool every_other = false;                // else everything is selected (Select all)
  };
  const std::vector<Change> changes = {
      {"a file made beside the selection", {}, {}, {"f09999", "g-new"}, {}},
      {"a selected file removed", {file_name(7)}, {}, {}, {}},
      {"the first and the last selected removed", {"d100", file_name(1499)}, {}, {}, {}},
      {"a selected file written", {}, {{file_name(3), 1'000'000}}, {}, {}},
      {"a file replaced by a folder", {}, {}, {}, {file_name(9)}},
      {"removed, written and made at once", {file_name(10), file_name(11)}, {{file_name(12), 5}}, {"f10010x"}, {}},
      {"an unselected file removed and another written", {file_name(21)}, {{file_name(23), 77}}, {}, {}, true},
      {"a selected file of every other removed and written", {file_name(20)}, {{file_name(22), 9}}, {}, {}, true},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    LargeFolder folder;
    auto app = folder.app();
    if (change.every_other) {
      Paths every_other;
      for (std::size_t i = 0; i < app->state.entries.size(); i += 2) every_other.push_back(app->state.entries[i].path());
      app->state.select_paths(every_other);
      app->state.retain_selection_to_current_entries();
    } else {
      ASSERT_TRUE(app->perform_command(NativeQuillmereCommand{NativeCommandKind::SelectAll}));
    }
    const Paths selected_before = app->state.selected_paths;
    expect_sums_as_walked(*app, "before");

    Paths changed;
    for (const std::string& name : change.removed) {
      folder.disk.erase(name);
      changed.push_back(kFolder / name);
    }
    for (const auto& [name, size] : change.grown) {
      folder.put(item(name, size));
      changed.push_back(kFolder / name);
    }
    for (const std::string& name : change.added) {
      folder.put(item(name, 4));
      changed.push_back(kFolder / name);
    }
    for (const std::string& name : change.made_folders) {
      folder.put(item(name, std::nullopt, true));
      changed.push_back(kFolder / name);
    }
    folder.merge(*app, changed);

    // Nothing but the removed items left the selection, in its own order,
    // and nothing new came into it.
    Paths expected;
    for (const fs::path& path : selected_before) {
      if (!std::ranges::count(change.removed, path.filename().string())) expected.push_back(path);
    }
    EXPECT_EQ(app->state.selected_paths, expected);
    EXPECT_EQ(app->state.focus_path, expected.empty() ? std::nullopt : std::optional(expected.front()));
    expect_sums_as_walked(*app, "after");

    // A second change after the first follows it as well.
    folder.disk.erase(file_name(1));
    folder.merge(*app, {kFolder / file_name(1)});
    std::erase(expected, kFolder / file_name(1));
    EXPECT_EQ(app->state.selected_paths, expected);
    expect_sums_as_walked(*app, "after a second change");
  }
}

TEST(SelectionAfterMerge, OnlyASelectionKnownToBeListedIsKeptByTheChangedItemsAlone) {
  LargeFolder folder;
  auto app = folder.app();
  NativeQuillmereState& state = app->state;
  // Select all marks its paths as listed: a merge takes out only what it removed.
  ASSERT_TRUE(app->perform_command(NativeQuillmereCommand{NativeCommandKind::SelectAll}));
  NativeFolderMergeDelta none;
  ASSERT_TRUE(state.retain_selection_after_merge(none, state.entries.generation()).has_value());

  // A path nobody checked (an item not listed): the whole selection is looked
  // at, and the path that is not listed leaves it.
  Paths with_stranger = state.selected_paths;
  with_stranger.push_back(kFolder / "not-listed");
  state.select_paths(with_stranger);
  EXPECT_FALSE(state.retain_selection_after_merge(none, state.entries.generation()).has_value());
  EXPECT_EQ(state.selected_paths.size(), with_stranger.size() - 1);
  EXPECT_FALSE(std::ranges::count(state.selected_paths, kFolder / "not-listed"));

  // A removed item spelled otherwise in the selection leaves it too, and the
  // anchor on it moves to the focus.
  state.select_paths({kFolder / file_name(4), fs::path(kFolder.native() + "/./" + file_name(5))});
  state.anchor_path = fs::path(kFolder.native() + "/./" + file_name(5));
  state.retain_selection_to_current_entries();
  NativeFolderMergeDelta removed;
  removed.removed.push_back(item(file_name(5), 6));
  const auto gone = state.retain_selection_after_merge(removed, state.entries.generation());
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(*gone, Paths{fs::path(kFolder.native() + "/./" + file_name(5))});
  EXPECT_EQ(state.selected_paths, Paths{kFolder / file_name(4)});
  EXPECT_EQ(state.anchor_path, kFolder / file_name(4));

  // A merge that dropped a second entry of one item tells nothing by itself.
  NativeFolderMergeDelta repeat;
  repeat.complete = false;
  EXPECT_FALSE(state.retain_selection_after_merge(repeat, state.entries.generation()).has_value());
}

}  // namespace
}  // namespace quillmere::native
