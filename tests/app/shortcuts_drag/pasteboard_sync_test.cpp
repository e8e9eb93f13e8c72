/*
 * Checks how a window's own clipboard and the system pasteboard are kept in step by comparing
 * change counts. Copying writes to both and remembers the count; pasting reads the pasteboard only
 * when its count shows something new, and the reading then replaces the window's clipboard. A Cut
 * that has been fully moved marks its count as ignored, so the stale file list is not pasted
 * again. The later tests cover failed readings, readings that finish on another thread, and which
 * URLs may be written.
 */
#include "native/shortcuts_drag/pasteboard_sync.h"

#include <gtest/gtest.h>

#include "app/shortcuts_drag/fake_pasteboard.h"
#include "core/support/temp_folder.h"
#include "native/app_state/native_quillmere_state.h"
#include "paths/file_url.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// The window's side of the clipboard: its folder state (with the window's
// own clipboard) and the pasteboard state, as the commands use them.
class Window {
 public:
  Window() : state(NativeQuillmereState::from_entries("/", {})) {
    // The sync state takes ownership, so the raw pointer is fetched before the move. It stays
    // valid as long as sync keeps this pasteboard.
    auto owned = std::make_unique<testing::FakePasteboard>();
    pasteboard = owned.get();
    sync = NativePasteboardState(std::move(owned));
  }

  // Copy (Copy) and Cut (Move) of the paths.
  void copy(const std::vector<fs::path>& paths, DropEffect effect) {
    state.clipboard = ClipboardPayload{.urls = ClipboardPayload::finder_paths(paths), .effect = effect};
    ASSERT_TRUE(write_finder_clipboard_file_urls(sync.pasteboard.get(), state.clipboard->urls));
    // Remembering the count of its own write is what keeps the next Paste from reading these files
    // back, which would turn a Cut into a copy.
    sync.last_seen_change_count = sync.pasteboard->change_count();
  }

  // What a Paste would paste now, after the clipboards are in step.
  Result<std::optional<ClipboardPayload>> paste() {
    // A reading is needed when the pasteboard has moved on from the last seen count, unless its
    // present count is the ignored one.
    if (native_pasteboard_needs_read(state.clipboard.has_value(), sync.last_seen_change_count,
                                     sync.ignored_change_count, sync.pasteboard->change_count())) {
      sync.start_read({});
      // Taking the result straight away works because the fake answers before start_read returns;
      // a slower pasteboard would end in the error below.
      std::optional<NativePasteboardRead> read = sync.take_read();
      if (!read) return fail(ErrorKind::Other, "no reading arrived");
      // Updates the window's clipboard and the last seen count together on success, and neither on
      // failure.
      if (Status adopted = native_adopt_pasteboard_read(state.clipboard, sync.last_seen_change_count, std::move(*read));
          !adopted) {
        return std::unexpected(adopted.error());
      }
    }
    // Returns a copy and leaves the clipboard filled, so pasting by itself does not use up a Cut.
    return state.clipboard;
  }

  // The moves of a pasted Cut complete: they use up the window's clipboard,
  // and the runtime then ignores the pasteboard's count.
  void moves_complete(const std::vector<fs::path>& sources, const fs::path& destination) {
    // Has to be noted before the loop, since consuming the last source empties the clipboard and
    // its effect is gone.
    const bool cut_before = state.clipboard && state.clipboard->effect == DropEffect::Move;
    for (const fs::path& source : sources) {
      state.consume_completed_cut_source({source, destination / source.filename(), FileOperationKind::Move});
    }
    // Applies when this call used up the whole Cut. If some sources remain, the clipboard is still
    // set and the count is not ignored.
    if (cut_before && !state.clipboard) sync.ignored_change_count = sync.last_seen_change_count;
  }

  NativeQuillmereState state;
  NativePasteboardState sync;
  testing::FakePasteboard* pasteboard = nullptr;
};

ClipboardPayload payload_of(const std::vector<fs::path>& paths, DropEffect effect) {
  return ClipboardPayload{.urls = ClipboardPayload::finder_paths(paths), .effect = effect};
}

TEST(PasteboardSync, PastingTwiceUsesTheWindowsOwnClipboardBothTimes) {
  for (DropEffect effect : {DropEffect::Copy, DropEffect::Move}) {
    Window window;
    const std::vector<fs::path> files{"/tmp/a.txt", "/tmp/b.txt"};
    window.copy(files, effect);
    EXPECT_EQ(window.pasteboard->files, files);
    for (int paste = 0; paste < 2; ++paste) {
      auto pasted = window.paste();
      ASSERT_TRUE(pasted.has_value());
      EXPECT_EQ(*pasted, payload_of(files, effect));  // a Cut keeps its Move
    }
    // Zero reads shows that both pastes came from the window's clipboard. The pasteboard's file
    // list carries no Move, so a reading would have lost it.
    EXPECT_EQ(window.pasteboard->reads, 0);
  }
}

TEST(PasteboardSync, ACopyInAnotherProgramReplacesTheWindowsClipboard) {
  Window window;
  window.copy({"/tmp/a.txt"}, DropEffect::Move);

  // Text copied elsewhere: nothing is left to paste.
  window.pasteboard->other_program_copies_text();
  auto pasted = window.paste();
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(*pasted, std::nullopt);
  EXPECT_EQ(window.state.clipboard, std::nullopt);

  // Files copied elsewhere are pasted as a copy, read only once.
  window.pasteboard->other_program_copies_files({"/elsewhere/x", "/elsewhere/y"});
  for (int paste = 0; paste < 2; ++paste) {
    pasted = window.paste();
    ASSERT_TRUE(pasted.has_value());
    EXPECT_EQ(*pasted, payload_of({"/elsewhere/x", "/elsewhere/y"}, DropEffect::Copy));
  }
  // One reading for the text and one for the files; the second paste of the same files adds none.
  EXPECT_EQ(window.pasteboard->reads, 2);

  // The window's own copy afterwards is in charge again.
  window.copy({"/tmp/c.txt"}, DropEffect::Copy);
  pasted = window.paste();
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(*pasted, payload_of({"/tmp/c.txt"}, DropEffect::Copy));
  EXPECT_EQ(window.pasteboard->reads, 2);
}

TEST(PasteboardSync, ACutThatWasPastedIsNotPastedAgainFromThePasteboard) {
  testing::TempFolder temp;
  const fs::path moved_to = temp.folder("second");
  Window window;
  const std::vector<fs::path> files{"/tmp/one.txt", "/tmp/two.txt"};
  window.copy(files, DropEffect::Move);
  auto pasted = window.paste();
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(*pasted, payload_of(files, DropEffect::Move));
  window.moves_complete(files, moved_to);
  ASSERT_EQ(window.state.clipboard, std::nullopt);

  // The pasteboard still lists the two old files, but a Paste in a third
  // folder pastes nothing.
  EXPECT_EQ(window.pasteboard->files, files);
  pasted = window.paste();
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(*pasted, std::nullopt);
  // The old list was not even read, so the empty result comes from the ignored count and not from
  // a check of the files.
  EXPECT_EQ(window.pasteboard->reads, 0);

  // Until another program puts something there.
  window.pasteboard->other_program_copies_files({"/elsewhere/z"});
  pasted = window.paste();
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(*pasted, payload_of({"/elsewhere/z"}, DropEffect::Copy));
}

TEST(PasteboardSync, AFailedReadingChangesNothing) {
  Window window;
  window.copy({"/tmp/a.txt"}, DropEffect::Copy);
  // The count must stay behind after a failure. If it advanced, the next Paste would take the
  // window's old clipboard as current and miss the files copied elsewhere.
  const auto last_seen = window.sync.last_seen_change_count;
  window.pasteboard->other_program_copies_files({"/elsewhere/x"});
  window.pasteboard->read_error = IoError::make(ErrorKind::Other, "the clipboard owner did not answer");
  auto pasted = window.paste();
  ASSERT_FALSE(pasted.has_value());
  EXPECT_EQ(pasted.error().message(), "the clipboard owner did not answer");
  EXPECT_EQ(window.state.clipboard, payload_of({"/tmp/a.txt"}, DropEffect::Copy));
  EXPECT_EQ(window.sync.last_seen_change_count, last_seen);

  // The next Paste tries again.
  window.pasteboard->read_error.reset();
  pasted = window.paste();
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(*pasted, payload_of({"/elsewhere/x"}, DropEffect::Copy));
}

TEST(PasteboardSync, AReadingStartsOnlyOnceAndArrivesThroughTheChannel) {
  // A pasteboard whose reading completes later, on another thread.
  class SlowPasteboard final : public NativeSystemPasteboard {
   public:
    std::uint64_t change_count() const override { return 7; }
    Status write_files(const std::vector<fs::path>&) override { return {}; }
    void read_files(std::function<void(NativePasteboardReadResult)> done) override {
      ++reads;
      // Keeps the callback instead of calling it, so the test decides when the reading completes
      // and on which thread.
      pending = std::move(done);
    }
    int reads = 0;
    std::function<void(NativePasteboardReadResult)> pending;
  };
  auto owned = std::make_unique<SlowPasteboard>();
  SlowPasteboard* slow = owned.get();
  NativePasteboardState sync(std::move(owned));
  int woken = 0;
  sync.start_read([&] { ++woken; });
  // Dropped while the first reading is pending, along with its wake callback, which is why woken
  // ends at 1 and not 2.
  sync.start_read([&] { ++woken; });
  EXPECT_EQ(slow->reads, 1);
  // Taking a result does not wait: it is empty until the reading has arrived.
  EXPECT_EQ(sync.take_read(), std::nullopt);

  // The join makes sure the callback has finished before woken and the result are looked at.
  std::thread([&] { slow->pending(native_pasteboard_payload_for_paths({"/x"})); }).join();
  EXPECT_EQ(woken, 1);
  std::optional<NativePasteboardRead> read = sync.take_read();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->change_count, 7u);
  ASSERT_TRUE(read->payload.has_value());
  EXPECT_EQ(*read->payload, payload_of({"/x"}, DropEffect::Copy));
  // Once the result has been taken, a new reading may start.
  sync.start_read({});
  EXPECT_EQ(slow->reads, 2);
}

TEST(PasteboardSync, WritingFileUrlsTakesOnlyLocalFiles) {
  testing::FakePasteboard pasteboard;
  // An empty list counts as success, unlike a list in which no URL is usable, which is an error
  // below.
  ASSERT_TRUE(write_finder_clipboard_file_urls(&pasteboard, {}));
  EXPECT_EQ(pasteboard.count, 0u);  // nothing written

  // Unusable entries are dropped without an error as long as one local file remains. Here the web
  // address and the URL with a host go, and the escaped space is decoded back into the path.
  ASSERT_TRUE(write_finder_clipboard_file_urls(
      &pasteboard, {"http://example.com/a", file_url_from_path("/tmp/a b"), "file://host/x", "file:///tmp/c"}));
  EXPECT_EQ(pasteboard.files, (std::vector<fs::path>{"/tmp/a b", "/tmp/c"}));

  struct Case {
    NativeSystemPasteboard* pasteboard;
    std::vector<std::string> urls;
    const char* message;
  };
  testing::FakePasteboard refusing;
  refusing.refuse_writes = true;
  // The first case uses a pasteboard that accepts writes, so its failure can only come from the
  // URLs. A missing pasteboard gives the same message as one that refuses.
  for (const Case& c : {Case{&pasteboard, {"http://a/", "nonsense"}, "no valid file URLs to write to the pasteboard"},
                        Case{&refusing, {"file:///a"}, "failed to write file URLs to the pasteboard"},
                        Case{nullptr, {"file:///a"}, "failed to write file URLs to the pasteboard"}}) {
    Status written = write_finder_clipboard_file_urls(c.pasteboard, c.urls);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind(), ErrorKind::Other);
    EXPECT_EQ(written.error().message(), c.message);
  }
}

}  // namespace
}  // namespace quillmere::native
