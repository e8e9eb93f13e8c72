// A share GIO mounted is called by GIO's name wherever the window shows it:
// the tab and the window's title, the breadcrumbs' root, the address bar
// (and an address typed that way is read back), the folder tree, the
// disconnect dialog and its status, and the sentences naming it. The folder
// gvfs made for it ("dav:host=…") shows nowhere.

#include "native/formatting_files/share_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/support/temp_folder.h"
#include "native/address_search/address_bar.h"
#include "native/dialogs/network_servers.h"
#include "native/file_list_locations/locations_workspace.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_error_text.h"
#include "native/localization/localization.h"
#include "native/navigation/tab.h"
#include "native/navigation_pane/navigation_tree_rows.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRawName = "dav:host=127.0.0.1,port=18741,ssl=false";
constexpr const char* kShareName = "127.0.0.1:18741";

class ShareNames : public ::testing::Test {
 protected:
  void SetUp() override {
    native_set_share_names({platform::MountRecord{share, "gvfs", "dav://127.0.0.1:18741/", kShareName}});
  }
  void TearDown() override { native_set_share_names({}); }

  quillmere::testing::TempFolder temp;
  fs::path share = temp.folder(fs::path("gvfs") / kRawName);
  fs::path sub = temp.folder(fs::path("gvfs") / kRawName / "sub");
};

void expect_no_raw_name(const std::string& text) { EXPECT_EQ(text.find("dav:host"), std::string::npos) << text; }

TEST_F(ShareNames, TheShareGoesByItsNameInEveryPlace) {
  EXPECT_EQ(native_path_title(share), kShareName);
  EXPECT_EQ(native_path_title(sub), "sub");
  EXPECT_EQ(native_tab_title(NativeLocationKind::Folder, share), kShareName);
  EXPECT_EQ(native_window_title(NativeLocationKind::Folder, sub, true), std::string(kShareName) + "/sub");

  // The breadcrumbs start at the share.
  const std::vector<BreadcrumbSegment> crumbs = native_current_breadcrumb_segments(NativeLocationKind::Folder, sub);
  ASSERT_EQ(crumbs.size(), 2u);
  EXPECT_EQ(crumbs[0].label, kShareName);
  EXPECT_EQ(crumbs[0].path, share);
  EXPECT_EQ(crumbs[1].label, "sub");

  // The address bar writes it so, and reads it back.
  EXPECT_EQ(native_address_bar_location_text(NativeLocationKind::Folder, sub), std::string(kShareName) + "/sub");
  EXPECT_EQ(native_address_bar_location_text(NativeLocationKind::Folder, share), kShareName);
  Result<fs::path> typed = native_address_submission_folder(std::string(kShareName) + "/sub");
  ASSERT_TRUE(typed) << typed.error().message();
  EXPECT_EQ(*typed, sub);
  EXPECT_EQ(*native_address_submission_folder(kShareName), share);
  EXPECT_FALSE(native_address_submission_folder(std::string(kShareName) + "x"));

  // The tree, rooted at the share or above it.
  for (const fs::path& root : {share, temp.path()}) {
    NativeNavigationTreeRowsLoadKey key;
    key.tree_root = root;
    key.current_folder = sub;
    Result<std::vector<FolderTreeRow>> rows = native_navigation_folder_tree_rows(key);
    ASSERT_TRUE(rows);
    const auto row = std::ranges::find_if(*rows, [&](const FolderTreeRow& r) { return r.path == share; });
    ASSERT_NE(row, rows->end());
    EXPECT_EQ(row->label, kShareName);
    for (const FolderTreeRow& r : *rows) expect_no_raw_name(r.label);
  }

  // The Network page's tile: the name, then the address.
  EXPECT_EQ(native_drive_tile_path_line({}, share), "dav://127.0.0.1:18741/");

  // Disconnect: the dialog's row and the status after it.
  EXPECT_EQ(native_disconnect_network_drive_label(share), kShareName);
  EXPECT_EQ(native_disconnect_network_drive_dialog_for_roots({share}).items.front().label, kShareName);
  EXPECT_EQ(native_format_text("status.disconnected", {{"label", native_disconnect_network_drive_label(share)}}),
            "127.0.0.1:18741 disconnected.");
  expect_no_raw_name(
      native_item_error_sentence(NativeItemAction::Open, share, IoError::make(ErrorKind::NotFound, "gone")));
}

TEST_F(ShareNames, AFolderOfNoShareKeepsItsPathAndTheNamesFollowGio) {
  const fs::path other = temp.folder("plain");
  EXPECT_EQ(native_address_bar_location_text(NativeLocationKind::Folder, other), native_path_display_text(other));
  EXPECT_EQ(native_path_title(other), "plain");
  // A read with no name for the share gives back the folder's own.
  native_set_share_names({platform::MountRecord{share, "gvfs", "dav://127.0.0.1:18741/"}});
  EXPECT_EQ(native_path_title(share), kRawName);
  native_set_share_names({});
  EXPECT_FALSE(native_share_name(share));
}

}  // namespace
}  // namespace quillmere::native
