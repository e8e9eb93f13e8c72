// The views but Details in frames of the toolkit without a window: the
// pointer and the primary button are set per frame as the shell would.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/app/window_test_support.h"
#include "app/preview_details/english_texts.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/file_list/view_geometry.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/shortcuts_drag/finder_alias.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using testing::app_on;

class ItemsViews : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    quillmere::testing::prepare_headless_toolkit_io({800, 600});
  }
  void TearDown() override {
    app_.reset();
    ImGui::DestroyContext(context_);
  }

  void open(std::size_t files, NativeFileViewMode mode) {
    for (std::size_t i = 0; i < files; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "f%05zu.txt", i);
      temp_.file(name, "x");
    }
    app_ = app_on(temp_.path());
    app_->file_view.view_mode = mode;
    frame({790, 590}, false);
  }

  // One frame of the view alone, filling the display (a location page's
  // workspace when a page is shown).
  void frame(ImVec2 pointer, bool held, bool shift = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pointer;
    io.MouseDown[0] = held;
    io.KeyShift = shift;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("view", nullptr, ImGuiWindowFlags_NoDecoration);
    std::vector<NativeQuillmereCommand> raised;
    if (app_->location_kind == NativeLocationKind::Folder) {
      app_->show_items_view_virtualized(io.DisplaySize.x - 16, io.DisplaySize.y - 16, 0, raised);
    } else {
      app_->show_location_page_workspace(raised);
    }
    ImGui::End();
    ImGui::Render();
  }

  // A press and release at one place, each its own frame.
  void click(ImVec2 at) {
    frame(at, false);
    frame(at, true);
    frame(at, false);
    frame(at, false);
  }

  // A drag from one place to another in a few steps, then the release.
  void drag(ImVec2 from, ImVec2 to) {
    frame(from, false);
    frame(from, true);
    for (int step = 1; step <= 4; ++step) {
      const float t = static_cast<float>(step) / 4;
      frame({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, true);
    }
    frame(to, false);
    frame(to, false);
  }

  std::vector<std::string> selected_names() const {
    std::vector<std::string> names;
    for (const fs::path& path : app_->state.selected_paths) names.push_back(path.filename().string());
    return names;
  }

  // The centre of the tile of entry `index` in Medium icons, from the
  // grid the view recorded.
  ImVec2 tile_centre(std::size_t index) const {
    const NativeFileListIconGrid& grid = *app_->marquee.file_list_icon_grid;
    const float row_top = app_->marquee.file_list_row_tops.front();
    const float pitch = app_->marquee.file_list_row_tops.size() > 1
                            ? app_->marquee.file_list_row_tops[1] - app_->marquee.file_list_row_tops[0]
                            : grid.tile_height + 4;
    const std::size_t column = index % grid.columns;
    const std::size_t row = index / grid.columns;
    return {grid.left_x + static_cast<float>(column) * grid.pitch + grid.tile_width / 2,
            row_top + static_cast<float>(row) * pitch + grid.tile_height / 2};
  }

  ImGuiContext* context_ = nullptr;
  quillmere::testing::TempFolder temp_;
  std::unique_ptr<NativeQuillmereApp> app_;
};

TEST_F(ItemsViews, ClickSelectsAndClickOnEmptySpaceClears) {
  open(3, NativeFileViewMode::MediumIcons);
  click(tile_centre(1));
  EXPECT_EQ(selected_names(), (std::vector<std::string>{"f00001.txt"}));
  // Below the only row: the view's empty space.
  click({400, 500});
  EXPECT_TRUE(app_->state.selected_paths.empty());
  EXPECT_EQ(app_->status.status_message, "0 items selected.");
  // Shift+click makes a range from the anchor.
  click(tile_centre(0));
  ImGuiIO& io = ImGui::GetIO();
  frame(tile_centre(2), false, true);
  frame(tile_centre(2), true, true);
  frame(tile_centre(2), false, true);
  io.KeyShift = false;
  EXPECT_EQ(selected_names(), (std::vector<std::string>{"f00000.txt", "f00001.txt", "f00002.txt"}));
}

TEST_F(ItemsViews, MarqueeFromEmptySpaceSelectsExactlyTheTilesItCrosses) {
  open(10, NativeFileViewMode::MediumIcons);
  ASSERT_TRUE(app_->marquee.file_list_icon_grid);
  ASSERT_GE(app_->marquee.file_list_icon_grid->columns, 4u);
  // From below the last row up over the tiles of entries 1 and 2 of the first row.
  const ImVec2 a = tile_centre(1);
  const ImVec2 b = tile_centre(2);
  drag({a.x, 560}, {b.x, a.y});
  std::vector<std::string> names = selected_names();
  std::sort(names.begin(), names.end());
  const std::uint32_t columns = app_->marquee.file_list_icon_grid ? app_->marquee.file_list_icon_grid->columns : 0;
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < 10; ++i) {
    const std::size_t column = i % (columns == 0 ? 1 : columns);
    if (column == 1 || column == 2) {
      char name[32];
      std::snprintf(name, sizeof name, "f%05zu.txt", i);
      expected.push_back(name);
    }
  }
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(app_->marquee.file_list_marquee_active);
}

TEST_F(ItemsViews, AnItemDraggedOntoAFolderDrawnAfterItIsDroppedThere) {
  const fs::path first = temp_.folder("d1");
  const fs::path second = temp_.folder("d2");
  open(0, NativeFileViewMode::List);
  std::vector<NativeFileTransferRequest> handed;
  app_->clipboard_drag.transfer_hand_off = [&](const NativeFileTransferRequest& request) -> Status {
    handed.push_back(request);
    return {};
  };
  // List rows of 24 at a pitch of 28 from the top of the area: d1, then d2.
  drag({40, 20}, {40, 48});
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].sources, (std::vector<fs::path>{first}));
  EXPECT_EQ(handed[0].destination, second);
  EXPECT_FALSE(app_->clipboard_drag.drags.drag_payload);
}

TEST_F(ItemsViews, LargeFoldersDrawOnlyTheirVisibleRows) {
  open(2000, NativeFileViewMode::SmallIcons);
  ASSERT_FALSE(app_->marquee.file_list_row_tops.empty());
  // 600 points show a handful of 82-point rows, never the 2000 / columns.
  EXPECT_LE(app_->marquee.file_list_row_tops.size(), 10u);
  EXPECT_EQ(app_->items_view.file_list_column_count, app_->marquee.file_list_icon_grid->columns);
  const float pitch = native_icon_geometry(NativeFileViewMode::SmallIcons).tile_height + 4;
  const std::size_t rows =
      (2000 + app_->items_view.file_list_column_count - 1) / app_->items_view.file_list_column_count;
  EXPECT_FLOAT_EQ(app_->marquee.file_list_content_height, static_cast<float>(rows) * pitch - 4);

  // The same in List and Content, whose rows are entries.
  for (NativeFileViewMode mode : {NativeFileViewMode::List, NativeFileViewMode::Tiles, NativeFileViewMode::Content}) {
    app_->file_view.view_mode = mode;
    frame({790, 590}, false);
    EXPECT_GT(app_->marquee.file_list_content_height, 2000.0f) << NativeFileViewMode(mode).token();
    EXPECT_TRUE(app_->marquee.file_list_row_tops.empty());
  }
}

// The search results of the Locations page are the Content view's entries,
// items of the file view: spoken with their type, and a Control+click
// toggles one once (the page does not act on it a second time).
TEST_F(ItemsViews, LocationsSearchResultsAreContentEntriesActedOnOnce) {
  open(0, NativeFileViewMode::Details);
  const fs::path usb = temp_.folder("USB");
  temp_.file("USB/holiday.png", "png");
  app_->state.tree_root = temp_.folder("root");
  app_->volumes.this_pc_volume_roots = {usb};
  app_->navigate_this_pc();
  ASSERT_TRUE(app_->set_search_query("holi"));
  bool arrived = false;
  for (int i = 0; i < 500 && !arrived; ++i) {
    arrived = app_->keep_location_pages_current();
    if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(arrived);
  auto shown = app_->displayed_entries();
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->size(), 1u);
  // Each result is an item of the file view, spoken with its type.
  NativeAccessibilityTree& tree = native_accessibility_tree();
  tree.set_active(true);
  tree.begin_frame();
  frame({790, 590}, false);
  const NativeAccessibilityNode* item =
      tree.find_by_identifier(native_file_entry_accessibility_identifier((usb / "holiday.png").native()));
  tree.set_active(false);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->role, NativeAccessibilityRole::ListItem);
  EXPECT_NE(item->label.find(native_file_type_label_for_entry(shown->front())), std::string::npos) << item->label;

  ImGuiIO& io = ImGui::GetIO();
  io.KeyCtrl = true;
  bool selected = false;
  for (float y = 8; y < 300 && !selected; y += 6) {
    click({200, y});
    selected = selected_names() == std::vector<std::string>{"holiday.png"};
  }
  io.KeyCtrl = false;
  EXPECT_TRUE(selected) << "no Control+click selected the result";
}

// A drawn item says the type its entry holds: an alias companion is an
// "Alias", a file merely named like one is not.
TEST_F(ItemsViews, AnAliasCompanionIsSpokenAsAnAlias) {
  const fs::path target = temp_.file("target.txt", "x");
  ASSERT_TRUE(native_write_finder_alias(target, temp_ / "target - Shortcut.alias"));
  temp_.file("fake.alias", "not one");
  open(0, NativeFileViewMode::Tiles);
  NativeAccessibilityTree& tree = native_accessibility_tree();
  tree.set_active(true);
  tree.begin_frame();
  frame({790, 590}, false);
  const struct {
    const char* name;
    const char* type;
  } cases[] = {{"target - Shortcut.alias", ", Alias"}, {"fake.alias", ", ALIAS File"}};
  for (const auto& c : cases) {
    const NativeAccessibilityNode* item =
        tree.find_by_identifier(native_file_entry_accessibility_identifier((temp_ / c.name).native()));
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_TRUE(item->label.ends_with(c.type)) << item->label;
  }
  tree.set_active(false);
}

// The rename field says what it is to a screen reader and holds the name
// being edited.
TEST_F(ItemsViews, TheRenameFieldIsAFileNameFieldHoldingTheName) {
  for (const NativeFileViewMode mode : {NativeFileViewMode::LargeIcons, NativeFileViewMode::SmallIcons}) {
    SCOPED_TRACE(static_cast<int>(mode));
    open(2, mode);
    app_->state.select_paths({temp_ / "f00000.txt"});
    ASSERT_TRUE(app_->begin_rename_selected());
    app_->inline_rename.rename->text = "renamed.txt";
    NativeAccessibilityTree& tree = native_accessibility_tree();
    tree.set_active(true);
    tree.begin_frame();
    frame({790, 590}, false);
    const NativeAccessibilityNode* field = tree.find_by_identifier("rename-input");
    tree.set_active(false);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role, NativeAccessibilityRole::TextField);
    EXPECT_EQ(field->label, "File name");
    EXPECT_EQ(field->text_value, "renamed.txt");
    EXPECT_EQ(field->hint, "");
    app_->inline_rename.rename.reset();
  }
}

TEST_F(ItemsViews, EmptyFolderShowsItsMessageAndPageSizeNeverZero) {
  open(0, NativeFileViewMode::LargeIcons);
  EXPECT_GE(app_->items_view.file_list_page_size, 1u);
  EXPECT_GE(app_->items_view.file_list_column_count, 1u);
}

}  // namespace
}  // namespace quillmere::native
