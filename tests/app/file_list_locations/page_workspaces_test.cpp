/*
 * Draws the gallery, Locations and Network pages with Dear ImGui but no display, and checks what
 * the frames report: grid size, clicks, commands and capacity lookups. ToolkitFrames owns the
 * toolkit's context and runs each frame with a given pointer state. The page structs point to
 * their entries and hold callbacks, so a test changes the struct between frames and draws again.
 * The tests of geometry, tile sizes and texts call plain functions and need no context.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>

#include "app/file_list/file_list_test_entries.h"
#include "app/support/headless_toolkit.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/file_list_gallery/gallery_workspace.h"
#include "native/file_list_locations/locations_workspace.h"
#include "native/localization/language.h"
#include "native/toolbar/file_kind_icons.h"

namespace quillmere::native {
namespace {

using Entries = Result<std::vector<FileEntry>>;

// One toolkit frame of an 800 by 600 window, with the pointer at `mouse`.
class ToolkitFrames {
 public:
  ToolkitFrames() {
    ImGui::CreateContext();
    // The display size has to be set before the first NewFrame, which lays out and hit-tests
    // against it.
    quillmere::testing::prepare_headless_toolkit_io({800, 600});
  }
  ~ToolkitFrames() { ImGui::DestroyContext(); }

  // The default pointer position lies outside the window, so a frame drawn without one hovers no
  // tile.
  template <class Draw>
  auto frame(Draw draw, ImVec2 mouse = {-1, -1}, bool down = false) {
    // The pointer state is written before NewFrame because NewFrame turns it into hovers, presses
    // and releases for the widgets drawn afterwards.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    // The window covers the whole display from its origin, so positions in the tests are both
    // window and screen coordinates.
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({800, 600});
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    // The result is held until End and Render have closed the frame; returning earlier would leave
    // it open for the next NewFrame.
    auto result = draw();
    ImGui::End();
    ImGui::Render();
    return result;
  }
  // A press and a release at `at`; gives what the press and the release frames drew.
  template <class Draw>
  auto click(Draw draw, ImVec2 at) {
    // The pointer first arrives with the button up, so that the next frame sees a change from up
    // to down over a place already hovered.
    frame(draw, at, false);
    auto pressed = frame(draw, at, true);
    auto released = frame(draw, at, false);
    // Both frames are returned because widgets differ: the gallery tile's click is read from the
    // press, the network button's from the release.
    return std::pair(std::move(pressed), std::move(released));
  }
};

std::vector<FileEntry> images(int count) {
  std::vector<FileEntry> out;
  for (int i = 0; i < count; ++i) out.push_back(testing::file_entry("img" + std::to_string(i) + ".png", 1, i));
  return out;
}

TEST(NativeGalleryWorkspace, GridGeometryByIconSize) {
  const float nan = std::nanf("");
  const struct {
    NativeFileViewMode mode;
    float width, height;
    std::uint32_t columns, rows, page;
    float pitch;
  } cases[] = {{NativeFileViewMode::LargeIcons, 500, 700, 3, 4, 12, 158},
               {NativeFileViewMode::LargeIcons, 100, 700, 1, 4, 4, 158},  // narrower than a tile: still 1 column
               {NativeFileViewMode::ExtraLargeIcons, 900, 700, 4, 3, 12, 214},
               {NativeFileViewMode::SmallIcons, 96, 100, 1, 1, 1, 110},
               {NativeFileViewMode::MediumIcons, 400, 150, 3, 1, 3, 138},
               {NativeFileViewMode::Details, 500, 700, 3, 4, 12, 158},
               {NativeFileViewMode::LargeIcons, nan, nan, 1, 1, 1, 158},
               {NativeFileViewMode::LargeIcons, -5, 0, 1, 1, 1, 158}};
  // The page size is columns times rows, as in 3 x 4 = 12. Columns are not simply the whole
  // pitches that fit: 400 points give 3 medium columns although 3 x 138 is 414. Widths and heights
  // that are NaN, zero or negative still give one column and one row, so a page never has size 0.
  // Details uses the measures of large icons.
  for (const auto& c : cases) {
    const NativeGalleryGridGeometry grid = native_gallery_grid_geometry(c.mode, c.width, c.height);
    EXPECT_EQ(grid.columns, c.columns) << c.width;
    EXPECT_EQ(grid.rows_per_page, c.rows) << c.height;
    EXPECT_EQ(grid.page_size, c.page);
    EXPECT_EQ(grid.column_pitch, c.pitch);
  }
}

TEST(NativeGalleryWorkspace, DrawsTilesAndReportsTheirClicks) {
  ToolkitFrames frames;
  const Entries entries = images(7);
  std::vector<std::filesystem::path> selection = {"/data/img3.png"};
  int pictures = 0;
  NativeGalleryWorkspace page;
  page.entries = &entries;
  page.selection = selection;
  // Counts the pictures asked for, which must come to one per entry, and takes up the space a real
  // picture would.
  page.visual = [&](const FileEntry&, float side) {
    ++pictures;
    ImGui::Dummy({side, side});
  };
  // The page is captured by reference, so pointing page.entries at another list below changes the
  // next frame without a new lambda.
  auto draw = [&] { return show_gallery_workspace(page); };

  const NativeGalleryWorkspaceFrame shown = frames.frame(draw);
  // 784 points of content: 5 large tiles a row.
  EXPECT_EQ(shown.column_count, 5u);
  // Whole rows of the visible height.
  EXPECT_EQ(*shown.page_size % 5u, 0u);
  // Zero is a multiple of 5 as well, so this rules out an empty page. The exact number of rows is
  // left open because it depends on the tile height.
  EXPECT_GE(*shown.page_size, 5u);
  ASSERT_EQ(shown.responses.size(), 7u);
  EXPECT_EQ(pictures, 7);

  // The second tile of the first row.
  const NativeGalleryWorkspaceFrame clicked = frames.click(draw, {8 + 158 + 60, 150}).first;
  // The click was at x = 8 + 158 + 60 = 226: past the window padding and one column pitch, then 60
  // points into the second tile, which has index 1.
  for (const auto& response : clicked.responses) EXPECT_EQ(response.clicked, response.index == 1) << response.index;

  // An error or an empty list draws no grid.
  const Entries failed = std::unexpected(IoError::from_errno(ENOENT));
  page.entries = &failed;
  const NativeGalleryWorkspaceFrame error = frames.frame(draw);
  EXPECT_FALSE(error.page_size.has_value());
  EXPECT_TRUE(error.responses.empty());
  const Entries none = std::vector<FileEntry>{};
  page.entries = &none;
  EXPECT_TRUE(frames.frame(draw).responses.empty());
}

TEST(NativeLocationsWorkspace, DriveTilesLettersAndTheNetworkNotice) {
  ToolkitFrames frames;
  std::vector<FileEntry> volumes;
  // There are 24 drive letters from C to Z, so 26 volumes run past the last one.
  for (int i = 0; i < 26; ++i) volumes.push_back(testing::folder_entry("Volume" + std::to_string(i)));
  const Entries entries = volumes;
  int lookups = 0;
  NativeLocationsWorkspace page;
  page.entries = &entries;
  page.show_drive_letters = true;
  // One frame asks once per tile, so the time a lookup takes is paid 26 times here.
  page.space = [&](const std::filesystem::path&) {
    ++lookups;
    return std::optional<NativeVolumeSpaceSummary>(NativeVolumeSpaceSummary{"EXT4", 100, 50, 50});
  };
  const NativeLocationsWorkspaceFrame this_pc = frames.frame([&] { return show_this_pc_workspace(page); });
  EXPECT_EQ(this_pc.responses.size(), 26u);
  EXPECT_EQ(lookups, 26);
  EXPECT_FALSE(this_pc.command.has_value());

  // The network notice's button asks for its command; no tile does.
  const Entries shares = std::vector<FileEntry>{testing::folder_entry("share")};
  page.entries = &shares;
  std::optional<NativeQuillmereCommand> command;
  // Clicks down a column at x = 30 in steps of 4 points until a command comes, so the test does
  // not depend on where the layout puts the button.
  for (float y = 0; y < 400 && !command; y += 4) {
    auto [pressed, released] = frames.click([&] { return show_network_workspace(page); }, {30, y});
    // The button acts on release; a command in the press frame would mean it fired early.
    EXPECT_FALSE(pressed.command.has_value());
    command = released.command;
  }
  EXPECT_EQ(command, NativeQuillmereCommand(NativeCommandKind::MapNetworkDrive));
  // The bridge sees the button by its text and may press it.
  NativeAccessibilityTree& tree = native_accessibility_tree();
  tree.set_active(true);
  // Collection starts before the page is drawn, since it is the drawing that adds the nodes.
  tree.begin_frame();
  frames.frame([&] { return show_network_workspace(page); });
  const std::string action = native_network_discovery_boundary().action_label;
  const NativeAccessibilityNode* button = nullptr;
  for (const NativeAccessibilityNode& node : tree.nodes()) {
    if (node.label == action && node.role == NativeAccessibilityRole::Button) button = &node;
  }
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->enabled);
  // The id is read before begin_frame starts a new collection. The request is then answered by the
  // next drawing of the page, which returns the same command as a mouse click.
  tree.submit({button->id, NativeAccessibilityAction::Click, {}});
  tree.begin_frame();
  EXPECT_EQ(frames.frame([&] { return show_network_workspace(page); }).command,
            NativeQuillmereCommand(NativeCommandKind::MapNetworkDrive));
  // The tree is shared through a global function, so it is switched off again for the code that
  // runs later.
  tree.set_active(false);

  // With a query the results are drawn in place of the tiles, without lookups.
  lookups = 0;
  page.query = "share";
  int results = 0;
  // The expected width is the window's 800 less 8 points of padding on each side, so a result
  // spans the whole row.
  page.content_tile = [&](const FileEntry&, bool, float width, float height) {
    ++results;
    EXPECT_EQ(width, 784);
    EXPECT_EQ(height, 68);
    ImGui::Dummy({width, height});
  };
  // The Content tile takes its own clicks: the frame reports none for it,
  // so a click is never acted on twice.
  EXPECT_TRUE(frames.frame([&] { return show_network_workspace(page); }).responses.empty());
  EXPECT_EQ(results, 1);
  EXPECT_EQ(lookups, 0);
  // Without one, the plain row's response is reported.
  page.content_tile = nullptr;
  EXPECT_EQ(frames.frame([&] { return show_network_workspace(page); }).responses.size(), 1u);
}

TEST(NativeLocationsWorkspace, TileSizesAndTexts) {
  // The tile follows the available width but never goes below 360, even where only 200 is free.
  EXPECT_EQ(native_drive_tile_width(200), 360);
  EXPECT_EQ(native_drive_tile_width(900), 900);
  // The bar is held between 120 and 220: 400 is cut to 220, 80 is raised to 120, and 150 passes
  // unchanged.
  EXPECT_EQ(native_drive_capacity_bar_width(400), 220);
  EXPECT_EQ(native_drive_capacity_bar_width(80), 120);
  EXPECT_EQ(native_drive_capacity_bar_width(150), 150);
  NativeThisPcDriveDisplayMetadata known;
  known.file_system_type = "EXT4";
  EXPECT_EQ(native_drive_tile_path_line(known, "/media/ann/USB"), "EXT4 - /media/ann/USB");
  // Without a file system type the separator is left out along with it.
  EXPECT_EQ(native_drive_tile_path_line({}, "/media/ann/USB"), "/media/ann/USB");

  // The title's hover text: the pop-up description, else the kind's label.
  const FileEntry usb = testing::folder_entry("USB");
  EXPECT_EQ(native_drive_tile_hover_text(usb, {}), native_file_icon_for_kind(usb.kind).label);
  // A callback that returns nothing has the same effect as no callback.
  EXPECT_EQ(native_drive_tile_hover_text(usb, [](const FileEntry&) { return std::optional<std::string>(); }),
            native_file_icon_for_kind(usb.kind).label);
  EXPECT_EQ(native_drive_tile_hover_text(usb, [](const FileEntry& e) { return std::optional("Name: " + e.name); }),
            "Name: USB");
}

}  // namespace
}  // namespace quillmere::native
