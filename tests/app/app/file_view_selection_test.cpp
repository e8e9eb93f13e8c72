#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "native/app/native_quillmere_app.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

using namespace std::chrono_literals;
using Path = std::filesystem::path;

FileEntry entry(std::string name, bool is_dir, std::uint64_t size) {
  FileEntry result;
  result.set_path(Path("/work-folder") / name);
  result.name = std::move(name);
  result.is_dir = is_dir;
  result.kind = FileKind::from_path(result.path(), is_dir);
  if (!is_dir) result.size = size;
  return result;
}

// A window on a folder listed in an order of its own: the Items view moves
// through the view order (folders first, then the window's sort), not the
// listing order.
NativeQuillmereApp window() {
  std::vector<FileEntry> listing{entry("zeta.txt", false, 5), entry("Docs", true, 0), entry("alpha.txt", false, 50),
                                 entry("beta.md", false, 1)};
  return NativeQuillmereApp(NativeQuillmereState::from_entries("/work-folder", std::move(listing)),
                            std::chrono::steady_clock::now());
}

TEST(FileViewSelectionTest, MovesFollowTheViewOrder) {
  auto app = window();
  ASSERT_TRUE(app.run_file_list_keyboard_command(NativeCommandKind::SelectNextGridRowItem).has_value());
  EXPECT_EQ(app.state.selected_paths, std::vector<Path>{"/work-folder/Docs"});
  ASSERT_TRUE(app.run_file_list_keyboard_command(NativeCommandKind::SelectNextGridRowItem).has_value());
  EXPECT_EQ(app.state.selected_paths, std::vector<Path>{"/work-folder/alpha.txt"});
  EXPECT_EQ(app.items_view.file_list_keyboard_focus, Path("/work-folder/alpha.txt"));
  EXPECT_EQ(app.items_view.file_list_scroll_target, Path("/work-folder/alpha.txt"));

  app.file_view.sort_key = NativeSortKey::Size;
  app.file_view.sort_descending = true;
  auto last = app.run_file_list_keyboard_command(NativeCommandKind::SelectLastRangeItem);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(*last, Path("/work-folder/beta.md"));  // smallest last when descending
  EXPECT_EQ(app.state.selected_paths,
            (std::vector<Path>{"/work-folder/alpha.txt", "/work-folder/zeta.txt", "/work-folder/beta.md"}));
  EXPECT_EQ(app.state.anchor_path, Path("/work-folder/alpha.txt"));
}

// Polls the type-ahead job until every key typed has been taken.
bool typeahead_settles(NativeQuillmereApp& app) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (app.typeahead_search.busy()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!app.take_typeahead_search_answer()) std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A long list's keys go to a job (this short one stands for it): a key typed
// while its search runs waits and is taken in turn, so a letter typed three
// times steps three times and a word lands where the walk would.
TEST(FileViewSelectionTest, TheKeysOfALongListGoToAJobAndNoneIsLost) {
  std::vector<FileEntry> listing{entry("bar.txt", false, 1), entry("alpha", true, 0), entry("beta.md", false, 1),
                                 entry("baz.txt", false, 1), entry("cafe\u0301 menu.txt", false, 1),
                                 entry("cab.txt", false, 1)};
  NativeQuillmereApp app(NativeQuillmereState::from_entries("/work-folder", std::move(listing)),
                         std::chrono::steady_clock::now());
  app.typeahead_search.job_min_entries = 0;
  const auto start = std::chrono::steady_clock::time_point{} + 10s;
  for (int i = 0; i < 3; ++i) {
    auto typed = app.select_displayed_entry_by_typeahead_text("b", start + i * 100ms);
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(*typed, std::nullopt);  // answered later
  }
  EXPECT_TRUE(app.typeahead_search.busy());
  ASSERT_TRUE(typeahead_settles(app));
  EXPECT_EQ(app.state.selected_paths, std::vector<Path>{"/work-folder/beta.md"});  // bar, baz, beta

  // A word, its last letter typed precomposed.
  for (const char* key : {"c", "a", "f", "\u00C9"}) {
    ASSERT_TRUE(app.select_displayed_entry_by_typeahead_text(key, start + 5s).has_value());
  }
  ASSERT_TRUE(typeahead_settles(app));
  EXPECT_EQ(app.state.selected_paths, std::vector<Path>{"/work-folder/cafe\u0301 menu.txt"});
  EXPECT_EQ(app.items_view.file_list_scroll_target, Path("/work-folder/cafe\u0301 menu.txt"));

  // The folder changes while the key's search runs: the item found is
  // selected where it is in the new list.
  ASSERT_TRUE(app.select_displayed_entry_by_typeahead_text("b", start + 15s).has_value());
  std::vector<FileEntry> changed = app.state.entries.list();
  changed.push_back(entry("aardvark.txt", false, 1));
  app.state.replace_current_directory_entries_preserving_selection("/work-folder", std::move(changed));
  ASSERT_TRUE(typeahead_settles(app));
  EXPECT_EQ(app.state.selected_paths, std::vector<Path>{"/work-folder/bar.txt"});

  // Keys typed in a folder the window then leaves are dropped with their answer.
  ASSERT_TRUE(app.select_displayed_entry_by_typeahead_text("b", start + 20s).has_value());
  ASSERT_TRUE(app.select_displayed_entry_by_typeahead_text("a", start + 20s).has_value());
  app.state.navigate_to_entries("/elsewhere", {entry("bar.txt", false, 1)});
  app.state.clear_selection();
  ASSERT_TRUE(typeahead_settles(app));
  EXPECT_TRUE(app.state.selected_paths.empty());
}

TEST(FileViewSelectionTest, KeyboardCommandsAndTypeahead) {
  auto app = window();
  const auto start = std::chrono::steady_clock::time_point{} + 10s;
  auto typed = app.select_displayed_entry_by_typeahead_text("B", start);
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(*typed, Path("/work-folder/beta.md"));
  EXPECT_EQ(app.status.status_message, native_format_text("status.typeahead_selected", {{"name", "beta"}}));

  ASSERT_TRUE(app.run_file_list_keyboard_command(NativeQuillmereCommand::move_file_list_focus(true)).has_value());
  EXPECT_EQ(app.items_view.file_list_keyboard_focus, Path("/work-folder/zeta.txt"));
  EXPECT_EQ(app.state.selected_paths, std::vector<Path>{"/work-folder/beta.md"});
  ASSERT_TRUE(app.run_file_list_keyboard_command(NativeCommandKind::ToggleFocusedItemSelection).has_value());
  EXPECT_EQ(app.state.selected_paths, (std::vector<Path>{"/work-folder/beta.md", "/work-folder/zeta.txt"}));

  // Within the second "d" extends the text to "bd": nothing begins with it.
  auto none = app.select_displayed_entry_by_typeahead_text("d", start + 500ms);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(*none, std::nullopt);
  // After a pause "d" starts afresh and finds the folder.
  auto docs = app.select_displayed_entry_by_typeahead_text("d", start + 2s);
  ASSERT_TRUE(docs.has_value());
  EXPECT_EQ(*docs, Path("/work-folder/Docs"));
}

TEST(FileViewSelectionTest, OtherLocationsShowNoEntriesYet) {
  auto app = window();
  app.location_kind = NativeLocationKind::ThisPc;
  auto landed = app.run_file_list_keyboard_command(NativeCommandKind::SelectNextGridRowItem);
  ASSERT_TRUE(landed.has_value());
  EXPECT_EQ(*landed, std::nullopt);
  EXPECT_EQ(app.status.status_message, native_text("status.items_view_empty"));
}

}  // namespace
}  // namespace quillmere::native

namespace quillmere::native {
namespace {

std::vector<std::string> shown_names(NativeQuillmereApp& app) {
  std::vector<std::string> names;
  auto shown = app.displayed_entries_view();
  EXPECT_TRUE(shown.has_value());
  if (!shown) return names;
  for (const auto& entry : shown->entries) names.push_back(entry.name.str());
  return names;
}

TEST(FileViewSelectionTest, TheDisplayedListFollowsEveryChangeOfEntriesAndSettings) {
  auto app = window();
  EXPECT_EQ(shown_names(app), (std::vector<std::string>{"Docs", "alpha.txt", "beta.md", "zeta.txt"}));
  app.file_view.sort_descending = true;
  EXPECT_EQ(shown_names(app), (std::vector<std::string>{"Docs", "zeta.txt", "beta.md", "alpha.txt"}));
  app.state.entries.change([](std::vector<FileEntry>& entries) {  // changed in place, same count
    entries[0].name = "aaa.txt";
    entries[0].set_path("/work-folder/aaa.txt");
    return true;
  });
  EXPECT_EQ(shown_names(app), (std::vector<std::string>{"Docs", "beta.md", "alpha.txt", "aaa.txt"}));
  app.state.entries.change([](std::vector<FileEntry>& entries) {
    entries.pop_back();
    return true;
  });
  EXPECT_EQ(shown_names(app), (std::vector<std::string>{"Docs", "alpha.txt", "aaa.txt"}));

  app.file_view.group_key = NativeGroupKey::Name;
  auto shown = app.displayed_entries_view();
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->groups.size(), 1u);  // Docs, alpha.txt and aaa.txt all start with A to H
  EXPECT_EQ(shown->groups[0].label, "A - H");
  app.file_view.group_key = NativeGroupKey::None;
  shown = app.displayed_entries_view();
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->groups.size(), 1u);
  EXPECT_EQ(shown->groups[0].label, "");
  app.location_kind = NativeLocationKind::Trash;
  EXPECT_TRUE(shown_names(app).empty());
}

}  // namespace
}  // namespace quillmere::native
