// The Details view in headless toolkit frames with injected pointer input:
// clicks on names and cells select by mode (ranges in the order shown),
// double-clicks open, secondary clicks select or clear, the header sorts,
// resizes and fits, the rename field keeps its double-clicks, drags from
// the text cells and beside them draw a marquee (Shift: a range), a drag
// from a name carries the selection onto a folder, and a large folder lays
// out only what is visible at one row pitch, its marquee scrolling it.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>

#include "app/app/file_operation_test_app.h"
#include "app/app/window_test_support.h"
#include "app/file_list/file_list_test_entries.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/file_list/details_row_geometry.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "native/shortcuts_drag/shortcut_creation.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using K = NativeCommandKind;
using Paths = std::vector<fs::path>;

// The header is 24 points high at the top; rows follow at one pitch.
constexpr float kHeader = 24;
constexpr float kPitch = 28;

class DetailsView : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    quillmere::testing::prepare_headless_toolkit_io({1200, 600});
    temp_.file("a.txt", std::string(3000, 'a'));
    temp_.file("b.txt", "b");
    temp_.file("c.txt", std::string(2000, 'c'));
    temp_.folder("inner");
    app_ = testing::app_on(temp_.path());
    frame({1100, 590}, false);
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  fs::path at(const char* name) const { return temp_.path() / name; }

  // One frame with the pointer at `pointer`, the buttons as given.
  void frame(ImVec2 pointer, bool left, bool right = false, bool shift = false, bool super = false, bool alt = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pointer;
    io.MouseDown[0] = left;
    io.MouseDown[1] = right;
    io.KeyShift = shift;
    io.KeySuper = super;
    io.KeyAlt = alt;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::Begin("workspace", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::PopStyleVar();
    app_->show_file_workspace(raised_);
    ImGui::End();
    ImGui::Render();
  }
  void click(ImVec2 pointer, bool shift = false, bool super = false) {
    frame(pointer, true, false, shift, super);
    frame(pointer, false, false, shift, super);
  }
  void double_click(ImVec2 pointer) {
    click(pointer);
    click(pointer);
  }
  // A press at `from`, a move in steps to `to` with the button held, and
  // the release there; the keys are held throughout.
  void drag(ImVec2 from, ImVec2 to, bool shift = false, bool alt = false) {
    frame(from, true, false, shift, false, alt);
    for (int step = 1; step <= 4; ++step) {
      const float t = static_cast<float>(step) / 4;
      frame({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, true, false, shift, false, alt);
    }
    frame(to, false, false, shift, false, alt);
    frame(to, false);
  }
  void secondary_click(ImVec2 pointer) {
    frame(pointer, false, true);
    frame(pointer, false, false);
  }
  // A point of row `row` (0 is the first) in the column that starts at `x`.
  static ImVec2 row_point(int row, float x) { return {x, kHeader + row * kPitch + 12}; }
  static constexpr float kName = 60, kDate = 450, kType = 620, kSize = 800;

  // The stand-in menu a secondary click opened goes away without a click.
  void close_menu() {
    ImGui::GetCurrentContext()->OpenPopupStack.resize(0);
    frame({1100, 590}, false);
  }
  Paths selected() const { return app_->state.selected_paths; }

  quillmere::testing::TempFolder temp_;
  std::unique_ptr<NativeQuillmereApp> app_;
  std::vector<NativeQuillmereCommand> raised_;
  ImGuiContext* context_ = nullptr;
};

TEST_F(DetailsView, ClicksOnNamesAndCellsSelectByModeAndRangesFollowTheOrderShown) {
  // Shown: inner, a.txt, b.txt, c.txt.
  click(row_point(1, kName));
  EXPECT_EQ(selected(), (Paths{at("a.txt")}));
  EXPECT_EQ(app_->items_view.file_list_keyboard_focus, at("a.txt"));
  click(row_point(3, kDate), false, true);  // Super toggles
  EXPECT_EQ(selected(), (Paths{at("a.txt"), at("c.txt")}));
  click(row_point(3, kType), false, true);
  EXPECT_EQ(selected(), (Paths{at("a.txt")}));

  // Sorted by size, largest first, the range from a.txt to b.txt takes
  // c.txt between them as shown, not as listed. Nothing is selected first:
  // a click on the only selected name arms a rename unless it follows the
  // last click within a wall-clock spacing, which a busy machine outlasts.
  app_->state.clear_selection();
  app_->set_sort_key(NativeSortKey::Size);
  app_->set_sort_key(NativeSortKey::Size);
  ASSERT_TRUE(app_->file_view.sort_descending);
  frame({1100, 590}, false);
  click(row_point(1, kName));        // a.txt (3000 bytes)
  click(row_point(3, kSize), true);  // b.txt (1 byte) with Shift
  EXPECT_EQ(selected(), (Paths{at("a.txt"), at("c.txt"), at("b.txt")}));
  EXPECT_TRUE(raised_.empty());
}

TEST_F(DetailsView, DoubleClickOpensFromAnyCellAndSecondaryClicksSelectOrClear) {
  double_click(row_point(0, kType));
  EXPECT_EQ(app_->state.current_path, at("inner"));
  EXPECT_EQ(app_->history.back, Paths{temp_.path()});
  app_ = testing::app_on(temp_.path());
  frame({1100, 590}, false);

  app_->state.select_paths({at("a.txt"), at("b.txt"), at("c.txt")});
  secondary_click(row_point(2, kName));  // inside the selection: all stay
  EXPECT_EQ(selected(), (Paths{at("a.txt"), at("b.txt"), at("c.txt")}));
  close_menu();
  app_->state.select_paths({at("a.txt")});
  secondary_click(row_point(2, kName));  // outside: it alone
  EXPECT_EQ(selected(), (Paths{at("b.txt")}));
  close_menu();
  secondary_click(row_point(2, kSize));  // a text cell is empty space
  EXPECT_TRUE(selected().empty());
  EXPECT_TRUE(raised_.empty());
}

// Every view opens an item the same way: a double-clicked archive is
// extracted beside itself and a shortcut is followed, not handed to another
// program.
TEST_F(DetailsView, DoubleClickExtractsAnArchiveAndFollowsAShortcutAsTheOtherViewsDo) {
  if (std::system("command -v bsdtar >/dev/null 2>&1") != 0) GTEST_SKIP() << "bsdtar is not installed";
  const std::string zip = "cd '" + temp_.path().string() + "' && bsdtar --format zip -cf pack.zip b.txt";
  ASSERT_EQ(std::system(zip.c_str()), 0);
  ASSERT_TRUE(create_native_shortcut(at("inner"), at("inner - Alias")));
  app_ = testing::app_on(temp_.path());
  frame({1100, 590}, false);
  auto row_of = [&](const char* name) {
    auto shown = app_->displayed_entries_view();
    for (std::size_t i = 0; i < shown->entries.size(); ++i) {
      if (shown->entries[i].name == name) return static_cast<int>(i);
    }
    ADD_FAILURE() << name << " is not shown";
    return 0;
  };

  fs::remove(at("b.txt"));
  double_click(row_point(row_of("pack.zip"), kName));
  ASSERT_TRUE(testing_support::run_until_idle(*app_));
  EXPECT_EQ(app_->status.error_message, std::nullopt);
  ASSERT_EQ(selected().size(), 1u);
  EXPECT_TRUE(fs::exists(selected().front() / "b.txt"));
  EXPECT_EQ(app_->state.current_path, temp_.path());

  app_->state.entries.assign(NativeQuillmereState::load(temp_.path()).value().entries.list());
  frame({1100, 590}, false);
  double_click(row_point(row_of("inner - Alias.lnk"), kDate));
  EXPECT_EQ(app_->state.current_path, at("inner"));
  EXPECT_TRUE(raised_.empty());
}

TEST_F(DetailsView, ClickingEmptySpaceBelowTheRowsOrRightOfTheCellsClearsTheSelection) {
  app_->state.select_paths({at("a.txt")});
  click({300, 400});
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(app_->status.status_message, format_item_count(0, "status.action.selected"));
  app_->state.select_paths({at("a.txt")});
  click(row_point(1, 1000));
  EXPECT_TRUE(selected().empty());
}

TEST_F(DetailsView, DragsFromTextCellsAndBesideThemDrawAMarqueeOverTheRowsTheyCross) {
  // Shown: inner, a.txt, b.txt, c.txt. From the Date cell of a.txt up to
  // the Size cell of inner: both rows, in the order shown.
  app_->state.select_paths({at("c.txt")});
  frame(row_point(1, kDate), true);
  frame({kDate + 3, row_point(1, kDate).y - 10}, true);
  EXPECT_TRUE(app_->marquee.file_list_marquee_active);
  EXPECT_EQ(app_->status.status_message, native_text("status.drag_selecting"));
  EXPECT_EQ(selected(), (Paths{at("a.txt")}));
  frame(row_point(0, kSize), true);
  frame(row_point(0, kSize), true);
  EXPECT_EQ(selected(), (Paths{at("inner"), at("a.txt")}));
  frame(row_point(0, kSize), false);
  frame(row_point(0, kSize), false);
  EXPECT_FALSE(app_->marquee.file_list_marquee_active);
  EXPECT_EQ(selected(), (Paths{at("inner"), at("a.txt")}));
  EXPECT_TRUE(raised_.empty());
  EXPECT_FALSE(app_->clipboard_drag.drags.drag_payload);

  // A first move that leaves the pressed row at once: the marquee starts
  // where the button went down, so b.txt is in it.
  frame(row_point(2, kDate), true);
  frame({kDate, row_point(1, kDate).y}, true);
  frame(row_point(0, kDate), true);
  frame(row_point(0, kDate), false);
  frame(row_point(0, kDate), false);
  EXPECT_EQ(selected(), (Paths{at("inner"), at("a.txt"), at("b.txt")}));

  // Right of the cells, with Shift held, down past the last row: from the
  // row it starts on to the last entry.
  drag(row_point(2, 1000), {1000, 500}, true);
  EXPECT_EQ(selected(), (Paths{at("b.txt"), at("c.txt")}));
  // Wholly below the rows: nothing.
  drag({300, 300}, {700, 450});
  EXPECT_TRUE(selected().empty());

  // Grouped, the same drag from a cell starts no marquee and selects nothing.
  app_->state.select_paths({at("b.txt")});
  app_->set_group_key(NativeGroupKey::Type);
  frame({1100, 590}, false);
  frame({1100, 590}, false);
  const float b_row = app_->marquee.file_list_row_tops.empty() ? 0 : app_->marquee.file_list_row_tops.front();
  drag({kDate, b_row + 12}, {kDate + 40, b_row + 80});
  EXPECT_FALSE(app_->marquee.file_list_marquee_active);
  EXPECT_EQ(selected(), (Paths{at("b.txt")}));
}

TEST_F(DetailsView, ShiftDragFromACellOrNameSelectsTheRangeItSweepsAndAltDragFromACellCarriesTheItem) {
  drag(row_point(1, kType), row_point(3, kType), true);
  EXPECT_EQ(selected(), (Paths{at("a.txt"), at("b.txt"), at("c.txt")}));
  EXPECT_FALSE(app_->marquee.file_list_mouse_range_anchor);
  EXPECT_FALSE(app_->marquee.file_list_marquee_active);
  // Back up from the name of c.txt to a.txt.
  drag(row_point(3, kName), row_point(1, kName), true);
  EXPECT_EQ(selected(), (Paths{at("a.txt"), at("b.txt"), at("c.txt")}));
  EXPECT_EQ(app_->items_view.file_list_keyboard_focus, at("a.txt"));
  EXPECT_FALSE(app_->clipboard_drag.drags.drag_payload);

  // Alt from the Size cell of b.txt, outside the selection: the window's
  // drag of b.txt alone.
  app_->state.select_paths({at("c.txt")});
  frame(row_point(2, kSize), true, false, false, false, true);
  for (float dy = 5; dy <= 40; dy += 5) frame({kSize, row_point(2, kSize).y + dy}, true, false, false, false, true);
  EXPECT_EQ(selected(), (Paths{at("b.txt")}));
  ASSERT_TRUE(app_->clipboard_drag.drags.drag_payload);
  EXPECT_EQ(app_->clipboard_drag.drags.drag_payload->paths, (Paths{at("b.txt")}));
  EXPECT_FALSE(app_->marquee.file_list_marquee_active);
  frame({kSize, 500}, false);
  frame({kSize, 500}, false);
  EXPECT_FALSE(app_->clipboard_drag.drags.drag_payload);
}

TEST_F(DetailsView, ANameDraggedOntoAFolderDrawnAfterItIsDroppedThere) {
  const fs::path zeta = temp_.folder("zeta");
  app_ = testing::app_on(temp_.path());
  std::vector<NativeFileTransferRequest> handed;
  app_->clipboard_drag.transfer_hand_off = [&](const NativeFileTransferRequest& request) -> Status {
    handed.push_back(request);
    return {};
  };
  frame({1100, 590}, false);
  // Shown: inner, zeta, a.txt, ...; inner is drawn before zeta.
  drag(row_point(0, kName), row_point(1, kName));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].sources, (Paths{at("inner")}));
  EXPECT_EQ(handed[0].destination, zeta);
  EXPECT_FALSE(app_->clipboard_drag.drags.drag_payload);
}

TEST_F(DetailsView, HeaderClickSortsDragResizesAndDoubleClickOnTheEdgeFits) {
  click({kSize, 12});
  EXPECT_EQ(app_->file_view.sort_key, NativeSortKey::Size);
  EXPECT_FALSE(app_->file_view.sort_descending);
  click({kSize, 12});
  EXPECT_TRUE(app_->file_view.sort_descending);
  click({kName, 12});
  EXPECT_EQ(app_->file_view.sort_key, NativeSortKey::Name);
  EXPECT_FALSE(app_->file_view.sort_descending);

  // The Name column's right edge is at 420: pressed 3 points inside it and
  // dragged 30 to the right, the column grows by 30; nothing sorts.
  app_->status.toast.reset();
  frame({417, 12}, true);
  for (float dx = 5; dx <= 30; dx += 5) frame({417 + dx, 12}, true);
  frame({447, 12}, false);
  EXPECT_EQ(app_->details_columns.details_column_widths.name, 450);
  EXPECT_EQ(app_->file_view.sort_key, NativeSortKey::Name);
  EXPECT_FALSE(app_->file_view.sort_descending);
  EXPECT_FALSE(app_->details_columns.dragged_details_column);
  EXPECT_EQ(app_->status.status_message, native_text("status.details_column_width_adjusted"));
  EXPECT_FALSE(app_->status.toast);

  // The Size column's edge, now at 870, double-clicked: fitted to "Size"
  // and "3 KB", which is below its minimum.
  double_click({867, 12});
  EXPECT_EQ(app_->details_columns.details_column_widths.size, 72);
}

// A table wider than the view scrolls sideways; another folder, the Trash,
// or columns made no wider than the view start at the left edge again.
TEST_F(DetailsView, TheSidewaysScrollStartsAfreshInAnotherFolderAndWhereNothingIsWider) {
  const auto rows_window = [] {
    for (ImGuiWindow* window : GImGui->Windows) {
      if (std::string_view(window->Name).find("native_file_workspace_scroll") != std::string_view::npos &&
          window->Active) {
        return window;
      }
    }
    return static_cast<ImGuiWindow*>(nullptr);
  };
  temp_.file("inner/deep.txt", "d");
  app_->details_columns.details_column_widths.name = 1800;
  frame({-1, -1}, false);
  frame({-1, -1}, false);
  ImGuiWindow* rows = rows_window();
  ASSERT_NE(rows, nullptr);
  ASSERT_GT(rows->ScrollMax.x, 400.0f);
  const auto scrolled_to = [&](float x) {
    if (rows_window() == nullptr) return -1.0f;
    rows_window()->Scroll.x = x;
    frame({-1, -1}, false);
    frame({-1, -1}, false);
    return rows_window() != nullptr ? rows_window()->Scroll.x : -1.0f;
  };
  EXPECT_EQ(scrolled_to(400), 400.0f);  // kept in the same folder
  ASSERT_TRUE(app_->navigate_to_with_history(at("inner")));
  frame({-1, -1}, false);
  ASSERT_NE(rows_window(), nullptr);
  EXPECT_EQ(rows_window()->Scroll.x, 0.0f);
  EXPECT_EQ(scrolled_to(300), 300.0f);
  temp_.file("trash/files/old.txt", "o");
  app_->trash_folder = temp_.path() / "trash";
  app_->navigate_trash();
  frame({-1, -1}, false);
  frame({-1, -1}, false);
  ASSERT_NE(rows_window(), nullptr);
  EXPECT_EQ(rows_window()->Scroll.x, 0.0f);
  ASSERT_TRUE(app_->navigate_to_with_history(temp_.path()));
  frame({-1, -1}, false);
  EXPECT_EQ(scrolled_to(300), 300.0f);
  app_->details_columns.details_column_widths.name = 200;
  frame({-1, -1}, false);
  ASSERT_NE(rows_window(), nullptr);
  EXPECT_EQ(rows_window()->Scroll.x, 0.0f);
  EXPECT_EQ(app_->items_view.details_scroll_x, 0.0f);
}

TEST_F(DetailsView, DraggingATitleOntoAnotherMovesTheColumn) {
  frame({kSize, 12}, true);
  for (float x = kSize; x >= kName; x -= 40) frame({x, 12}, true);
  frame({kName, 12}, false);
  EXPECT_EQ(app_->details_columns.details_column_order.to_storage_value(), "size,name,date_modified,type");
  EXPECT_FALSE(app_->details_columns.dragged_details_column);
  EXPECT_EQ(app_->file_view.sort_key, NativeSortKey::Name);  // a drag is no click

  // Released below the header: nothing moves and the drag ends.
  frame({kName + 10, 12}, true);
  for (float x = kName + 10; x <= kType; x += 40) frame({x, 12}, true);
  frame({kType, 300}, true);
  frame({kType, 300}, false);
  EXPECT_EQ(app_->details_columns.details_column_order.to_storage_value(), "size,name,date_modified,type");
  EXPECT_FALSE(app_->details_columns.dragged_details_column);
}

TEST_F(DetailsView, TheRenameFieldKeepsItsDoubleClicksAndAnotherRowFinishesIt) {
  app_->state.select_paths({at("b.txt")});
  ASSERT_TRUE(app_->begin_rename_selected());
  {
    // A screen reader hears a file name field holding the name being edited.
    NativeAccessibilityTree& tree = native_accessibility_tree();
    tree.set_active(true);
    tree.begin_frame();
    frame({1100, 590}, false);
    const NativeAccessibilityNode* field = tree.find_by_identifier("rename-input");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role, NativeAccessibilityRole::TextField);
    EXPECT_EQ(field->label, native_text("common.file_name"));
    EXPECT_EQ(field->text_value, "b.txt");
    tree.set_active(false);
  }
  double_click(row_point(2, kName + 20));
  EXPECT_TRUE(raised_.empty());
  EXPECT_TRUE(app_->inline_rename.rename);

  // A click on another row commits the unchanged name and selects that row.
  click(row_point(1, kName));
  EXPECT_FALSE(app_->inline_rename.rename);
  EXPECT_EQ(selected(), (Paths{at("a.txt")}));
}

TEST_F(DetailsView, AnEmptyFolderIsEmptySpaceOfTheItemsView) {
  quillmere::testing::TempFolder empty;
  app_ = testing::app_on(empty.path());
  app_->keyboard_focus.focus_region = NativeFocusRegion::NavigationPane;
  frame({1100, 590}, false);
  click({600, 300});
  EXPECT_EQ(app_->keyboard_focus.focus_region, NativeFocusRegion::ItemsView);
  EXPECT_EQ(app_->status.status_message, format_item_count(0, "status.action.selected"));
}

// A folder of 1,000 entries: the rows follow at one pitch to the very last,
// and a keyboard move far down scrolls it into the middle of the view.
TEST(DetailsViewVirtualised, RowsKeepOnePitchToTheEndAndAFarTargetIsScrolledIn) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1200, 600});
  std::vector<FileEntry> entries;
  for (int i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "file%04d.txt", i);
    entries.push_back(testing::file_entry(name, 10, std::nullopt, "/virtual"));
  }
  auto app = std::make_unique<NativeQuillmereApp>(NativeQuillmereState::from_entries("/virtual", std::move(entries)),
                                                  std::chrono::steady_clock::now());
  std::vector<NativeQuillmereCommand> raised;
  float scroll = 0, max_scroll = 0;
  auto frame = [&](ImVec2 pointer, bool left) {
    io.MousePos = pointer;
    io.MouseDown[0] = left;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::Begin("workspace", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::PopStyleVar();
    app->show_file_workspace(raised);
    ImGuiWindow* child = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (std::string_view(window->Name).find("native_file_workspace_scroll") != std::string_view::npos) child = window;
    }
    if (child != nullptr) {
      scroll = child->Scroll.y;
      max_scroll = child->ScrollMax.y;
    }
    ImGui::End();
    ImGui::Render();
  };
  frame({1100, 590}, false);
  frame({1100, 590}, false);
  // 1,000 rows of 24 at a pitch of 28 with no gap after the last.
  const float visible = 600 - kHeader;
  EXPECT_FLOAT_EQ(max_scroll, 1000 * kPitch - 4 - visible);
  EXPECT_EQ(app->items_view.file_list_page_size, static_cast<std::uint32_t>(visible / kPitch));

  app->items_view.file_list_scroll_target = fs::path("/virtual/file0900.txt");
  frame({1100, 590}, false);
  frame({1100, 590}, false);
  EXPECT_FALSE(app->items_view.file_list_scroll_target);
  EXPECT_NEAR(scroll, 900 * kPitch + 12 - visible / 2, kPitch);

  // The row under the pointer after scrolling is the one at that offset.
  const int row = static_cast<int>((scroll + 100) / kPitch);
  frame({60, kHeader + 100}, true);
  frame({60, kHeader + 100}, false);
  char expected[32];
  std::snprintf(expected, sizeof expected, "/virtual/file%04d.txt", row);
  EXPECT_EQ(app->state.selected_paths, (Paths{fs::path(expected)}));

  // A marquee from a Type cell near the top, held in the band at the
  // bottom: the view scrolls by itself to the last row and not past it, and
  // rows it never drew count too.
  app->items_view.file_list_scroll_target = fs::path("/virtual/file0975.txt");
  frame({1100, 590}, false);
  frame({1100, 590}, false);
  const float start_scroll = scroll;
  const auto first_row = static_cast<std::size_t>((scroll + 20) / kPitch);
  frame({620, kHeader + 12}, true);
  frame({620, kHeader + 20}, true);
  ASSERT_TRUE(app->marquee.file_list_marquee_active);
  float last = -1;
  for (int i = 0; i < 400 && scroll != last; ++i) {
    last = scroll;
    frame({620, 599}, true);
    frame({620, 599}, true);
  }
  EXPECT_GT(scroll, start_scroll);
  EXPECT_FLOAT_EQ(scroll, max_scroll);
  frame({620, 599}, false);
  EXPECT_FALSE(app->marquee.file_list_marquee_active);
  ASSERT_EQ(app->state.selected_paths.size(), 1000 - first_row);
  std::snprintf(expected, sizeof expected, "/virtual/file%04zu.txt", first_row);
  EXPECT_EQ(app->state.selected_paths.front(), fs::path(expected));
  EXPECT_EQ(app->state.selected_paths.back(), fs::path("/virtual/file0999.txt"));
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace quillmere::native
