// The frame loop with a window shell that records what it is asked, a clock
// moved by hand and channels whose senders the tests hold.

#include <gtest/gtest.h>
#include <imgui.h>

#include <future>
#include <set>
#include <thread>

#include "app/app/window_test_support.h"
#include "app/file_list/file_list_test_entries.h"
#include "core/support/temp_folder.h"
#include "native/commands/menu_command_queue.h"
#include "native/file_list/file_entry_order.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/localization/localization.h"
#include "native/theme/visuals.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using K = NativeCommandKind;
using Paths = std::vector<fs::path>;
using testing::RecordingFrame;

struct Loop {
  quillmere::testing::TempFolder temp;
  fs::path docs = temp.folder("docs");
  fs::path a = temp.file("a.txt");
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(temp.path());
  RecordingFrame frame;
  NativeInstant clock = std::chrono::steady_clock::now();

  Loop() {
    app->window.clock = [this] { return clock; };
    app->folder_watch.last_folder_poll = clock;
  }
  void run() { app->run_frame_logic(frame); }
  bool lists(const fs::path& path) const {
    return std::ranges::any_of(app->state.entries, [&](const FileEntry& e) { return e.path() == path; });
  }
};

FileEntry entry_for(const fs::path& path) {
  FileEntry entry;
  entry.set_path(path);
  entry.name = path.filename().string();
  return entry;
}

TEST(FrameLoop, TitleMenuCommandsAndTheWindowRequests) {
  Loop loop;
  loop.run();
  loop.run();
  EXPECT_EQ(loop.frame.titles, std::vector<std::string>{loop.temp.path().filename().string()});

  // Menu commands run in the order they were chosen, as any command.
  (void)native_drain_macos_system_menu_commands();
  ASSERT_TRUE(loop.app->navigate_to_with_history(loop.docs));
  native_enqueue_macos_system_menu_command(K::Up);
  native_enqueue_macos_system_menu_command(K::Back);
  native_enqueue_macos_system_menu_command(K::ToggleFullscreen);
  native_enqueue_macos_system_menu_command(K::CloseWindow);
  loop.run();
  EXPECT_EQ(loop.app->state.current_path, loop.docs);
  EXPECT_EQ(loop.frame.titles.back(), "docs");
  // The requests reach the shell right after the commands, once.
  loop.run();
  EXPECT_EQ(loop.frame.fullscreen_calls, std::vector<bool>{true});
  EXPECT_EQ(loop.frame.closes, 1);
  // A repaint within 5 seconds, always.
  EXPECT_EQ(loop.frame.earliest_delayed_repaint(), 5000ms);

  // "Display the full path in the title bar" gives the folder's whole path
  // from the next frame on, and only while it is on.
  loop.app->folder_options.folder_options_view.full_path_title = true;
  loop.run();
  EXPECT_EQ(loop.frame.titles.back(), loop.docs.string());
  loop.app->folder_options.folder_options_view.full_path_title = false;
  loop.run();
  EXPECT_EQ(loop.frame.titles.back(), "docs");
}

TEST(FrameLoop, ListingResultsForTheAwaitedFolderOnly) {
  Loop loop;
  NativeBackgroundListing& listing = loop.app->listing;
  const fs::path here = loop.temp.path();

  // A result for a folder left behind is dropped; the folder stays awaited.
  listing.awaited_listing_path = here;
  listing.listing_sender.send({loop.docs, std::vector<FileEntry>{entry_for(loop.docs / "x")}});
  loop.run();
  EXPECT_EQ(listing.awaited_listing_path, here);
  EXPECT_FALSE(loop.lists(loop.docs / "x"));

  // The awaited one replaces the entries; selected items that vanished are
  // no longer selected; the folder's remembered view mode applies.
  loop.app->state.select_paths({loop.a, loop.docs});
  loop.app->file_view.per_folder_view_modes_storage = "tiles\t" + here.string();
  listing.listing_sender.send({here, std::vector<FileEntry>{entry_for(loop.docs)}});
  loop.run();
  EXPECT_FALSE(listing.awaited_listing_path);
  EXPECT_EQ(loop.app->state.selected_paths, Paths{loop.docs});
  EXPECT_EQ(loop.app->file_view.view_mode, NativeFileViewMode::Tiles);
  EXPECT_EQ(loop.app->status.status_message, native_text("status.folder_details_loaded"));

  // A result that arrives after the folder was asked for again starts a new
  // listing instead of being shown.
  listing.awaited_listing_path = here;
  listing.reload_requested_path = here;
  listing.listing_sender.send({here, std::vector<FileEntry>{}});
  loop.run();
  EXPECT_FALSE(listing.reload_requested_path);
  // The new listing is awaited, unless its worker was quick enough to
  // answer within the same frame; the empty result is never shown.
  if (listing.awaited_listing_path) {
    EXPECT_EQ(listing.awaited_listing_path, here);
    EXPECT_EQ(loop.app->state.entries.size(), 1u);
  } else {
    EXPECT_TRUE(loop.lists(loop.a));
    EXPECT_TRUE(loop.lists(loop.docs));
  }
}

// Runs frames until the awaited listing is taken.
bool take_the_listing(Loop& loop) {
  for (int i = 0; i < 1000 && loop.app->listing.awaited_listing_path; ++i) {
    loop.run();
    if (loop.app->listing.awaited_listing_path) std::this_thread::sleep_for(5ms);
  }
  return !loop.app->listing.awaited_listing_path;
}

std::vector<std::string> shown_names(NativeQuillmereApp& app) {
  std::vector<std::string> names;
  if (Result<NativeDisplayedEntries::View> view = app.displayed_entries_view()) {
    for (const FileEntry& entry : view->entries) names.push_back(entry.name.str());
  }
  return names;
}

TEST(FrameLoop, TheListingsJobOrdersForEverySortSoTakingItOrAHeaderClickSortsNothing) {
  Loop loop;
  const fs::path here = loop.temp.path();
  for (int i = 0; i < 80; ++i) loop.temp.file("f" + std::to_string(i) + (i % 3 ? ".txt" : ".png"), std::string(i % 7, 'x'));
  loop.temp.folder("Zed");
  struct Case {
    NativeSortKey key;
    bool descending;
    // The sort the user picks while the job runs, when another.
    std::optional<std::pair<NativeSortKey, bool>> meanwhile;
  };
  const Case cases[] = {
      {NativeSortKey::Name, false, std::nullopt},        {NativeSortKey::Name, true, std::nullopt},
      {NativeSortKey::Size, false, std::nullopt},        {NativeSortKey::Size, true, std::nullopt},
      {NativeSortKey::Type, false, std::nullopt},        {NativeSortKey::DateModified, true, std::nullopt},
      {NativeSortKey::Size, false, std::pair(NativeSortKey::Name, true)},
      {NativeSortKey::Name, false, std::pair(NativeSortKey::Type, false)},
  };
  for (const Case& c : cases) {
    loop.app->file_view.sort_key = c.key;
    loop.app->file_view.sort_descending = c.descending;
    (void)shown_names(*loop.app);  // the view of the entries before
    loop.app->start_background_directory_entries_load(here);
    if (c.meanwhile) {
      loop.app->file_view.sort_key = c.meanwhile->first;
      loop.app->file_view.sort_descending = c.meanwhile->second;
    }
    const std::uint64_t sorts = native_view_sorts_on_this_thread();
    ASSERT_TRUE(take_the_listing(loop));
    const std::vector<std::string> names = shown_names(*loop.app);
    // The job ordered the entries for every sort, a sort changed meanwhile too.
    EXPECT_EQ(native_view_sorts_on_this_thread() - sorts, 0u) << static_cast<int>(c.key) << " " << c.descending;
    // Whichever way, the view is in the order of its sort.
    std::vector<FileEntry> expected = loop.app->state.entries.list();
    sort_file_entries_for_view(expected, loop.app->file_view.sort_descending, loop.app->file_view.sort_key);
    EXPECT_EQ(names, testing::names_of(expected)) << static_cast<int>(c.key) << " " << c.descending;
    ASSERT_EQ(names.size(), 83u);  // and the two folders first
    EXPECT_EQ((std::set<std::string>{names[0], names[1]}), (std::set<std::string>{"docs", "Zed"}));
    // The listing stays in listing order, whatever the view's.
    EXPECT_TRUE(std::ranges::is_sorted(loop.app->state.entries, native_listing_order_less));
    // The rescan's digest of what is shown came with the listing.
    ASSERT_TRUE(loop.app->folder_rescan.shown);
    EXPECT_EQ(loop.app->folder_rescan.shown->generation, loop.app->state.entries.generation());
    EXPECT_EQ(loop.app->folder_rescan.shown->digest,
              native_folder_listing_digest(loop.app->state.entries.list(), loop.app->folder_rescan.shown->quick));
  }
  // A click on a header, either way, sorts nothing either.
  for (const NativeSortKey key : {NativeSortKey::Size, NativeSortKey::Size, NativeSortKey::Type, NativeSortKey::Name}) {
    const std::uint64_t sorts = native_view_sorts_on_this_thread();
    loop.app->set_sort_key(key);
    const std::vector<std::string> names = shown_names(*loop.app);
    EXPECT_EQ(native_view_sorts_on_this_thread() - sorts, 0u) << static_cast<int>(key);
    std::vector<FileEntry> expected = loop.app->state.entries.list();
    sort_file_entries_for_view(expected, loop.app->file_view.sort_descending, loop.app->file_view.sort_key);
    EXPECT_EQ(names, testing::names_of(expected)) << static_cast<int>(key);
  }
}

TEST(FrameLoop, WatchEventsAreTakenAtMost128AFrame) {
  Loop loop;
  auto [sender, receiver] = platform::make_channel<NativeFolderChangeEvent>();
  loop.app->folder_watch.folder_change_receiver.emplace(std::move(receiver));
  for (int i = 0; i < 200; ++i) {
    const fs::path file = loop.temp.file("burst-" + std::to_string(i));
    sender.send({file, false});
  }
  loop.run();
  // 128 are taken; the rest wait, and the frame asks to come back soon for
  // them. The burst is merged once it is all in.
  EXPECT_EQ(loop.app->state.entries.size(), 2u);
  EXPECT_EQ(loop.app->folder_changes.changed_children.size(), 128u);
  EXPECT_EQ(loop.frame.earliest_delayed_repaint(), 16ms);
  loop.frame.forget_requests();
  loop.clock += 16ms;
  loop.run();
  EXPECT_EQ(loop.app->state.entries.size(), 2u + 200u);
  EXPECT_EQ(loop.app->status.status_message, native_text("status.folder_updated"));
  EXPECT_EQ(loop.frame.earliest_delayed_repaint(), 5000ms);

  // Changes that keep coming: merged at most every 100 ms.
  loop.frame.forget_requests();
  const fs::path one = loop.temp.file("one-more");
  sender.send({one, false});
  loop.clock += 10ms;
  loop.run();
  EXPECT_FALSE(loop.lists(one));
  EXPECT_EQ(loop.frame.earliest_delayed_repaint(), 90ms);
  loop.clock += 90ms;
  loop.run();
  EXPECT_TRUE(loop.lists(one));

  // A burst that never ends is merged 500 ms after its first change.
  for (int frame = 0; frame < 40; ++frame) {
    for (int i = 0; i < 130; ++i) sender.send({loop.temp.file("storm-" + std::to_string(frame * 130 + i)), false});
    loop.clock += 16ms;
    loop.run();
    if (frame * 16 < 480) {
      EXPECT_FALSE(loop.lists(loop.temp / "storm-0")) << frame;
    }
  }
  EXPECT_TRUE(loop.lists(loop.temp / "storm-0"));
  for (int frame = 0; frame < 5; ++frame) {  // what the storm left
    loop.clock += 200ms;
    loop.run();
  }
  EXPECT_TRUE(loop.lists(loop.temp / "storm-5199"));

  // An event for another folder changes nothing.
  loop.clock += 1s;
  loop.app->status.status_message.reset();
  sender.send({loop.docs / "inner.txt", false});
  loop.run();
  EXPECT_FALSE(loop.app->status.status_message);

  // The watch's side gone: the watch is dropped, the window goes on.
  { auto gone = std::move(sender); }
  loop.run();
  EXPECT_FALSE(loop.app->folder_watch.folder_change_receiver);
}

TEST(FrameLoop, TheRescanReadsTheFolderInTheBackground) {
  Loop loop;
  const fs::path here = loop.temp.path();
  loop.clock += 4s;
  loop.run();
  EXPECT_FALSE(loop.app->folder_rescan.running());
  loop.clock += 1s;
  loop.run();
  ASSERT_TRUE(loop.app->folder_rescan.running());  // a job reads the folder; the frame does not wait

  // A job of our own stands in for the listing.
  auto [sender, receiver] = platform::make_channel<NativeFolderRescanResult>();
  loop.app->folder_rescan.await(here, std::move(receiver));
  loop.app->folder_rescan.started = loop.clock;
  loop.run();
  EXPECT_TRUE(loop.app->folder_rescan.running());
  sender.send({here, std::vector<FileEntry>{entry_for(loop.a), entry_for(here / "new.txt")}});
  loop.app->state.select_paths({loop.a});
  loop.run();
  EXPECT_FALSE(loop.app->folder_rescan.running());
  EXPECT_TRUE(loop.lists(here / "new.txt"));
  EXPECT_EQ(loop.app->state.selected_paths, Paths{loop.a});
  EXPECT_EQ(loop.app->status.status_message, native_text("status.folder_updated"));

  // The same listing again reports nothing.
  auto [same_sender, same_receiver] = platform::make_channel<NativeFolderRescanResult>();
  loop.app->folder_rescan.await(here, std::move(same_receiver));
  loop.app->status.status_message.reset();
  same_sender.send({here, std::vector<FileEntry>{entry_for(loop.a), entry_for(here / "new.txt")}});
  loop.run();
  EXPECT_FALSE(loop.app->status.status_message);

  // An item read meanwhile: its access time is taken, and nothing is said.
  auto [read_sender, read_receiver] = platform::make_channel<NativeFolderRescanResult>();
  loop.app->folder_rescan.await(here, std::move(read_receiver));
  FileEntry read = entry_for(loop.a);
  const FileTime read_at = FileTime{} + 3600s;
  read.accessed = read_at;
  read_sender.send({here, std::vector<FileEntry>{read, entry_for(here / "new.txt")}});
  loop.run();
  EXPECT_FALSE(loop.app->status.status_message);
  ASSERT_EQ(loop.app->state.entries.size(), 2u);
  for (const FileEntry& entry : loop.app->state.entries) {
    if (entry.path_is(loop.a)) {
      EXPECT_EQ(entry.accessed, read_at);
    }
  }
}

// Polls the rescan job until it reports.
NativeFolderRescanPoll wait_for_rescan(NativeFolderRescanJob& job) {
  for (int i = 0; i < 500; ++i) {
    NativeFolderRescanPoll poll = job.poll();
    if (poll.result || poll.worker_stopped) return poll;
    std::this_thread::sleep_for(10ms);
  }
  return {};
}

TEST(FrameLoop, OnceARescanWasComparedAnUnchangedFolderSendsNoEntries) {
  Loop loop;
  const fs::path here = loop.temp.path();
  // The first rescan is compared entry by entry; the digest of what the
  // window shows is kept with the entries' generation.
  loop.app->folder_rescan.start(here);
  loop.app->folder_rescan.started = loop.clock;
  for (int i = 0; i < 500 && loop.app->folder_rescan.running(); ++i) {
    loop.app->accept_folder_rescan_result();
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(loop.app->folder_rescan.shown);
  const NativeShownListingDigest shown = *loop.app->folder_rescan.shown;
  EXPECT_EQ(shown.generation, loop.app->state.entries.generation());
  EXPECT_FALSE(shown.quick);
  EXPECT_EQ(shown.digest, native_folder_listing_digest(loop.app->state.entries.list(), false));

  // Given it, a job on the unchanged folder sends no entries, and the window
  // keeps what it shows.
  loop.app->folder_rescan.start(here, shown);
  NativeFolderRescanPoll same = wait_for_rescan(loop.app->folder_rescan);
  ASSERT_TRUE(same.result && same.result->entries);
  EXPECT_TRUE(same.result->unchanged);
  EXPECT_TRUE(same.result->entries->empty());

  // A new file, or a file whose size changed: the entries are sent.
  const fs::path added = loop.temp.file("added.txt");
  loop.app->folder_rescan.start(here, shown);
  NativeFolderRescanPoll changed = wait_for_rescan(loop.app->folder_rescan);
  ASSERT_TRUE(changed.result && changed.result->entries);
  EXPECT_FALSE(changed.result->unchanged);
  EXPECT_EQ(changed.result->entries->size(), loop.app->state.entries.size() + 1);
  std::filesystem::remove(added);
  loop.temp.file("a.txt", "longer now");
  loop.app->folder_rescan.start(here, shown);
  NativeFolderRescanPoll resized = wait_for_rescan(loop.app->folder_rescan);
  ASSERT_TRUE(resized.result && resized.result->entries);
  EXPECT_FALSE(resized.result->unchanged);

  // The frame loop gives the job the digest only while the entries keep its
  // generation: after the change is taken, the next job compares afresh.
  loop.app->folder_rescan.start(here);
  loop.app->folder_rescan.started = loop.clock;
  for (int i = 0; i < 500 && loop.app->folder_rescan.running(); ++i) {
    loop.app->accept_folder_rescan_result();
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(loop.app->folder_rescan.shown);
  EXPECT_EQ(loop.app->folder_rescan.shown->generation, loop.app->state.entries.generation());
  EXPECT_NE(loop.app->folder_rescan.shown->digest, shown.digest);
}

TEST(FrameLoop, ARescanThatWatchEventsOvertookIsDropped) {
  Loop loop;
  const fs::path here = loop.temp.path();
  auto [sender, receiver] = platform::make_channel<NativeFolderRescanResult>();
  loop.app->folder_rescan.await(here, std::move(receiver));
  loop.app->folder_rescan.started = loop.clock;
  // A watch event merges a new file after the job read the folder.
  auto [watch_sender, watch_receiver] = platform::make_channel<NativeFolderChangeEvent>();
  loop.app->folder_watch.folder_change_receiver.emplace(std::move(watch_receiver));
  const fs::path late = loop.temp.file("late.txt");
  loop.clock += 10ms;
  watch_sender.send({late, false});
  loop.run();
  ASSERT_TRUE(loop.lists(late));
  sender.send({here, std::vector<FileEntry>{entry_for(loop.a)}});  // read before late.txt existed
  loop.run();
  EXPECT_TRUE(loop.lists(late));
}

TEST(FrameLoop, AJobWhoseSenderIsGoneIsReportedOnceAndNotWaitedFor) {
  Loop loop;
  {
    auto [sender, receiver] = platform::make_channel<NativeFolderRescanResult>();
    loop.app->folder_rescan.await(loop.temp.path(), std::move(receiver));
  }  // the job ended without a result
  loop.run();
  EXPECT_EQ(loop.app->status.error_message, "worker stopped");
  EXPECT_FALSE(loop.app->folder_rescan.running());
  loop.app->status.error_message.reset();
  loop.run();
  EXPECT_FALSE(loop.app->status.error_message);
}

// A folder deleted by another program while shown: the window goes to the
// nearest folder above it that is still there and says so; the folder tree
// reads its folders again, and Back does not lead into the gone folder.
TEST(FrameLoop, AShownFolderDeletedElsewhereTakesTheWindowToItsNearestParent) {
  Loop loop;
  const fs::path deep = loop.temp.folder("docs/2024/march");
  ASSERT_TRUE(loop.app->navigate_to_with_history(deep));
  loop.app->listing.awaited_listing_path.reset();  // its details are in
  loop.temp.file("docs/2024/march/x.txt");
  ASSERT_TRUE(loop.app->state.refresh_current_entries_preserving_selection());
  loop.app->state.select_paths({deep / "x.txt"});
  loop.app->clear_current_folder_watcher();  // the rescan finds it, not the watch
  const auto tree_generation = loop.app->navigation_tree.refresh_generation;
  fs::remove_all(loop.docs / "2024");
  auto [sender, receiver] = platform::make_channel<NativeFolderRescanResult>();
  loop.app->folder_rescan.await(deep, std::move(receiver));
  loop.app->folder_rescan.started = loop.clock;
  sender.send({deep, fail_errno(ENOENT)});
  loop.run();
  EXPECT_EQ(loop.app->state.current_path, loop.docs);
  EXPECT_EQ(loop.app->location_kind, NativeLocationKind::Folder);
  EXPECT_TRUE(loop.app->state.selected_paths.empty());
  EXPECT_EQ(loop.app->status.error_message, std::nullopt);
  EXPECT_EQ(loop.app->status.status_message, "march no longer exists; showing docs.");
  EXPECT_GT(loop.app->navigation_tree.refresh_generation, tree_generation);
  // The parent's details come in after it, and the text stays.
  ASSERT_TRUE(take_the_listing(loop));
  EXPECT_EQ(loop.app->status.status_message, "march no longer exists; showing docs.");
  EXPECT_EQ(loop.frame.titles.back(), "docs");
  EXPECT_EQ(loop.app->history.back, std::vector<fs::path>{loop.temp.path()});
  loop.app->handle_ui_command(K::Back);
  EXPECT_EQ(loop.app->state.current_path, loop.temp.path());

  // A folder that is there but cannot be read keeps the window where it is.
  loop.app->report_current_folder_read_error(IoError::make(ErrorKind::PermissionDenied, "Permission denied"));
  EXPECT_EQ(loop.app->state.current_path, loop.temp.path());
  EXPECT_EQ(loop.app->status.error_message, "Permission denied");
}

TEST(FrameLoop, TheStoredThemeAppliesFromTheFirstFrame) {
  ImGuiContext* context = ImGui::CreateContext();
  Loop loop;
  loop.app->theme.theme_mode = NativeWindows11ThemeMode::Dark;
  loop.run();
  EXPECT_TRUE(native_style_is_dark(ImGui::GetStyle()));
  loop.app->handle_ui_command(K::ToggleThemeMode);
  loop.run();
  EXPECT_FALSE(native_style_is_dark(ImGui::GetStyle()));
  // A changed accessibility display setting asks for a repaint at once.
  loop.frame.forget_requests();
  loop.app->accessibility_display.accessibility_display_changed->store(true);
  loop.run();
  EXPECT_EQ(loop.frame.immediate_repaints, 1);
  ImGui::DestroyContext(context);
}

TEST(RawInput, ControlWithAClickStaysThePrimaryClickThatTogglesAnItem) {
  Loop loop;
  const struct {
    shell::Modifiers modifiers;
    int button;
  } cases[] = {
      {{.control = true}, 0},
      {{.control = true, .super = true}, 0},
      {{}, 0},
      {{.control = true}, 1},
      {{.control = true}, 2},
  };
  for (const auto& c : cases) {
    for (bool pressed : {true, false}) {
      shell::InputEvent event = testing::button(c.button, pressed, c.modifiers);
      loop.app->raw_input(loop.frame, event);
      EXPECT_EQ(event.button, c.button);
    }
  }
}

TEST(FrameLogic, TheWindowIconIsTriedUntilItIsSet) {
  Loop loop;
  loop.frame.icon_accepted = false;
  loop.app->frame_logic(loop.frame);
  loop.app->frame_logic(loop.frame);
  EXPECT_EQ(loop.frame.icon_calls, 2);
  loop.frame.icon_accepted = true;
  loop.app->frame_logic(loop.frame);
  loop.app->frame_logic(loop.frame);
  EXPECT_EQ(loop.frame.icon_calls, 3);
}

class CountedTexture final : public NativeThumbnailTexture {
 public:
  explicit CountedTexture(std::uintptr_t id) : id_(id) {}
  std::uintptr_t id() const override { return id_; }

 private:
  std::uintptr_t id_;
};

TEST(FrameLoop, ThumbnailWorkIsTakenEveryFrameSoItsActivityEnds) {
  Loop loop;
  std::vector<std::function<void()>> workers;
  NativeThumbnailServiceParts parts;
  parts.root = loop.temp.path() / "cache";
  parts.generator = [](const NativeThumbnailRequest&) -> Result<NativeColorImage> {
    return NativeColorImage{2, 2, std::vector<std::uint8_t>(16, 255)};
  };
  parts.uploader = [](const NativeColorImage&, const std::string&) -> NativeThumbnailTextureHandle {
    return std::make_shared<CountedTexture>(7);
  };
  parts.spawn = [&](std::function<void()> job) { workers.push_back(std::move(job)); };
  parts.worker_limit = 1;
  loop.app->thumbnails = NativeWindowThumbnails(NativeThumbnailCache(std::move(parts)));
  NativeWindowThumbnails& thumbnails = loop.app->thumbnails;

  const auto request = [&](const fs::path& path) {
    return native_thumbnail_request_for_source_path_with_resource_and_version(
               path, thumbnails.root(), NativeThumbnailMode::Icon, 64, {}, {})
        .value();
  };
  EXPECT_FALSE(thumbnails.texture_for_request(request(loop.a)));
  EXPECT_FALSE(thumbnails.texture_for_request(request(loop.docs / "b.txt")));
  ASSERT_EQ(workers.size(), 1u);
  EXPECT_EQ(thumbnails.service.queued(), 1u);

  loop.run();
  const auto& activities = loop.app->background_activities.activities();
  ASSERT_EQ(activities.size(), 1u);
  EXPECT_EQ(activities[0].kind, NativeBackgroundActivityKind::IconExtraction);
  EXPECT_EQ(activities[0].total, 2u);
  EXPECT_FALSE(activities[0].finished);
  EXPECT_EQ(loop.frame.earliest_delayed_repaint(), 50ms);

  // Another folder: the waiting work goes, the running worker delivers, and
  // the frame takes its picture though no view asks for it any more.
  loop.app->start_background_directory_entries_load(loop.docs);
  EXPECT_EQ(thumbnails.service.queued(), 0u);
  workers.front()();
  loop.clock += 10ms;
  loop.run();
  EXPECT_FALSE(thumbnails.service.busy());
  ASSERT_EQ(activities.size(), 1u);
  EXPECT_TRUE(activities[0].finished);
  EXPECT_TRUE(thumbnails.repaints.repaint_now());
  const auto picture = thumbnails.texture_for_request(request(loop.a));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->texture_id, 7u);

  // What the service asked for reaches the window's frame once.
  loop.frame.forget_requests();
  thumbnails.repaints.request_repaint_after(3000ms);
  thumbnails.repaints.request_repaint_after(800ms);
  thumbnails.repaints.hand_to(loop.frame);
  thumbnails.repaints.hand_to(loop.frame);
  EXPECT_EQ(loop.frame.immediate_repaints, 1);
  EXPECT_EQ(loop.frame.delayed_repaints, std::vector<std::chrono::milliseconds>{800ms});
}

TEST(FrameLoop, WorkTheFirstFrameDoesNotNeedStartsOnceThatFrameIsShown) {
  Loop loop;
  NativeQuillmereApp& app = *loop.app;
  std::vector<std::function<void()>> workers;
  std::vector<std::function<void()>> decodes;
  NativeThumbnailServiceParts parts;
  parts.root = loop.temp.path() / "cache";
  parts.generator = [](const NativeThumbnailRequest&) -> Result<NativeColorImage> {
    return NativeColorImage{2, 2, std::vector<std::uint8_t>(16, 255)};
  };
  parts.spawn = [&](std::function<void()> job) { workers.push_back(std::move(job)); };
  parts.worker_limit = 4;
  app.thumbnails = NativeWindowThumbnails(NativeThumbnailCache(std::move(parts)));
  app.icon_textures.decode = [&](std::function<void()> work) { decodes.push_back(std::move(work)); };
  // GIO's answer waits until the test ends, so that the read is seen running.
  std::promise<void> gio_may_answer;
  app.volumes.gio_network.reader = [answer = gio_may_answer.get_future().share()] {
    answer.wait();
    return std::vector<platform::MountRecord>{};
  };
  const auto git_asked = [&] {
    const NativeGitCheckoutExcludedViewState& git = app.git_checkout_excluded;
    return git.job.running() || git.snapshot_for(app.state.current_path) != nullptr || git.failed_folder.has_value();
  };
  app.hold_work_for_first_frame();
  // The window icon is set once in the process: left unset for the test that checks it.
  loop.frame.icon_accepted = false;

  // The first frame: its rows ask for a picture and a kind icon, but no
  // worker, decode, Git or GIO job starts, and the next frame is asked for.
  app.frame_logic(loop.frame);
  const NativeThumbnailRequest picture = native_thumbnail_request_for_source_path_with_resource_and_version(
                                             loop.a, app.thumbnails.root(), NativeThumbnailMode::Icon, 64, {}, {})
                                             .value();
  EXPECT_FALSE(app.thumbnails.texture_for_request(picture));
  EXPECT_FALSE(app.icon_textures.texture_for_asset(NativeFileListRowIconAssetId::File));
  EXPECT_TRUE(workers.empty());
  EXPECT_EQ(app.thumbnails.service.queued(), 1u);
  EXPECT_TRUE(decodes.empty());
  EXPECT_FALSE(git_asked());
  EXPECT_FALSE(app.volumes.gio_network.running());
  EXPECT_GE(loop.frame.immediate_repaints, 1);

  // The next frame starts all of it, each once, on the runners it had.
  app.frame_logic(loop.frame);
  EXPECT_EQ(workers.size(), 1u);
  EXPECT_EQ(app.thumbnails.service.queued(), 0u);
  EXPECT_EQ(decodes.size(), 1u);
  EXPECT_TRUE(git_asked());
  EXPECT_TRUE(app.volumes.gio_network.running());
  app.frame_logic(loop.frame);
  EXPECT_FALSE(app.icon_textures.texture_for_asset(NativeFileListRowIconAssetId::Folder));
  EXPECT_EQ(decodes.size(), 2u);
  EXPECT_EQ(workers.size(), 1u);
  gio_may_answer.set_value();
}

}  // namespace
}  // namespace quillmere::native
