/*
 * Drives the folder details loader the way a window does, by asking for a folder's details frame
 * after frame until an answer arrives. FakeWork supplies counted callbacks whose results depend on
 * the folder's name, so a test can tell which folder and which stage an answer came from. The
 * tests read the loader's own members to see when it restarts, resets or cancels, and the last one
 * swaps the fakes for the real work on disk.
 */
#include "native/preview_details/folder_info/folder_details_loader.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Stand-ins for the loader's work that count their calls and let a test
// hold them where it needs to.
struct FakeWork {
  // The counters are atomic because the work runs away from the test's thread: a "slow" scan is
  // still looping while the test goes on asking for details.
  std::atomic<int> basic_calls = 0;
  std::atomic<int> scans = 0;
  std::atomic<int> repaints = 0;
  std::shared_future<void> basic_gate;  // basic details wait for it when set

  // The callbacks capture `this`, so a FakeWork has to outlive the loader that holds them. The
  // tests declare the fake first, which destroys the loader first.
  NativeFolderDetailsWork work() {
    NativeFolderDetailsWork work;
    work.basic_details = [this](const fs::path& path, NativeFolderDetailsTarget target) {
      ++basic_calls;
      // A default-constructed shared_future is not valid(), and waiting on one is undefined, hence
      // the check.
      if (basic_gate.valid()) basic_gate.wait();
      NativeFolderBasicDetails basic;
      basic.is_folder = true;
      // The folder's name travels in the permissions text, so "/data/fast" is recognisable by an
      // answer that ends in "fast".
      basic.permissions = "rwxr-xr-x (0755) " + path.filename().string();
      if (target == NativeFolderDetailsTarget::AppBundle) basic.app = NativeAppBundleDetails{};
      return basic;
    };
    // "slow" folders report progress, then run until cancelled.
    work.scan = [this](const fs::path& path, const std::atomic<bool>& cancel, NativeFolderScanClock::time_point&,
                       const NativeFolderScanProgress& progress) {
      ++scans;
      if (path.filename() == "slow") {
        // 100 files marks progress and 999 marks the result after a cancel, so a stale message of
        // either kind is recognisable by its count.
        progress({100, 10, 1000, 4096, false});
        while (!cancel.load()) std::this_thread::sleep_for(1ms);
        return NativeFolderContentsSummary{999, 99, 9999, 9999, false};
      }
      progress({1, 0, 5, 512, false});
      return NativeFolderContentsSummary{2, 1, 10, 1024, true};
    };
    return work;
  }
  NativeRepaintRequest repaint() {
    return [this] { ++repaints; };
  }
};

// Calls details_for as each frame would until `done` holds.
template <class Done>
NativeFolderDetails frames_until(NativeFolderDetailsLoader& loader, const NativeRepaintRequest& repaint,
                                 const fs::path& folder, Done done) {
  // On a timeout the last details are returned as they are. The caller's checks then fail instead
  // of the test hanging.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  NativeFolderDetails details = loader.details_for(repaint, folder);
  while (!done(details) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
    details = loader.details_for(repaint, folder);
  }
  return details;
}

TEST(FolderDetailsLoader, TheSameFolderInOtherSpellingsStartsNothingNew) {
  FakeWork fake;
  NativeFolderDetailsLoader loader(fake.work());
  const auto repaint = fake.repaint();
  const auto details = frames_until(loader, repaint, "/data/photos", [&](auto&) { return loader.loaded(); });
  for (const char* same : {"/data/photos/", "/data//photos", "/data/photos"}) loader.details_for(repaint, same);
  EXPECT_EQ(fake.basic_calls, 1);
  EXPECT_EQ(fake.scans, 1);
  EXPECT_EQ(details.contents, (NativeFolderContentsSummary{2, 1, 10, 1024, true}));
  EXPECT_EQ(details.permissions, "rwxr-xr-x (0755) photos");
  EXPECT_FALSE(details.app);
  EXPECT_GE(fake.repaints, 2);  // each message asks for a frame
}

TEST(FolderDetailsLoader, AFrameThatDoesNotAskResetsTheLoader) {
  FakeWork fake;
  NativeFolderDetailsLoader loader(fake.work());
  const auto repaint = fake.repaint();
  // All the calls of frames_until fall between one begin_frame and one end_frame, so they count as
  // a single frame in which the folder was wanted.
  loader.begin_frame();
  frames_until(loader, repaint, "/data/a", [&](auto&) { return loader.loaded(); });
  loader.end_frame();
  EXPECT_EQ(loader.path, fs::path("/data/a"));

  loader.begin_frame();
  loader.end_frame();  // no pane drew the folder in this frame
  EXPECT_FALSE(loader.path);
  EXPECT_FALSE(loader.receiver);
  EXPECT_EQ(loader.details, NativeFolderDetails{});

  // The same path has to start the work again after the reset, which brings the count of basic
  // calls to 2.
  frames_until(loader, repaint, "/data/a", [&](auto&) { return loader.loaded(); });
  EXPECT_EQ(fake.basic_calls, 2);
}

TEST(FolderDetailsLoader, ASwitchMidScanNeverShowsTheOldTotals) {
  FakeWork fake;
  NativeFolderDetailsLoader loader(fake.work());
  const auto repaint = fake.repaint();
  // Only the progress of a "slow" scan carries 100 files, so from here on the scan is known to be
  // running and waiting for its cancel flag.
  const auto progress = frames_until(loader, repaint, "/data/slow",
                                     [](const NativeFolderDetails& d) { return d.contents.file_count == 100; });
  EXPECT_FALSE(progress.contents.complete);
  // Taken before the switch, so that the flag of the first scan can still be read once the loader
  // has moved on to another folder.
  const platform::SharedCancelFlag old_flag = loader.cancel;

  const NativeFolderContentsSummary final_totals{2, 1, 10, 1024, true};
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // Written out instead of using frames_until because each frame on the way has to be checked, not
  // just the last one.
  while (std::chrono::steady_clock::now() < deadline) {
    const auto details = loader.details_for(repaint, "/data/fast");
    ASSERT_NE(details.contents.file_count, 100u);
    ASSERT_NE(details.contents.file_count, 999u);
    if (details.contents == final_totals) break;
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(old_flag->load());
  EXPECT_EQ(loader.details.contents, final_totals);
  EXPECT_EQ(loader.details.permissions, "rwxr-xr-x (0755) fast");
}

// The real work on a bundle made on disk: its record, and the contents counted.
TEST(FolderDetailsLoader, ARealBundleGetsItsRecordAndTotals) {
  testing::TempFolder temp;
  temp.file("Tool.app/Contents/Info.plist", "<key>CFBundleName</key><string>Tool</string>");
  temp.file("Tool.app/Contents/MacOS/Tool", std::string(3000, 'x'));
  std::atomic<int> repaints = 0;
  const NativeRepaintRequest repaint = [&repaints] { ++repaints; };
  NativeFolderDetailsLoader loader(native_folder_details_work());
  const auto details = frames_until(loader, repaint, temp / "Tool.app", [&](auto&) { return loader.loaded(); });
  ASSERT_TRUE(details.app);
  EXPECT_EQ(details.app->name, "Tool");
  // Two files, Info.plist with 44 bytes and Tool with 3000, and two folders, Contents and MacOS;
  // the bundle folder itself is not counted. The allocated size depends on the file system, so it
  // is compared with itself and only the other four values are tested.
  EXPECT_EQ(details.contents, (NativeFolderContentsSummary{2, 2, 3000 + 44, details.contents.allocated_bytes, true}));
  EXPECT_TRUE(details.permissions.has_value());
  EXPECT_GE(repaints, 2);  // basic and the final totals
}

}  // namespace
}  // namespace quillmere::native
