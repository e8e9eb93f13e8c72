// The server dialogs' models: the typed-address normaliser, the locations
// gio mounts, and the Disconnect list.

#include "native/dialogs/network_servers.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

TEST(NetworkServers, TheNormaliser) {
  struct Case {
    const char* typed;
    const char* url;  // none: the error below
    const char* error = nullptr;
  };
  const char* const path_error = "enter a network path such as \\\\server\\share or smb://server/share";
  const Case cases[] = {
      {"\\\\nas\\photos\\2024", "smb://nas/photos/2024"},
      {"//nas/photos", "smb://nas/photos"},
      {"  \\\\\\nas\\\\photos  ", "smb://nas/photos"},
      {"\\\\nas", nullptr, path_error},
      {"SMB://Server/Share", "SMB://Server/Share"},
      {"smb://a\\b", "smb://a/b"},
      {"https://dav.example/remote.php", "https://dav.example/remote.php"},
      {"webdav://127.0.0.1:8080/", "webdav://127.0.0.1:8080/"},
      {"ftp://x", nullptr, path_error},
      {"nas", nullptr, path_error},
      {"   ", nullptr, "network folder is required"},
      {"", nullptr, "network folder is required"},
  };
  for (const Case& c : cases) {
    Result<std::string> url = native_normalize_map_network_drive_folder(c.typed);
    // A row without an address must name an error, since the message is compared with it here.
    if (c.url != nullptr) {
      ASSERT_TRUE(url) << c.typed;
      EXPECT_EQ(*url, c.url);
    } else {
      ASSERT_FALSE(url) << c.typed;
      EXPECT_EQ(url.error().kind(), ErrorKind::InvalidInput);
      EXPECT_EQ(url.error().message(), c.error);
    }
  }
}

TEST(NetworkServers, WebAddressesMountAsWebDav) {
  EXPECT_EQ(native_gio_location_for_server_url("webdav://h:8/x"), "dav://h:8/x");
  EXPECT_EQ(native_gio_location_for_server_url("HTTP://h/x"), "dav://h/x");
  EXPECT_EQ(native_gio_location_for_server_url("https://h/x"), "davs://h/x");
  EXPECT_EQ(native_gio_location_for_server_url("cifs://h/x"), "smb://h/x");
  EXPECT_EQ(native_gio_location_for_server_url("smb://h/x"), "smb://h/x");
  const std::vector<std::string> letters = native_windows_drive_letters_descending();
  // Stops the test before front() and back() could read an empty list.
  ASSERT_EQ(letters.size(), 26u);
  EXPECT_EQ(letters.front(), "Z:");
  EXPECT_EQ(letters.back(), "A:");
}

// Labels come from the last folder name. The two Alphas tie and are told apart by path, /media
// before /srv. The three jamo in the /mnt entry become one syllable, whose first byte, ED, sorts
// before the EF that starts U+FFFD.
TEST(NetworkServers, TheDisconnectListIsSortedByLabelWithHangulComposed) {
  const NativeDisconnectNetworkDriveDialog dialog = native_disconnect_network_drive_dialog_for_roots(
      {"/media/beta", "/media/Alpha", "/mnt/\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", "/srv/x/Alpha", "/srv/\xFF"});
  ASSERT_EQ(dialog.items.size(), 5u);
  EXPECT_EQ(dialog.items[0].path, "/media/Alpha");
  EXPECT_EQ(dialog.items[1].path, "/srv/x/Alpha");
  EXPECT_EQ(dialog.items[2].label, "beta");
  EXPECT_EQ(dialog.items[3].label, "\xED\x95\x9C");  // the syllable, composed
  EXPECT_EQ(dialog.items[4].label, "\uFFFD");        // not UTF-8: its byte replaced
  // The first row after sorting starts out selected, not the first root passed in; an empty list
  // selects nothing.
  EXPECT_EQ(dialog.selected_path, dialog.items[0].path);
  EXPECT_FALSE(native_disconnect_network_drive_dialog_for_roots({}).selected_path);

  // A share GIO mounted goes by GIO's name, not its folder's.
  platform::MountRecord dav{"/run/user/1000/gvfs/dav:host=far,ssl=false", "gvfs", "dav://far/"};
  // Without this name the label would have to come from the folder, dav:host=far,ssl=false. Only
  // the label changes: the item's path stays the mount point.
  dav.display_name = "far";
  const NativeDisconnectNetworkDriveDialog named =
      native_disconnect_network_drive_dialog_for_roots({dav.mount_point, "/media/beta"}, {dav});
  ASSERT_EQ(named.items.size(), 2u);
  EXPECT_EQ(named.items[0].label, "beta");
  EXPECT_EQ(named.items[1].label, "far");
  EXPECT_EQ(named.items[1].path, dav.mount_point);
}

}  // namespace
}  // namespace quillmere::native
