// GIO's network shares as Network lists them: the job that asks GIO, its
// cache, and the merge with the mount table's roots, on a fake reader.

#include "native/file_list_locations/gio_network_roots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "core/support/temp_folder.h"
#include "native/file_list_locations/volume_roots.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;
using Clock = std::chrono::steady_clock;

TEST(GioNetworkRoots, MergeAddsOnlyTheSharesTheMountTableLacksInNameOrder) {
  const struct {
    Paths table;
    Paths gio;
    Paths merged;
  } cases[] = {
      {{}, {}, {}},
      {{"/mnt/nfs"}, {}, {"/mnt/nfs"}},
      {{},
       {"/run/user/1/gvfs/smb-share:server=nas,share=b", "/run/user/1/gvfs/dav:host=a"},
       {"/run/user/1/gvfs/dav:host=a", "/run/user/1/gvfs/smb-share:server=nas,share=b"}},
      // A share the mount table names already (written with a trailing
      // separator by GIO) is listed once.
      {{"/mnt/nfs", "/srv/cifs"},
       {"/srv/cifs/", "/run/user/1/gvfs/dav:host=x"},
       {"/srv/cifs", "/run/user/1/gvfs/dav:host=x", "/mnt/nfs"}},
      {{}, {"/run/user/1/gvfs/dav:host=x", "/run/user/1/gvfs/dav:host=x"}, {"/run/user/1/gvfs/dav:host=x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(native_merge_network_roots(c.table, c.gio), c.merged);
}

TEST(GioNetworkRoots, OnlyMountsWhoseFolderIsThereAreKept) {
  quillmere::testing::TempFolder folder;
  fs::create_directories(folder.path() / "gvfs" / "dav:host=a");
  std::ofstream(folder.path() / "gvfs" / "plain-file") << "x";
  const std::vector<platform::MountRecord> mounts = {
      {folder.path() / "gvfs" / "dav:host=a", "gvfs", "dav://a/"},
      {folder.path() / "gvfs" / "gone", "gvfs", "sftp://b/"},
      {folder.path() / "gvfs" / "plain-file", "gvfs", "smb://c/d/"},
      {"", "gvfs", "ftp://e/"},
  };
  EXPECT_EQ(native_gio_network_mounts_with_folders(mounts), std::vector<platform::MountRecord>{mounts[0]});
}

// A reader whose calls each wait for the answer given to them by number.
struct HeldReader {
  struct Shared {
    std::mutex mutex;
    std::condition_variable answered;
    int calls = 0;
    bool closing = false;
    std::map<int, std::vector<platform::MountRecord>> answers;
  };
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();

  NativeGioMountReader reader() const {
    return [shared = shared] {
      std::unique_lock lock(shared->mutex);
      const int call = ++shared->calls;
      shared->answered.wait(lock, [&] { return shared->closing || shared->answers.contains(call); });
      return shared->answers[call];
    };
  }
  void answer(int call, std::vector<platform::MountRecord> records) {
    std::lock_guard lock(shared->mutex);
    shared->answers[call] = std::move(records);
    shared->answered.notify_all();
  }
  int calls() const {
    std::lock_guard lock(shared->mutex);
    return shared->calls;
  }
  ~HeldReader() {
    std::lock_guard lock(shared->mutex);
    shared->closing = true;  // no job is left waiting
    shared->answered.notify_all();
  }
};

// Polls until an answer changed the roots or the job ended (at most ~4 s).
bool poll_until_done(NativeGioNetworkRoots& gio, Clock::time_point now) {
  for (int i = 0; i < 400; ++i) {
    if (gio.poll(now)) return true;
    if (!gio.running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void wait_for_calls(const HeldReader& held, int calls) {
  for (int i = 0; i < 400 && held.calls() < calls; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(held.calls(), calls);
}

TEST(GioNetworkRoots, OneReadAtATimeAndItsAnswerIsKept) {
  quillmere::testing::TempFolder folder;
  const fs::path share = folder.path() / "dav:host=a";
  fs::create_directories(share);
  HeldReader held;
  NativeGioNetworkRoots gio;
  gio.reader = held.reader();
  const Clock::time_point t0 = Clock::now();

  gio.refresh(t0);
  ASSERT_TRUE(gio.running());
  wait_for_calls(held, 1);
  gio.refresh(t0 + std::chrono::seconds(1));  // the tick while it runs starts nothing
  EXPECT_FALSE(gio.poll(t0 + std::chrono::seconds(1)));
  held.answer(1, {{share, "gvfs", "dav://a/"}});
  EXPECT_TRUE(poll_until_done(gio, t0 + std::chrono::seconds(1)));
  EXPECT_EQ(gio.roots, Paths{share});
  // The URI stays beside the folder, for the shortcuts that name the share.
  EXPECT_EQ(gio.mounts, (std::vector<platform::MountRecord>{{share, "gvfs", "dav://a/"}}));
  EXPECT_FALSE(gio.running());
  EXPECT_EQ(held.calls(), 1);

  // The same answer again changes nothing; an unmounted share is forgotten
  // at once and stays away when GIO agrees.
  gio.refresh(t0 + std::chrono::seconds(2));
  held.answer(2, {{share, "gvfs", "dav://a/"}});
  EXPECT_FALSE(poll_until_done(gio, t0 + std::chrono::seconds(2)));
  EXPECT_EQ(gio.roots, Paths{share});
  gio.forget(share / "");
  EXPECT_TRUE(gio.roots.empty());
  EXPECT_TRUE(gio.mounts.empty());
}

TEST(GioNetworkRoots, AChangeDuringAReadDropsItsAnswerAndReadsAgain) {
  quillmere::testing::TempFolder folder;
  const fs::path share = folder.path() / "dav:host=a";
  fs::create_directories(share);
  HeldReader held;
  NativeGioNetworkRoots gio;
  gio.reader = held.reader();
  const Clock::time_point t0 = Clock::now();

  gio.refresh(t0);
  wait_for_calls(held, 1);
  gio.refresh_after_change(t0);  // a mount finished while GIO was asked
  held.answer(1, {});            // the answer from before the mount
  for (int i = 0; i < 400 && held.calls() < 2; ++i) {
    EXPECT_FALSE(gio.poll(t0));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(held.calls(), 2);
  held.answer(2, {{share, "gvfs", "dav://a/"}});
  EXPECT_TRUE(poll_until_done(gio, t0));
  EXPECT_EQ(gio.roots, Paths{share});
}

TEST(GioNetworkRoots, AHungReadIsLetGoAfterTheTimeLimitAndALaterReadStarts) {
  quillmere::testing::TempFolder folder;
  const fs::path share = folder.path() / "dav:host=a";
  fs::create_directories(share);
  HeldReader held;
  NativeGioNetworkRoots gio;
  gio.reader = held.reader();
  const fs::path stale = folder.path() / "dav:host=stale";
  fs::create_directories(stale);
  gio.roots = {share};  // an earlier answer
  const Clock::time_point t0 = Clock::now();

  gio.refresh(t0);
  wait_for_calls(held, 1);
  EXPECT_FALSE(gio.poll(t0 + kGioNetworkRootsTimeLimit - std::chrono::seconds(1)));
  EXPECT_TRUE(gio.running());
  EXPECT_FALSE(gio.poll(t0 + kGioNetworkRootsTimeLimit));
  EXPECT_FALSE(gio.running());
  EXPECT_EQ(gio.roots, Paths{share});  // the last answer stays

  const Clock::time_point later = t0 + kGioNetworkRootsTimeLimit + std::chrono::seconds(5);
  gio.refresh(later);
  ASSERT_TRUE(gio.running());
  wait_for_calls(held, 2);
  // The hung read's late answer goes nowhere; the new one is taken.
  held.answer(1, {{stale, "gvfs", "dav://stale/"}});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(gio.poll(later));
  held.answer(2, {});
  EXPECT_TRUE(poll_until_done(gio, later));
  EXPECT_TRUE(gio.roots.empty());
}

TEST(GioNetworkRoots, NetworkListsTheMountTableAndTheLastAnswer) {
  quillmere::testing::TempFolder folder;
  const fs::path table = folder.path() / "nfs";
  const fs::path share = folder.path() / "gvfs" / "dav:host=a";
  fs::create_directories(table);
  fs::create_directories(share);
  NativeVolumeRootsState volumes;
  volumes.network_root_provider = [&] { return Paths{table, folder.path() / "not-mounted"}; };
  volumes.refresh_network_volume_roots();
  EXPECT_EQ(volumes.network_volume_roots, Paths{table});
  volumes.gio_network.roots = {share, table};
  volumes.refresh_network_volume_roots();
  EXPECT_EQ(volumes.network_volume_roots, (Paths{share, table}));
}

}  // namespace
}  // namespace quillmere::native
