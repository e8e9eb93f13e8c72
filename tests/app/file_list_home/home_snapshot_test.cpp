/*
 * Checks the snapshot behind the home page, from its inputs to the texts shown. A build turns the
 * home folder, the pins and the privacy options into a pinned and a recent section, each with its
 * own entries or error text; the query is applied later, when a section is read from the snapshot.
 * The last tests run the home and gallery builds as background jobs that answer through a channel.
 */
#include "native/file_list_home/home_snapshot.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/file_list/file_list_test_entries.h"
#include "app/file_list/walk_fixture.h"
#include "native/file_list_gallery/gallery_snapshot.h"
#include "native/localization/language.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quillmere::testing::TempFolder;
using Names = std::vector<std::string>;

// Polls the receiver as the frame loop does, for at most 5 seconds.
template <class T>
std::optional<T> receive_within(platform::Receiver<T>& receiver) {
  // Trying before sleeping returns a waiting value at once. A closed channel is not told apart
  // from an empty one, so it too ends in nullopt after the full wait of 500 times 10 ms.
  for (int i = 0; i < 500; ++i) {
    if (auto value = receiver.try_receive()) return value;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

// The temporary folder must be declared first: home and pin are created inside it by their
// initializers, and members are built in order of declaration.
struct HomeFixture {
  TempFolder temp;
  fs::path home = temp.folder("home");
  fs::path pin = temp.folder("work/project");
  HomeFixture() {
    temp.folder("home/Documents");
    temp.folder("home/Desktop");
    testing::dated_file(temp, "home/notes/todo.txt", 2000);
    testing::dated_file(temp, "home/report.doc", 1000);
  }
  NativeHomeSnapshotInputs inputs(bool frequent, bool recent) const {
    // The second pin never exists on disk, so every snapshot built from these inputs also shows
    // that a missing pin is dropped without an error.
    NativeHomeSnapshotInputs in{home, {pin, temp / "gone"}, {}};
    in.privacy.frequent_folders = frequent;
    in.privacy.recent_files = recent;
    return in;
  }
};

TEST(NativeHomeSnapshot, PrivacyOptionsShapeTheSections) {
  HomeFixture f;
  const struct {
    bool frequent, recent;
    Names pinned, recent_names;
  } cases[] = {{true, true, {"Desktop", "Documents", "project"}, {"todo.txt", "report.doc"}},
               {false, true, {"project"}, {"todo.txt", "report.doc"}},
               {true, false, {"Desktop", "Documents", "project"}, {}},
               {false, false, {"project"}, {}}};
  // Turning off frequent folders removes Desktop and Documents but keeps the user's pin. A section
  // switched off is empty, not failed, so both error fields stay unset.
  for (const auto& c : cases) {
    const NativeHomeEntriesSnapshot snapshot = native_build_home_entries_snapshot(f.inputs(c.frequent, c.recent));
    EXPECT_EQ(testing::names_of(snapshot.pinned_entries), c.pinned);
    EXPECT_EQ(testing::names_of(snapshot.recent_entries), c.recent_names);
    EXPECT_FALSE(snapshot.pinned_error || snapshot.recent_error);
    Names both = c.pinned;
    both.insert(both.end(), c.recent_names.begin(), c.recent_names.end());
    EXPECT_EQ(testing::names_of(native_home_displayed_entries_of(snapshot, "").value()), both);
  }

  // The query reduces each section; pinned entries come first.
  const NativeHomeEntriesSnapshot snapshot = native_build_home_entries_snapshot(f.inputs(true, true));
  EXPECT_EQ(testing::names_of(native_home_displayed_entries_of(snapshot, " DOC ").value()),
            (Names{"Documents", "report.doc"}));

  // A removed pin is gone from the next snapshot.
  fs::remove(f.pin);
  // The inputs still list the removed path. The folder is looked up on disk at each build, so the
  // pin drops out just as "gone" does.
  EXPECT_EQ(testing::names_of(native_build_home_entries_snapshot(f.inputs(true, true)).pinned_entries),
            (Names{"Desktop", "Documents"}));
}

TEST(NativeHomeSnapshot, ASectionThatFailedKeepsItsErrorText) {
  HomeFixture f;
  NativeHomeSnapshotInputs inputs = f.inputs(true, true);
  // Only the home folder is missing; the pin still exists, which the second half of this test
  // relies on.
  inputs.home_folder = f.temp / "missing-home";
  const NativeHomeEntriesSnapshot snapshot = native_build_home_entries_snapshot(inputs);
  ASSERT_TRUE(snapshot.pinned_error && snapshot.recent_error);
  EXPECT_TRUE(snapshot.pinned_entries.empty());
  const IoError missing = IoError::from_errno(ENOENT);
  EXPECT_EQ(*snapshot.recent_error, missing.display_text());
  // The snapshot keeps the error as text only, so reading the section back gives kind Other with
  // the same words, no longer NotFound.
  EXPECT_EQ(native_home_recent_entries_of(snapshot, "").error(),
            IoError::make(ErrorKind::Other, missing.display_text()));
  EXPECT_EQ(native_home_displayed_entries_of(snapshot, "").error().kind(), ErrorKind::Other);
  EXPECT_FALSE(native_home_empty_selection_summary(snapshot, "").has_value());

  // Without frequent folders the pins alone stand; the recent error stays its own.
  inputs.privacy.frequent_folders = false;
  // With standard folders off, the pinned section does not need the home folder, so its absence
  // fails the recent section alone.
  const NativeHomeEntriesSnapshot pins_only = native_build_home_entries_snapshot(inputs);
  EXPECT_FALSE(pins_only.pinned_error);
  EXPECT_EQ(testing::names_of(native_home_pinned_entries_of(pins_only, "").value()), (Names{"project"}));
  EXPECT_FALSE(native_home_recent_entries_of(pins_only, "").has_value());
}

TEST(NativeHomeSnapshot, StatusTexts) {
  if (native_system_language() != NativeLanguage::English) GTEST_SKIP() << "texts follow the process language";
  HomeFixture f;
  const struct {
    bool frequent, recent;
    const char* query;
    const char* text;
  } cases[] = {{true, true, "", "3 pinned folders and 2 recent items in Home."},
               {false, false, "", "1 pinned folder in Home."},
               {true, true, "   ", "3 pinned folders and 2 recent items in Home."},
               {true, true, "doc", "2 search results."},
               {true, true, "todo", "1 search result."},
               {true, true, "zzz", "0 search results."}};
  // A query of blanks counts as none and gives the text for the sections. A real query counts
  // matches over both sections: "doc" finds Documents and report.doc, hence 2.
  for (const auto& c : cases) {
    const auto snapshot = native_build_home_entries_snapshot(f.inputs(c.frequent, c.recent));
    EXPECT_EQ(native_home_empty_selection_summary(snapshot, c.query).value(), c.text) << c.query;
  }
  NativeHomeEntriesSnapshot none;
  EXPECT_EQ(native_home_empty_selection_summary(none, "").value(), "0 recent items in Home.");
}

TEST(NativeHomeSnapshot, BuiltOnABackgroundJob) {
  HomeFixture f;
  auto [sender, receiver] = platform::make_channel<NativeHomeSnapshotJobResult>();
  // Atomic because the job's callback raises it while this thread reads it.
  std::atomic<int> wakes = 0;
  native_start_home_snapshot_job(f.inputs(true, true), sender, platform::make_cancel_flag(), [&] { ++wakes; });
  auto result = receive_within(receiver);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->inputs, f.inputs(true, true));
  EXPECT_EQ(testing::names_of(result->snapshot.recent_entries), (Names{"todo.txt", "report.doc"}));
  // The result can be received before the callback has run, so the count gets up to a second to
  // reach 1.
  for (int i = 0; i < 100 && wakes == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(wakes.load(), 1);

  // A cancelled job sends nothing.
  auto [quiet_sender, quiet] = platform::make_channel<NativeHomeSnapshotJobResult>();
  platform::SharedCancelFlag cancel = platform::make_cancel_flag();
  // Set before the start, so the outcome does not depend on how fast the job runs.
  cancel->store(true);
  // The sender is moved, not copied: a copy left in this test would keep the channel open, and the
  // status could never become Disconnected.
  native_start_home_snapshot_job(f.inputs(true, true), std::move(quiet_sender), cancel);
  for (int i = 0; i < 500 && quiet.status() == platform::ReceiveStatus::Empty; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(quiet.status(), platform::ReceiveStatus::Disconnected);
}

TEST(NativeGallerySnapshot, BuiltOnABackgroundJobWithItsRootsError) {
  TempFolder temp;
  testing::dated_file(temp, "pictures/a.png", 10);
  EXPECT_EQ(testing::names_of(native_build_gallery_entries_snapshot(temp / "pictures").value()), (Names{"a.png"}));

  auto [sender, receiver] = platform::make_channel<NativeGallerySnapshotJobResult>();
  native_start_gallery_snapshot_job(temp / "pictures", sender, platform::make_cancel_flag());
  native_start_gallery_snapshot_job(temp / "gone", sender, platform::make_cancel_flag());
  std::vector<NativeGallerySnapshotJobResult> results;
  // Both jobs share one channel and may finish in either order, so the results are collected first
  // and then told apart by their root. If one never arrives, the assertion ends the test instead
  // of looping on.
  while (results.size() < 2) {
    auto result = receive_within(receiver);
    ASSERT_TRUE(result.has_value());
    results.push_back(std::move(*result));
  }
  for (const auto& result : results) {
    if (result.gallery_root == temp / "pictures") {
      EXPECT_EQ(testing::names_of(result.entries.value()), (Names{"a.png"}));
    } else {
      EXPECT_EQ(result.entries.error().kind(), ErrorKind::NotFound);
    }
  }
}

}  // namespace
}  // namespace quillmere::native
