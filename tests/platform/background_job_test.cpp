/*
 * Runs real background threads and checks what comes back through the channel that links a job to
 * its receiver. A job owns a sender, and the receiver polls for values and for the channel's
 * status; when the last sender goes, that status turns to Disconnected. The tests cover a job that
 * finishes, one whose receiver goes first, and a thread that cannot start, which ends the program
 * after a last chance to save.
 */
#include "platform/background_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace quillmere::platform {
namespace {

TEST(BackgroundJob, ResultsArriveInOrderAndTheChannelReportsDisconnection) {
  auto [sender, receiver] = make_channel<int>();
  EXPECT_EQ(receiver.status(), ReceiveStatus::Empty);
  // The sender moves into the job, so it is destroyed with it. A copy kept in the test would hold
  // the channel open and Disconnected would not come.
  spawn_background_job([sender = std::move(sender)] {
    for (int i = 0; i < 1000; ++i) sender.send(i);
  });
  std::vector<int> received;
  // The deadline turns a lost disconnection into a failed test instead of an endless loop. The
  // drain after the loop collects whatever is still queued when it ends.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (receiver.status() != ReceiveStatus::Disconnected && std::chrono::steady_clock::now() < deadline) {
    while (std::optional<int> value = receiver.try_receive()) received.push_back(*value);
    std::this_thread::yield();
  }
  while (std::optional<int> value = receiver.try_receive()) received.push_back(*value);
  ASSERT_EQ(received.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(received[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(receiver.status(), ReceiveStatus::Disconnected);
}

TEST(BackgroundJob, AFailedThreadStartSavesWhatMustNotBeLostBeforeTheProgramEnds) {
  const std::string marker = ::testing::TempDir() + "quillmere-saved-before-exit";
  // The death test's statement runs in a child process, so a file is how the parent sees that the
  // callback ran. One left from an earlier run would pass wrongly.
  std::remove(marker.c_str());
  EXPECT_DEATH(
      {
        set_before_fatal_exit([&] { std::fclose(std::fopen(marker.c_str(), "w")); });
        fail_to_spawn_thread();
      },
      "failed to spawn thread");
  std::FILE* saved = std::fopen(marker.c_str(), "r");
  EXPECT_NE(saved, nullptr);
  if (saved != nullptr) std::fclose(saved);
  std::remove(marker.c_str());
}

TEST(BackgroundJob, AJobThatOutlivesItsReceiverOnlyDropsItsResults) {
  SharedCancelFlag cancel = make_cancel_flag();
  auto done = make_channel<bool>();
  {
    auto [sender, receiver] = make_channel<std::string>();
    // The job waits for the cancel flag, which is set only after the inner scope has destroyed the
    // receiver. So the send surely comes too late, and its false result travels back over the
    // second channel.
    spawn_background_job([sender, cancel, done_sender = std::move(done.first)] {
      while (!cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      done_sender.send(sender.send("late result"));
    });
  }  // the window's receiver is gone
  cancel->store(true);
  std::optional<bool> delivered;
  for (int i = 0; i < 10000 && !delivered; ++i) {
    delivered = done.second.try_receive();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(delivered);
  EXPECT_FALSE(*delivered);
}

TEST(BackgroundJobDeathTest, AThreadThatCannotStartEndsTheProgram) {
  EXPECT_DEATH(fail_to_spawn_thread(), "failed to spawn thread");
}

}  // namespace
}  // namespace quillmere::platform
