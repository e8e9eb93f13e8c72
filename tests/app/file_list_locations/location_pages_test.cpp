/*
 * Checks the lists, search roots, status texts and background job behind the Locations and Network
 * pages, on real folders in a temporary directory. PagesFixture builds requests that tests adjust
 * and pass, with a capacity lookup, to the function that lists a page, and the names that come
 * back are compared in order. The GIO test adds mount records to such a request, and the last test
 * sends one through a job and a channel to show that a slow volume does not stop the caller.
 */
#include "native/file_list_locations/location_pages.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/file_list/file_list_test_entries.h"
#include "core/support/temp_folder.h"
#include "native/file_list_locations/volume_space.h"
#include "native/localization/language.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quillmere::testing::TempFolder;
using Names = std::vector<std::string>;

struct PagesFixture {
  // Declared first because the three folders below are made through it in their initialisers, and
  // members are initialised in the order they are declared.
  TempFolder temp;
  fs::path start = temp.folder("start");
  fs::path usb = temp.folder("USB");
  fs::path share = temp.folder("share");
  PagesFixture() {
    temp.file("start/report-2024.txt");
    temp.file("USB/photos/report.png");
    temp.file("share/Reports/q1.txt");
  }
  NativeLocationsPageRequest request(NativeLocationKind kind, std::string query) const {
    NativeLocationsPageRequest r;
    r.kind = kind;
    // Set for both kinds, though the Network expectations below show that this page leaves it out
    // of its list and its search.
    r.primary_root = start;
    // Each kind gets one folder that exists and one path that is never created, so a list made
    // from the request also shows that an absent volume is skipped and does not fail the page.
    r.volume_roots = kind == NativeLocationKind::Network ? std::vector<fs::path>{share, temp / "unmounted"}
                                                         : std::vector<fs::path>{usb, temp / "gone"};
    r.query = std::move(query);
    return r;
  }
};

// Knows no capacity for any path, so the lists compared with it cannot depend on disk sizes.
const NativeVolumeSpaceLookup kNoSpace = [](const fs::path&) { return std::optional<NativeVolumeSpaceSummary>(); };

TEST(NativeLocationPages, VolumesOrSearchResultsPerPage) {
  PagesFixture f;
  const struct {
    NativeLocationKind kind;
    const char* query;
    Names names;
  } cases[] = {
      {NativeLocationKind::ThisPc, "", {"start", "USB"}},
      {NativeLocationKind::ThisPc, " report ", {"report-2024.txt", "report.png"}},  // root order: start, then USB
      {NativeLocationKind::Network, "", {"share"}},
      {NativeLocationKind::Network, "REPORT", {"Reports", "q1.txt"}},
  };
  // The query is trimmed and matched without regard to case: " report " finds report-2024.txt and
  // "REPORT" finds the folder Reports. q1.txt is a result too, although only the folder that holds
  // it has the word in its name.
  for (const auto& c : cases) {
    auto entries = native_locations_page_entries(f.request(c.kind, c.query), kNoSpace);
    ASSERT_TRUE(entries.has_value()) << c.query;
    EXPECT_EQ(testing::names_of(*entries), c.names) << c.query;
  }
  // The search keys: the primary root first on Locations only.
  EXPECT_EQ(native_locations_search_roots(f.request(NativeLocationKind::ThisPc, "x")),
            (std::vector<fs::path>{f.start, f.usb, f.temp / "gone"}));
  // The roots come back without a check that they exist: "unmounted" is still in the list, and it
  // is the later walk that passes over it.
  EXPECT_EQ(native_locations_search_roots(f.request(NativeLocationKind::Network, "x")),
            (std::vector<fs::path>{f.share, f.temp / "unmounted"}));

  // The search options reach both pages' walks: a hidden folder is entered
  // only when system directories are included.
  f.temp.file("start/.cache/report.png");
  // The names .cache and .hidden lack the query word, so only the file inside each can add to the
  // results. That is why the count below must grow by exactly one.
  f.temp.file("share/.hidden/report.txt");
  for (NativeLocationKind kind : {NativeLocationKind::ThisPc, NativeLocationKind::Network}) {
    NativeLocationsPageRequest request = f.request(kind, "report");
    auto plain = native_locations_page_entries(request, kNoSpace);
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(std::ranges::any_of(
        *plain, [](const FileEntry& e) { return e.path().string().find("/.") != std::string::npos; }));
    request.search_options.system_directories = true;
    auto with_system = native_locations_page_entries(request, kNoSpace);
    ASSERT_TRUE(with_system.has_value());
    EXPECT_EQ(with_system->size(), plain->size() + 1);  // the file in the hidden folder
  }

  // Only the Locations primary root fails a list, with or without a query.
  NativeLocationsPageRequest broken = f.request(NativeLocationKind::ThisPc, "report");
  // The request keeps its query and its good volumes, so the error can come only from the primary
  // root.
  broken.primary_root = f.temp / "vanished";
  EXPECT_EQ(native_locations_page_entries(broken, kNoSpace).error().kind(), ErrorKind::NotFound);
  // A failed list gives no summary at all, which keeps it apart from an empty list, whose text
  // says that there are no volumes.
  EXPECT_FALSE(native_this_pc_empty_selection_summary("", native_locations_page_entries(broken, kNoSpace)));
}

// gvfs names a share's folder for its address and puts every share in one
// FUSE mount whose statvfs says 0 bytes of 0: the Network page takes the
// share's name and space from GIO, and shows no space where GIO knows none.
TEST(NativeLocationPages, AGioShareGoesByGiosNameAndSpace) {
  PagesFixture f;
  const fs::path dav = f.temp.folder("dav:host=far,ssl=false");
  const fs::path smb = f.temp.folder("smb-share:server=nas,share=media");
  platform::MountRecord dav_mount{dav, "gvfs", "dav://far/"};
  dav_mount.display_name = "far";
  platform::MountRecord smb_mount{smb, "gvfs", "smb://nas/media/"};
  smb_mount.display_name = "media on nas";
  smb_mount.total_bytes = 1000;
  smb_mount.free_bytes = 400;

  NativeLocationsPageRequest request = f.request(NativeLocationKind::Network, "");
  // The third root has no mount record, so it has to keep its folder name and the ordinary
  // capacity lookup.
  request.volume_roots = {dav, smb, f.share};
  request.gio_mounts = {dav_mount, smb_mount};
  Result<std::vector<FileEntry>> entries = native_locations_page_entries(request, kNoSpace);
  ASSERT_TRUE(entries);
  EXPECT_EQ(testing::names_of(*entries), (Names{"far", "media on nas", "share"}));
  // Only the shown name comes from the record; the path stays that of the mounted folder.
  EXPECT_EQ((*entries)[0].path(), dav);

  const NativeVolumeSpaceSummary fuse{"FUSE", 0, 0, 0};
  // The inner lookup answers 0 of 0 for every path, so a different answer shows that the records
  // were asked first. For smb the used bytes are worked out as 1000 - 400 = 600. The dav record
  // holds no sizes, and that gives no value instead of falling through to the inner lookup.
  const NativeVolumeSpaceLookup space = native_volume_space_lookup_with_gio_mounts(
      request.gio_mounts, [&](const fs::path&) { return std::optional<NativeVolumeSpaceSummary>(fuse); });
  const std::optional<NativeVolumeSpaceSummary> media = space(smb);
  ASSERT_TRUE(media);
  EXPECT_EQ(media->total_bytes, 1000u);
  EXPECT_EQ(media->free_bytes, 400u);
  EXPECT_EQ(media->used_bytes, 600u);
  EXPECT_EQ(space(dav), std::nullopt);  // not "0 B free of 0 B"
  EXPECT_EQ(space(f.share), fuse);      // not GIO's: the capacity service's
}

TEST(NativeLocationPages, StatusTexts) {
  if (native_system_language() != NativeLanguage::English) GTEST_SKIP() << "texts follow the process language";
  // The entries all share one name because the summary depends on their number alone.
  const auto listed = [](std::size_t count) {
    return Result<std::vector<FileEntry>>(std::vector<FileEntry>(count, testing::folder_entry("v")));
  };
  const struct {
    bool network;
    const char* query;
    std::size_t count;
    const char* text;
  } cases[] = {{false, "", 0, "No local volumes available."},
               {false, "", 1, "1 volume in Locations."},
               {false, "  ", 3, "3 volumes in Locations."},
               {false, "x", 1, "1 search result."},
               {true, "", 0, "No network locations available."},
               {true, "", 1, "1 network location."},
               {true, "", 2, "2 network locations."},
               {true, "x", 0, "0 search results."}};
  // A query of spaces counts as none, so "  " with 3 entries gives the volume text. Only a count
  // of 1 takes the singular, and 0 has a sentence of its own unless there is a query.
  for (const auto& c : cases) {
    const auto text = c.network ? native_network_empty_selection_summary(c.query, listed(c.count))
                                : native_this_pc_empty_selection_summary(c.query, listed(c.count));
    EXPECT_EQ(text.value(), c.text);
  }
}

TEST(NativeLocationPages, AHungVolumeHoldsUpOnlyItsJob) {
  PagesFixture f;
  // The lookup below runs on the job's thread and holds these locals by reference, so the job has
  // to be finished with them before the test returns.
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  // The capacity of USB never comes until the test says so.
  NativeVolumeSpaceLookup hung = [&](const fs::path& path) -> std::optional<NativeVolumeSpaceSummary> {
    std::unique_lock lock(mutex);
    // Waiting gives up the mutex, which lets the test take it later to set the flag.
    if (path == f.usb) changed.wait(lock, [&] { return released; });
    return NativeVolumeSpaceSummary{"EXT4", path == f.usb ? 0u : 100u, 0, 0};
  };
  NativeLocationsPageRequest request = f.request(NativeLocationKind::ThisPc, "");
  // This makes the list depend on the total sizes, so the job cannot finish before USB has
  // answered.
  request.view_options.hide_empty_drives = true;
  auto [sender, receiver] = platform::make_channel<NativeLocationsPageJobResult>();
  native_start_locations_page_job(request, hung, sender, platform::make_cancel_flag());

  // Frames go on: polling never waits, and nothing arrives while the volume hangs.
  const auto start = std::chrono::steady_clock::now();
  // The 20 polls take at least 100 ms together; the limit of 2 s leaves room for a busy machine
  // and still catches a poll that blocks.
  for (int frame = 0; frame < 20; ++frame) {
    EXPECT_FALSE(receiver.try_receive().has_value());
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  {
    // The flag changes under the mutex so that the waiting lookup cannot miss it between its check
    // and its sleep. The block ends before the notify, so the woken thread finds the mutex free.
    std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  std::optional<NativeLocationsPageJobResult> result;
  // Waits up to about 5 s for the job and stops at the first result.
  for (int i = 0; i < 500 && !result; ++i) {
    result = receiver.try_receive();
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(result.has_value());
  // The result carries its request back, by which a receiver can tell what the entries were listed
  // for.
  EXPECT_EQ(result->request, request);
  // USB reported a size of 0 and is hidden as an empty drive.
  EXPECT_EQ(testing::names_of(result->entries.value()), (Names{"start"}));
}

}  // namespace
}  // namespace quillmere::native
