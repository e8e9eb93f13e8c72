// A navigation (Back and Forward too) into a folder larger than the part it
// reads itself: the first part shows in the navigation's own frame, the rest
// of the names and then the details come from the listing's job, and what
// the user did meanwhile (selection, focus, scroll position, a find by
// typing) stays as it was. Results are handed to the window by hand where
// their timing matters.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <thread>

#include "app/app/window_test_support.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"
#include "native/file_list/file_entry_order.h"
#include "native/file_list/listing/background_listing.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/formatting_files/item_error_text.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Paths = std::vector<fs::path>;

constexpr std::size_t kBeyondFirstPart = 40;
constexpr std::size_t kLargeFolderEntries = native_quick_listing_first_part + kBeyondFirstPart;

// A small folder to come from and one a little larger than a first part:
// empty files, every third a picture.
struct Folders {
  quillmere::testing::TempFolder temp;
  fs::path small = temp.folder("small");
  fs::path large = temp.folder("large");
  Folders() {
    temp.file("small/one.txt", "1");
    temp.file("small/two.txt", "22");
    for (std::size_t i = 0; i < kLargeFolderEntries; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "file-%05zu.%s", i, i % 3 == 0 ? "png" : "txt");
      ::close(::open((large / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
  }
};

bool all_in(const NativeFolderEntries& entries, const fs::path& folder) {
  return std::ranges::all_of(entries, [&](const FileEntry& e) { return e.path().parent_path() == folder; });
}

// Runs the frame steps that take listings until `done` holds or 10 seconds passed.
template <class Done>
bool take_listings_until(NativeQuillmereApp& app, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    app.accept_directory_listing_results();
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

std::vector<std::string> shown_names(NativeQuillmereApp& app) {
  std::vector<std::string> names;
  if (Result<NativeDisplayedEntries::View> view = app.displayed_entries_view()) {
    for (const FileEntry& entry : view->entries) names.push_back(entry.name.str());
  }
  return names;
}

// The entries in the order of the view's sort.
std::vector<std::string> in_view_order(const NativeQuillmereApp& app) {
  std::vector<FileEntry> entries = app.state.entries.list();
  sort_file_entries_for_view(entries, app.file_view.sort_descending, app.file_view.sort_key);
  std::vector<std::string> names;
  for (const FileEntry& entry : entries) names.push_back(entry.name.str());
  return names;
}

// The job's messages for one listing, in the order they came.
std::vector<NativeDirectoryEntriesLoadResult> messages_of(NativeBackgroundListing& listing, std::size_t count) {
  std::vector<NativeDirectoryEntriesLoadResult> messages;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (messages.size() < count && std::chrono::steady_clock::now() < deadline) {
    if (std::optional<NativeDirectoryEntriesLoadResult> message = listing.listing_receiver.try_receive()) {
      messages.push_back(std::move(*message));
    } else {
      std::this_thread::sleep_for(2ms);
    }
  }
  return messages;
}

TEST(LargeFolderNavigation, TheFirstPartShowsAtOnceAndTheWholeFolderFollows) {
  Folders f;
  auto app = testing::app_on(f.small);
  ASSERT_TRUE(app->navigate_to_with_history(f.large));
  // In the navigation's own frame: the first part, in the view's order.
  EXPECT_EQ(app->state.entries.size(), native_quick_listing_first_part);
  EXPECT_TRUE(all_in(app->state.entries, f.large));
  EXPECT_EQ(shown_names(*app), in_view_order(*app));
  EXPECT_EQ(app->listing.awaited_listing_path, f.large);
  EXPECT_EQ(app->history.back, Paths{f.small});

  // Then every entry, with its details.
  ASSERT_TRUE(take_listings_until(*app, [&] { return !app->listing.awaited_listing_path; }));
  EXPECT_EQ(app->state.entries.size(), kLargeFolderEntries);
  EXPECT_TRUE(std::ranges::all_of(app->state.entries, [](const FileEntry& e) { return e.modified.has_value(); }));
  EXPECT_EQ(shown_names(*app), in_view_order(*app));
  EXPECT_FALSE(app->status.error_message);

  // A folder that fits in a first part is read whole by the navigation.
  ASSERT_TRUE(app->navigate_to_with_history(f.small));
  EXPECT_EQ(app->state.entries.size(), 2u);
  ASSERT_TRUE(take_listings_until(*app, [&] { return !app->listing.awaited_listing_path; }));

  // Back into the large folder goes the same way.
  ASSERT_TRUE(app->go_back());
  EXPECT_EQ(app->state.current_path, f.large);
  EXPECT_EQ(app->state.entries.size(), native_quick_listing_first_part);
  ASSERT_TRUE(take_listings_until(*app, [&] { return !app->listing.awaited_listing_path; }));
  EXPECT_EQ(app->state.entries.size(), kLargeFolderEntries);
  EXPECT_TRUE(app->state.entries.front().modified);
  // Forward to the small one lists it in full at once, as before.
  ASSERT_TRUE(app->go_forward());
  EXPECT_EQ(app->state.entries.size(), 2u);
  EXPECT_TRUE(app->state.entries.front().modified);
}

// F5 in a large folder reads it again on the listing's job: the key's own
// frame keeps what it shows, the names and then the details follow with the
// selection kept.
TEST(LargeFolderNavigation, RefreshReadsALargeFolderOnTheListingsJob) {
  Folders f;
  auto app = testing::app_on(f.small);
  ASSERT_TRUE(app->navigate_to_with_history(f.large));
  ASSERT_TRUE(take_listings_until(*app, [&] { return !app->listing.awaited_listing_path; }));
  const fs::path chosen = f.large / "file-00007.txt";
  app->state.select_path_with_mode(chosen, NativeSelectionMode::Replace);
  f.temp.file("large/added late.txt", "x");
  const std::uint64_t shown = app->state.entries.generation();

  app->handle_ui_command(NativeCommandKind::Refresh);
  EXPECT_EQ(app->state.entries.generation(), shown);
  EXPECT_EQ(app->listing.awaited_listing_path, f.large);
  ASSERT_TRUE(take_listings_until(*app, [&] { return !app->listing.awaited_listing_path; }));
  EXPECT_EQ(app->state.entries.size(), kLargeFolderEntries + 1);
  EXPECT_TRUE(app->state.entries.front().modified);
  EXPECT_EQ(app->state.selected_paths, Paths{chosen});
  EXPECT_FALSE(app->status.error_message);
}

// The job sends the names first only when asked, each message for its
// folder: the names without details, then the full listing.
TEST(LargeFolderNavigation, TheListingsJobSendsTheNamesAheadOfTheDetailsWhenAsked) {
  Folders f;
  NativeBackgroundListing listing;
  listing.start(f.large, {}, true);
  std::vector<NativeDirectoryEntriesLoadResult> messages = messages_of(listing, 2);
  ASSERT_EQ(messages.size(), 2u);
  for (const NativeDirectoryEntriesLoadResult& message : messages) {
    EXPECT_EQ(message.path, f.large);
    ASSERT_TRUE(message.entries);
    EXPECT_EQ(message.entries->size(), kLargeFolderEntries);
    EXPECT_NE(message.view_orders, nullptr);
  }
  EXPECT_TRUE(messages[0].names_only);
  EXPECT_FALSE(messages[0].entries->front().modified);
  EXPECT_FALSE(messages[1].names_only);
  EXPECT_TRUE(messages[1].entries->front().modified);

  listing.awaited_listing_path.reset();
  listing.start(f.small);
  messages = messages_of(listing, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0].names_only);
  EXPECT_EQ(messages[0].path, f.small);
}

// Drawn in Details, headless: the scroll offset of the file list after the frame.
class DrawnLargeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    quillmere::testing::prepare_headless_toolkit_io({1200, 600});
    app_ = testing::app_on(f_.small);
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  float frame() {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = {1100, 590};
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("workspace", nullptr, ImGuiWindowFlags_NoDecoration);
    std::vector<NativeQuillmereCommand> raised;
    app_->show_file_workspace(raised);
    float scroll = -1;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (std::string_view(window->Name).find("native_file_workspace_scroll") != std::string_view::npos) {
        scroll = window->Scroll.y;
      }
    }
    ImGui::End();
    ImGui::Render();
    return scroll;
  }

  // The first part shown as the navigation shows it, the job's messages
  // left to the test.
  void show_first_part() {
    Result<bool> whole = app_->state.navigate_to_fast(f_.large);
    ASSERT_TRUE(whole);
    ASSERT_FALSE(*whole);
    app_->listing.awaited_listing_path = f_.large;
  }
  void send_names() {
    app_->listing.listing_sender.send(
        native_prepared_names_result(f_.large, native_fast_directory_entries(f_.large), native_kind_label_ranks()));
  }

  Folders f_;
  ImGuiContext* context_ = nullptr;
  std::unique_ptr<NativeQuillmereApp> app_;
};

TEST_F(DrawnLargeFolder, EntriesArrivingLaterKeepTheSelectionFocusScrollAndAFindByTyping) {
  // Sorted by Type, latest first: the rows of every stage come in that order.
  app_->file_view.sort_key = NativeSortKey::Type;
  app_->file_view.sort_descending = true;
  show_first_part();
  std::set<std::string> first_part;
  for (const FileEntry& entry : app_->state.entries) first_part.insert(entry.name.str());
  // A name the first part lacks, to be found by typing across the arrival.
  std::string later;
  for (std::size_t i = 0; i < kLargeFolderEntries && later.empty(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "file-%05zu.%s", i, i % 3 == 0 ? "png" : "txt");
    if (!first_part.contains(name)) later = name;
  }
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(shown_names(*app_), in_view_order(*app_));

  // Typing its first characters selects the first match shown; the user
  // then scrolls far down to an item of the first part and selects it.
  const NativeInstant typed_at = std::chrono::steady_clock::now();
  // (Its shown name, without the extension.)
  const std::string typed = later.substr(0, later.find('.'));
  ASSERT_TRUE(app_->select_displayed_entry_by_typeahead_text(typed.substr(0, 8), typed_at));
  const std::vector<std::string> shown = shown_names(*app_);
  const fs::path chosen = f_.large / shown[6000];
  app_->state.select_path_with_mode(chosen, NativeSelectionMode::Replace);
  app_->items_view.file_list_keyboard_focus = chosen;
  app_->items_view.file_list_scroll_target = chosen;
  frame();
  frame();
  const float scroll = frame();
  ASSERT_GT(scroll, 1000);

  // The rest of the names: every entry, in the view's order, the details
  // still awaited; the selection, focus, anchor and scroll offset stay.
  send_names();
  app_->accept_directory_listing_results();
  EXPECT_EQ(frame(), scroll);
  EXPECT_EQ(app_->state.entries.size(), kLargeFolderEntries);
  EXPECT_EQ(shown_names(*app_), in_view_order(*app_));
  EXPECT_EQ(app_->listing.awaited_listing_path, f_.large);
  EXPECT_EQ(app_->state.selected_paths, Paths{chosen});
  EXPECT_EQ(app_->state.focus_path, chosen);
  EXPECT_EQ(app_->state.anchor_path, chosen);
  EXPECT_EQ(app_->items_view.file_list_keyboard_focus, chosen);
  EXPECT_EQ(frame(), scroll);

  // The rest of the name typed within the pause finds the item that came
  // with the names.
  ASSERT_TRUE(app_->select_displayed_entry_by_typeahead_text(typed.substr(8), typed_at + 300ms));
  EXPECT_EQ(app_->state.selected_paths, Paths{f_.large / later});

  // The details keep them too.
  app_->listing.listing_sender.send(
      native_prepared_listing_result(f_.large, native_list_directory_entries(f_.large), native_kind_label_ranks()));
  app_->accept_directory_listing_results();
  EXPECT_FALSE(app_->listing.awaited_listing_path);
  EXPECT_EQ(app_->state.selected_paths, Paths{f_.large / later});
  EXPECT_EQ(shown_names(*app_), in_view_order(*app_));
}

// Whatever the old folder's job still sends once the window moved on is
// dropped: the new folder shows its own entries alone.
TEST_F(DrawnLargeFolder, ANavigationAwayWhileTheNamesAreReadDropsThem) {
  ASSERT_TRUE(app_->navigate_to_with_history(f_.large));
  ASSERT_TRUE(app_->navigate_to_with_history(f_.small));
  send_names();
  app_->listing.listing_sender.send(
      native_prepared_listing_result(f_.large, native_list_directory_entries(f_.large), native_kind_label_ranks()));
  frame();
  ASSERT_TRUE(take_listings_until(*app_, [&] { return !app_->listing.awaited_listing_path; }));
  frame();
  EXPECT_EQ(app_->state.current_path, f_.small);
  EXPECT_EQ(app_->state.entries.size(), 2u);
  EXPECT_TRUE(all_in(app_->state.entries, f_.small));
  EXPECT_EQ(shown_names(*app_), (std::vector<std::string>{"one.txt", "two.txt"}));
}

// A folder that cannot be read once its first part is shown reports the
// folder's error as a navigation into it would, and awaits nothing more.
TEST_F(DrawnLargeFolder, AFolderThatFailsWhileItsNamesAreReadShowsTheFoldersError) {
  show_first_part();
  const IoError denied = IoError::from_errno(EACCES);
  app_->listing.listing_sender.send(native_prepared_names_result(f_.large, std::unexpected(denied), {}));
  app_->accept_directory_listing_results();
  frame();
  EXPECT_EQ(app_->status.error_message, native_item_error(NativeItemAction::Open, f_.large, denied).display_text());
  EXPECT_FALSE(app_->listing.awaited_listing_path);
  EXPECT_EQ(app_->state.current_path, f_.large);
  EXPECT_EQ(app_->state.entries.size(), native_quick_listing_first_part);
}

}  // namespace
}  // namespace quillmere::native
