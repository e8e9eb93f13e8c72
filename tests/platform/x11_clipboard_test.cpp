/*
 * Runs the X11 clipboard on a private X server against other owners and readers: xclip, a second
 * clipboard and an owner that breaks the protocol. The fixture opens a fresh server and one
 * clipboard per test. Tests then write and let xclip read the result, or give the selection to
 * another owner and read it back. The count of owner changes is what keeps the two sides in step:
 * a helper notes it, lets another program take the clipboard, and waits for it to rise before
 * going on.
 */
#include "platform/x11_clipboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "core/support/hostile_x_owner.h"
#include "core/support/private_x_display.h"
#include "platform/process_runner.h"

namespace quillmere::platform {
namespace {

using namespace std::chrono_literals;
using testing::BackgroundProgram;
using testing::HostileOwner;
using testing::Misbehaviour;
using testing::PrivateXDisplay;

// Two names that need percent-encoding: a space as %20, and the three UTF-8 bytes of 한 as
// %ED%95%9C. Each URI ends with CRLF, the last one too, so a byte-for-byte comparison also catches
// a lost line end.
const std::string two_uris = "file:///tmp/a%20b.txt\r\nfile:///tmp/%ED%95%9C.txt\r\n";

class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, so clipboard_ is not used while it is still
    // null.
    if (!display_.ready() || !testing::program_on_path("xclip")) GTEST_SKIP() << "needs Xvfb and xclip";
    auto opened = X11Clipboard::open(display_.name());
    ASSERT_TRUE(opened.has_value()) << opened.error();
    clipboard_ = std::move(*opened);
  }

  // xclip's reading of the clipboard as `target`; none when it fails.
  std::optional<std::string> xclip_output(const std::string& target) {
    ProcessRequest request{.arguments = {"xclip", "-o", "-selection", "clipboard", "-t", target}};
    request.environment = {{"DISPLAY", display_.name()}};
    request.time_limit = 10s;
    request.discard_error = true;
    auto outcome = run_process(request);
    // A run that could not be made and one that ended badly both give nullopt; the tests read it
    // as a refused target.
    if (!outcome || !outcome->succeeded()) return std::nullopt;
    return outcome->standard_output;
  }

  // Waits until the server has reported `count` changes of the owner.
  bool wait_for_changes(std::uint64_t count) {
    // Polls for about 5 seconds (500 times 10 ms). The count is read once more afterwards, so a
    // change during the last sleep still counts.
    for (int i = 0; i < 500 && clipboard_->change_count() < count; ++i) std::this_thread::sleep_for(10ms);
    return clipboard_->change_count() >= count;
  }

  // xclip owning the clipboard as `target` with `data`.
  std::unique_ptr<BackgroundProgram> xclip_owner(const std::string& target, const std::string& data) {
    // Taken before xclip starts; read later, the count might already include the change and the
    // wait below would run out.
    const std::uint64_t before = clipboard_->change_count();
    // With -quiet xclip stays in the foreground, so the process held here is the one that owns the
    // selection, and stopping it ends the ownership.
    auto owner = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{"xclip", "-i", "-quiet", "-selection", "clipboard", "-t", target}, display_.name(),
        data);
    EXPECT_TRUE(owner->started());
    EXPECT_TRUE(wait_for_changes(before + 1));
    return owner;
  }

  // Declared before the clipboard, so it is destroyed after it: the server outlives the
  // connection.
  PrivateXDisplay display_;
  std::unique_ptr<X11Clipboard> clipboard_;
};

TEST_F(X11ClipboardTest, AWriteIsServedToOtherProgramsInEveryTarget) {
  const std::string gnome = "copy\nfile:///tmp/a%20b.txt\nfile:///tmp/%ED%95%9C.txt";
  const std::string paths = "/tmp/a b.txt\n/tmp/한.txt";
  ASSERT_TRUE(clipboard_->write(
      {{"text/uri-list", two_uris}, {"x-special/gnome-copied-files", gnome}, {"UTF8_STRING", paths}}));
  // The write returned after the server's report of it.
  EXPECT_EQ(clipboard_->change_count(), 1u);
  EXPECT_TRUE(clipboard_->owns_clipboard());

  EXPECT_EQ(xclip_output("text/uri-list"), two_uris);
  EXPECT_EQ(xclip_output("x-special/gnome-copied-files"), gnome);
  EXPECT_EQ(xclip_output("UTF8_STRING"), paths);
  const auto targets = xclip_output("TARGETS");
  ASSERT_TRUE(targets.has_value());
  // TARGETS and TIMESTAMP were not in the write; the clipboard adds them itself.
  for (const char* name : {"TARGETS", "TIMESTAMP", "text/uri-list", "x-special/gnome-copied-files", "UTF8_STRING"}) {
    EXPECT_NE(targets->find(name), std::string::npos) << name;
  }
  EXPECT_EQ(xclip_output("image/png"), std::nullopt);  // not offered

  // While we own it, reading gives our own data without asking anyone.
  auto ours = clipboard_->read_and_wait({"image/png", "x-special/gnome-copied-files"});
  // The outer value says that the read worked, the inner one that a wanted target was there.
  ASSERT_TRUE(ours.has_value());
  ASSERT_TRUE(ours->has_value());
  // image/png was asked for first but is not offered, so the second choice answers.
  EXPECT_EQ((*ours)->target, "x-special/gnome-copied-files");
  EXPECT_EQ((*ours)->bytes, gnome);

  // A second write replaces the first and counts once more.
  ASSERT_TRUE(clipboard_->write({{"text/uri-list", "file:///x\r\n"}}));
  EXPECT_EQ(clipboard_->change_count(), 2u);
  EXPECT_EQ(xclip_output("text/uri-list"), "file:///x\r\n");
  // Nothing of the first write's targets is left over after the second.
  EXPECT_EQ(xclip_output("UTF8_STRING"), std::nullopt);
}

TEST_F(X11ClipboardTest, ReadsWhatAnotherProgramOwnsAndSeesItTakeOver) {
  ASSERT_TRUE(clipboard_->write({{"text/uri-list", "file:///ours\r\n"}}));
  auto owner = xclip_owner("text/uri-list", two_uris);
  // One change for our own write, one for xclip's.
  EXPECT_EQ(clipboard_->change_count(), 2u);
  // Ownership is polled apart from the count, so the test does not need both to change at the same
  // moment.
  for (int i = 0; i < 100 && clipboard_->owns_clipboard(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(clipboard_->owns_clipboard());

  auto read = clipboard_->read_and_wait({"text/uri-list", "x-special/gnome-copied-files"});
  ASSERT_TRUE(read.has_value()) << read.error();
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ((*read)->target, "text/uri-list");
  EXPECT_EQ((*read)->bytes, two_uris);

  // An owner without the first target gives the next one; without any,
  // nothing. (xclip answers every target with its data, so the owner here
  // is a second clipboard on its own connection.)
  auto other = X11Clipboard::open(display_.name());
  ASSERT_TRUE(other.has_value());
  // This write takes the selection from xclip, which from here on owns nothing.
  ASSERT_TRUE((*other)->write({{"x-special/gnome-copied-files", "copy\nfile:///tmp/x"}}));
  read = clipboard_->read_and_wait({"text/uri-list", "x-special/gnome-copied-files"});
  ASSERT_TRUE(read.has_value()) << read.error();
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ((*read)->target, "x-special/gnome-copied-files");
  EXPECT_EQ((*read)->bytes, "copy\nfile:///tmp/x");
  // Finding no wanted target is a successful read with an empty result, not an error.
  read = clipboard_->read_and_wait({"text/uri-list"});
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->has_value());

  // Nobody owns it once its owner is gone.
  const std::uint64_t before = clipboard_->change_count();
  // Destroys the second clipboard, the present owner; the change waited for below is its loss.
  // Stopping xclip is just tidying up, as it lost the selection earlier.
  other->reset();
  owner->stop();
  EXPECT_TRUE(wait_for_changes(before + 1));
  read = clipboard_->read_and_wait({"text/uri-list"});
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->has_value());
}

TEST_F(X11ClipboardTest, LargeContentsTravelIncrementallyBothWays) {
  std::string large;
  // Adds whole lines until 9 MiB (9437184 bytes) is reached, so the list does not end in the
  // middle of a URI.
  for (int i = 0; large.size() < (std::size_t{9} << 20); ++i) {
    large += "file:///tmp/bench/file-" + std::to_string(i) + ".txt\r\n";
  }
  ASSERT_TRUE(clipboard_->write({{"text/uri-list", large}}));
  EXPECT_EQ(xclip_output("text/uri-list"), large);

  auto owner = xclip_owner("text/uri-list", large);
  auto read = clipboard_->read_and_wait({"text/uri-list"});
  ASSERT_TRUE(read.has_value()) << read.error();
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ((*read)->bytes.size(), large.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print two 9 MiB strings; the sizes
  // above tell a cut-off read from a garbled one.
  EXPECT_TRUE((*read)->bytes == large);

  // Past the size limit the read fails and keeps nothing.
  read = clipboard_->read_and_wait({"text/uri-list"}, {.time = 2000ms, .bytes = std::size_t{1} << 20});
  // The limit is 1 MiB against 9 MiB owned. EFBIG, not ETIMEDOUT, shows that the size ended the
  // read.
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), EFBIG);
}

TEST_F(X11ClipboardTest, AMadeTargetIsMadeOnceAndOnlyWhenAsked) {
  // Atomic because the makers run on another thread: this one is blocked in xclip_output while the
  // clipboard answers.
  std::atomic<int> made{0};
  std::atomic<int> refused{0};
  ASSERT_TRUE(clipboard_->write({{"text/uri-list", "file:///a.png\r\n"},
                                 {.name = "image/png",
                                  .data = {},
                                  .make = [&]() -> std::optional<std::string> {
                                    ++made;
                                    return std::string("\x89PNG\r\n\x1a\n", 8);
                                  }},
                                 {.name = "image/bmp", .data = {}, .make = [&]() -> std::optional<std::string> {
                                    ++refused;
                                    return std::nullopt;
                                  }}}));
  EXPECT_EQ(made, 0);
  EXPECT_EQ(xclip_output("image/png"), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(xclip_output("image/png"), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(xclip_output("image/bmp"), std::nullopt);
  EXPECT_EQ(xclip_output("image/bmp"), std::nullopt);
  // A refusal is remembered like a result: the second request fails without calling the maker
  // again, and the target is gone from TARGETS as well.
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(xclip_output("TARGETS")->find("image/bmp"), std::string::npos);
}

TEST_F(X11ClipboardTest, AnOwnerThatMisbehavesEndsTheReadWithItsError) {
  struct Case {
    Misbehaviour misbehaviour;
    int error;
  };
  for (const Case& c : {Case{Misbehaviour::NeverAnswers, ETIMEDOUT}, Case{Misbehaviour::StallsAfterIncr, ETIMEDOUT},
                        Case{Misbehaviour::SendsWords, EBADMSG}}) {
    const std::uint64_t before = clipboard_->change_count();
    {
      HostileOwner owner(display_.name(), c.misbehaviour);
      const auto start = std::chrono::steady_clock::now();
      // The 64 MiB limit is far out of reach, so it is the time or the bad answer that ends the
      // read.
      auto read = clipboard_->read_and_wait({"text/uri-list"}, {.time = 300ms, .bytes = std::size_t{64} << 20});
      const auto took = std::chrono::steady_clock::now() - start;
      ASSERT_FALSE(read.has_value()) << static_cast<int>(c.misbehaviour);
      EXPECT_EQ(read.error(), c.error);
      EXPECT_LT(took, 2s);
      // Shows that the owner really was asked, so the error is not from a read that found no
      // owner.
      EXPECT_GE(owner.requests(), 1);
    }
    // It took the clipboard, then left it with no owner.
    EXPECT_TRUE(wait_for_changes(before + 2));
  }
  // A well-behaved owner afterwards is read normally: no answer of the
  // hostile ones is taken for its own.
  auto good = xclip_owner("text/uri-list", two_uris);
  // Late answers to the three failed reads would show up here as wrong bytes or an error.
  auto read = clipboard_->read_and_wait({"text/uri-list"});
  ASSERT_TRUE(read.has_value()) << read.error();
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ((*read)->bytes, two_uris);
}

TEST_F(X11ClipboardTest, ClosingCancelsAReadThatWaits) {
  HostileOwner owner(display_.name(), Misbehaviour::NeverAnswers);
  // set_value throws when called twice, so the callback has to come exactly once.
  std::promise<ClipboardReadResult> outcome;
  // With 60 seconds allowed, a result within the test's one-second wait cannot come from the
  // timeout.
  clipboard_->read({"text/uri-list"}, {.time = 60s, .bytes = 1024},
                   [&](ClipboardReadResult result) { outcome.set_value(std::move(result)); });
  // Gives the read time to get under way, so that closing meets a waiting request.
  std::this_thread::sleep_for(50ms);
  clipboard_.reset();
  auto future = outcome.get_future();
  ASSERT_EQ(future.wait_for(1s), std::future_status::ready);
  auto result = future.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), ECANCELED);
}

// Needs no fixture, and so runs without Xvfb or xclip too.
TEST(X11ClipboardOpen, NoDisplayIsAnError) {
  auto opened = X11Clipboard::open(":9999");
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), ENXIO);
}

}  // namespace
}  // namespace quillmere::platform
