// Compress and extract from the window, run on a worker.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "app/app/file_operation_test_app.h"

namespace quillmere::native {
namespace {

using namespace testing_support;
using Paths = std::vector<fs::path>;

// Drives compress and extract jobs through a window on a temporary folder, then compares the disk,
// the selection, the status text and the undo stack with what the job should leave. Starting a job
// returns before its work is done, so every test calls run_until_idle before it looks at the
// outcome. The members of Folders depend on their order: dst and trash are built from temp, which
// must stay first.
struct Folders {
  testing::TempFolder temp;
  fs::path dst = temp.folder("dst");
  fs::path trash = temp / "home/.local/share/Trash";
};

TEST(ItemJobs, ACompressedSelectionExtractsBackBesideIt) {
  Folders f;
  const fs::path a = f.temp.file("dst/a.txt", "alpha");
  const fs::path b = f.temp.file("dst/sub/b.txt", "beta");
  auto app = window_on(f.dst, f.trash);
  app->state.select_paths({a, f.dst / "sub"});
  ASSERT_TRUE(app->compress_selected_to(ArchiveFormat::Tar));
  EXPECT_TRUE(app->file_work_is_running());
  // A second job is refused with WouldBlock while one runs, so this has to come before the frames
  // that finish the first.
  EXPECT_EQ(app->extract_selected_archive().error().kind(), ErrorKind::WouldBlock);
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_TRUE(fs::exists(f.dst / "Archive.tar"));
  // The finished job selects its archive, and the extraction below acts on that selection without
  // choosing anything itself.
  EXPECT_EQ(app->state.selected_paths, (Paths{f.dst / "Archive.tar"}));
  EXPECT_EQ(app->status.status_message, "2 items compressed to TAR.");
  EXPECT_EQ(app->undo.undo_history.undo_stack.back(),
            (UndoEntry{{UndoCreatedStep{f.dst / "Archive.tar"}}, 1, UndoKind::Compress}));

  ASSERT_TRUE(app->extract_selected_archive());
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_EQ(app->state.selected_paths, (Paths{f.dst / "Archive"}));
  std::ifstream in(f.dst / "Archive/sub/b.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "beta");
  EXPECT_EQ(app->undo.undo_history.undo_stack.back().kind, UndoKind::Extract);
  EXPECT_EQ(app->status.toast->first, app->status.status_message);

  // Undo takes the extracted folder away into the Trash.
  ASSERT_TRUE(app->start_undo(false));
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_FALSE(fs::exists(f.dst / "Archive"));
}

TEST(ItemJobs, ACancelledCompressLeavesNoArchive) {
  Folders f;
  // 64 << 20 is 67,108,864 bytes. Random bytes hardly compress, which gives the job enough work to
  // still be running when the cancel comes.
  std::string noise(64 << 20, '\0');
  // The fixed seed gives the same bytes on every run.
  std::mt19937_64 random(7);
  for (std::size_t i = 0; i + 8 <= noise.size(); i += 8) {
    const std::uint64_t value = random();
    std::memcpy(noise.data() + i, &value, 8);
  }
  const fs::path big = f.temp.file("dst/noise.bin", noise);
  auto app = window_on(f.dst, f.trash);
  app->state.select_paths({big});
  ASSERT_TRUE(app->compress_selected_to(ArchiveFormat::Zip));
  // No frame runs between start and cancel, so the job cannot have been taken as finished.
  ASSERT_TRUE(app->cancel_latest_pending_file_work());
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_FALSE(fs::exists(f.dst / "noise.zip"));
  EXPECT_EQ(app->status.status_message, "1 queued item cancelled.");
  EXPECT_TRUE(app->undo.undo_history.undo_stack.empty());
}

TEST(ItemJobs, ACancelStopsWhatWaitsBehindTheJobAndSaysHowMany) {
  Folders f;
  // The sources lie outside dst, so an a.txt or b.txt found there could only come from the paste.
  const fs::path a = f.temp.file("src/a.txt", "a");
  const fs::path b = f.temp.file("src/b.txt", "b");
  auto app = window_on(f.dst, f.trash);
  // An archive being made, which stops only when asked to.
  NativeItemJobWork work = [](const CancelFlag& cancel, const ProgressCallback&) -> Result<std::uint64_t> {
    while (!cancel.load()) std::this_thread::sleep_for(1ms);
    return fail_cancelled();
  };
  // The job is put in place directly, so that it ends on the cancel flag and not on the speed of
  // real compression.
  app->file_operations.running_item_job = native_start_background_item_job(
      NativeItemJobKind::Compress, a, f.dst / "Archive.zip", std::move(work), std::chrono::steady_clock::now());
  // A paste queued meanwhile waits for it.
  app->state.clipboard = ClipboardPayload{ClipboardPayload::finder_paths({a, b}), DropEffect::Copy};
  ASSERT_TRUE(app->paste_into_current_folder());
  // These frames give the paste a chance to start. Both its operations must still be open
  // afterwards.
  run_frames_for(*app, 50ms);
  ASSERT_EQ(app->state.open_operation_count(), 2u);

  ASSERT_TRUE(app->cancel_latest_pending_file_work());
  // One running job and two waiting copies make 3.
  EXPECT_EQ(app->status.status_message, "3 queued items cancelled.");
  ASSERT_TRUE(run_until_idle(*app));
  // Checked again after the job has ended, as its own result must not replace the count.
  EXPECT_EQ(app->status.status_message, "3 queued items cancelled.");
  EXPECT_FALSE(fs::exists(f.dst / "a.txt"));
  EXPECT_FALSE(fs::exists(f.dst / "b.txt"));
  EXPECT_FALSE(fs::exists(f.dst / "Archive.zip"));
  // The stopped paste is not announced with the next operation.
  EXPECT_FALSE(app->file_operations.file_operation_batch);
}

TEST(ItemJobs, AnArchiveThatFailsReportsAndRecordsNothing) {
  Folders f;
  const fs::path fake = f.temp.file("dst/broken.zip", "this is not a zip archive");
  auto app = window_on(f.dst, f.trash);
  app->state.select_paths({fake});
  // The start succeeds even for a bad archive. The failure only shows once the job has run.
  ASSERT_TRUE(app->extract_selected_archive());
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_TRUE(app->status.error_message);
  EXPECT_FALSE(fs::exists(f.dst / "broken"));
  EXPECT_TRUE(app->undo.undo_history.undo_stack.empty());
}

}  // namespace
}  // namespace quillmere::native
