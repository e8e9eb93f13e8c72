// The Trash location: the desktop's trashes and the folders earlier builds
// trashed into, listed with deletion times; restore with hostile records;
// Empty Trash.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "app/app/file_operation_test_app.h"
#include "app/support/headless_toolkit.h"
#include "core/support/file_fixtures.h"
#include "native/formatting_files/search_result_count.h"
#include "trash/trash_origin.h"
#include "trash/trash_records.h"

namespace quillmere::native {
namespace {

using namespace testing_support;

struct Folders {
  testing::TempFolder temp;
  fs::path dst = temp.folder("dst");
  fs::path trash = temp.folder("home/.local/share/Trash");
  TrashDirectory home{trash, std::nullopt};
};

// An item put into a trash by another program, with the record it wrote
// (none when `record` is empty).
fs::path trashed(const TrashDirectory& trash, const std::string& name, const std::string& record) {
  const fs::path item = trash.files() / name;
  testing::write_file(item, name);
  if (!record.empty()) testing::write_file(trash_record_path(trash, name), record);
  return item;
}

std::string info(const std::string& path) {
  return "[Trash Info]\nPath=" + path + "\nDeletionDate=2024-05-01T10:00:00\n";
}

std::vector<fs::path> listed(NativeQuillmereApp& app) {
  std::vector<fs::path> paths;
  const auto shown = app.trash_displayed_entries();
  for (const FileEntry& entry : *shown) paths.push_back(entry.path());
  return paths;
}

TEST(TrashView, DeletedItemsListWithTheirDeletionTimeAndComeBack) {
  Folders f;
  const fs::path doomed = f.temp.file("dst/sub/doomed.txt", "d");
  auto app = window_on(f.dst, f.trash);
  app->state.select_paths({doomed});
  ASSERT_TRUE(app->begin_delete_confirmation(false));
  ASSERT_TRUE(app->confirm_pending_delete());
  ASSERT_TRUE(run_until_idle(*app));
  // The original folder is gone meanwhile: the restore makes it again.
  fs::remove_all(f.dst / "sub");

  app->navigate_trash();
  EXPECT_EQ(app->location_kind, NativeLocationKind::Trash);
  EXPECT_EQ(app->status.status_message, "Trash selected.");
  const std::vector<FileEntry> entries = *app->trash_displayed_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path(), f.home.files() / "doomed.txt");
  ASSERT_TRUE(entries[0].modified);
  EXPECT_LT(std::chrono::system_clock::now() - *entries[0].modified, std::chrono::minutes(1));

  app->state.select_paths({entries[0].path()});
  EXPECT_TRUE(app->can_restore_selected_from_trash());
  ASSERT_TRUE(app->restore_selected_from_trash());
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_TRUE(fs::exists(doomed));
  EXPECT_TRUE(fs::is_empty(f.home.files()));
  EXPECT_TRUE(fs::is_empty(f.home.info()));
  EXPECT_EQ(app->status.toast->first, "1 item restored.");
  EXPECT_EQ(app->undo.undo_history.undo_stack.back().kind, UndoKind::Move);
  // The snapshot was dropped with the operation and is built again.
  EXPECT_TRUE(listed(*app).empty());
}

TEST(TrashView, RecordsThatPointAnywhereButARealPlaceStayInTheTrash) {
  Folders f;
  const fs::path good = trashed(f.home, "good.txt", info((f.dst / "good.txt").string()));
  const fs::path escape = trashed(f.home, "escape.txt", info("../../../escape.txt"));
  const fs::path dots = trashed(f.home, "dots.txt", info((f.dst / ".." / "dots.txt").string()));
  const fs::path no_path = trashed(f.home, "no-path.txt", "[Trash Info]\nDeletionDate=2024-05-01T10:00:00\n");
  const fs::path unknown = trashed(f.home, "unknown.txt", "");
  testing::write_file(trash_record_path(f.home, "gone.txt"), info((f.dst / "gone.txt").string()));
  auto app = window_on(f.dst, f.trash);
  app->navigate_trash();
  EXPECT_EQ(listed(*app).size(), 5u);  // a record without its item is no item
  app->state.select_paths({good, escape, dots, no_path, unknown});
  ASSERT_TRUE(app->restore_selected_from_trash());
  EXPECT_EQ(app->status.toast->first, "4 item(s) with an unknown original location stayed in the Trash.");
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_TRUE(fs::exists(f.dst / "good.txt"));
  EXPECT_FALSE(fs::exists(f.temp / "escape.txt"));
  EXPECT_FALSE(fs::exists(f.temp / "dots.txt"));
  EXPECT_EQ(listed(*app).size(), 4u);

  // Only unknown places left: nothing is queued.
  ASSERT_TRUE(app->restore_all_from_trash());
  EXPECT_EQ(app->status.status_message,
            "These items can't be restored because their original location is unknown. Drag them to a folder instead.");
  EXPECT_EQ(app->state.open_operation_count(), 0u);
}

// Every trash of the mounted volumes is listed, whoever trashed into it,
// with the folders earlier builds left; an item of a volume goes back only
// onto that volume.
TEST(TrashView, EveryVolumesTrashIsListedAndGivesItemsBackOnlyOntoItsVolume) {
  Folders f;
  const std::string uid = std::to_string(::getuid());
  const fs::path volume = f.temp.folder("volume");
  const TrashDirectory volume_trash{volume / (".Trash-" + uid), volume};
  const fs::path outside = f.temp.folder("outside");
  const fs::path other_device = fs::path("/dev/shm") / ("quillmere-trash-test-" + std::to_string(::getpid()));
  fs::create_directories(other_device);
  fs::create_symlink(other_device, volume / "link");
  trashed(volume_trash, "home.txt", info("docs/home.txt"));
  trashed(volume_trash, "away.txt", info((outside / "away.txt").string()));
  trashed(volume_trash, "through-link.txt", info("link/through-link.txt"));
  // Left by earlier builds, with the records they kept on the items.
  const fs::path earlier_home = f.temp.folder("home/.Trash");
  const fs::path earlier_volume = f.temp.folder("volume/.Trashes/" + uid);
  for (const auto& [folder, original] : {std::pair(earlier_home, f.dst / "earlier.txt"),
                                         std::pair(earlier_volume, volume / "docs" / "earlier-volume.txt")}) {
    const fs::path item = folder / original.filename();
    testing::write_file(item, "earlier");
    ASSERT_TRUE(record_trash_origin(item, original));
  }

  auto app = window_on(f.dst, f.trash);
  app->earlier_trash_folder = earlier_home;
  app->volumes.this_pc_volume_roots = {volume};
  app->trash_view.mounted_volume_tops = [&] { return std::vector<fs::path>{volume, f.temp.path()}; };
  app->navigate_trash();
  EXPECT_EQ(listed(*app).size(), 5u);
  ASSERT_TRUE(app->restore_all_from_trash());
  // The place through a link is refused by name; the others go back once
  // the dialog is closed.
  ASSERT_TRUE(app->file_operation_dialogs.file_operation_error_dialog);
  EXPECT_EQ(app->file_operation_dialogs.file_operation_error_dialog->error_text,
            "\u201c" + (volume / "link").string() + "\u201d on the way to where the item was is now a link");
  app->file_operation_dialogs.file_operation_error_dialog.reset();
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_TRUE(fs::exists(volume / "docs/home.txt"));
  EXPECT_TRUE(fs::exists(volume / "docs/earlier-volume.txt"));
  EXPECT_TRUE(fs::exists(f.dst / "earlier.txt"));
  EXPECT_FALSE(fs::exists(outside / "away.txt"));
  EXPECT_FALSE(fs::exists(other_device / "through-link.txt"));
  EXPECT_EQ(listed(*app).size(), 2u);
  fs::remove_all(other_device);
}

// Each item goes back or is refused on its own: a link swapped into a
// parent, a parent that is now a file, a parent that cannot be made; the
// refused ones are listed with their paths in one dialog and stay in the
// Trash with their records, the others are restored.
TEST(TrashView, EachItemIsRestoredOrRefusedOnItsOwn) {
  Folders f;
  const fs::path victim = f.temp.folder("victim");
  fs::create_directories(f.dst / "s" / "p");
  fs::create_directory_symlink("../../victim", f.dst / "s" / "p" / "sub");
  testing::write_file(f.dst / "plain-file", "a file where a folder was");
  const fs::path locked = f.temp.folder("locked");
  const fs::path linked = trashed(f.home, "x", info((f.dst / "s/p/sub/x").string()));
  const fs::path under_file = trashed(f.home, "y", info((f.dst / "plain-file/y").string()));
  const fs::path fine = trashed(f.home, "z", info((f.dst / "new/deeper/z").string()));
  const bool root = ::geteuid() == 0;
  const fs::path unwritable = trashed(f.home, "w", info((locked / "inner/w").string()));
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);

  auto app = window_on(f.dst, f.trash);
  app->navigate_trash();
  ASSERT_TRUE(app->restore_all_from_trash());
  fs::permissions(locked, fs::perms::owner_all);
  const auto& dialog = app->file_operation_dialogs.file_operation_error_dialog;
  ASSERT_TRUE(dialog);
  const std::size_t refused = root ? 2 : 3;
  EXPECT_EQ(dialog->heading, "These items couldn't be restored.");
  EXPECT_EQ(dialog->target_text, (f.home.files() / "x").string() + " and " + std::to_string(refused - 1) + " more");
  const std::string expected_lines = linked.string() + ": \u201c" + (f.dst / "s/p/sub").string() +
                                     "\u201d on the way to where the item was is now a link\n" + under_file.string() +
                                     ": \u201c" + (f.dst / "plain-file").string() +
                                     "\u201d on the way to where the item was is not a folder";
  EXPECT_EQ(dialog->error_text.substr(0, expected_lines.size()), expected_lines);
  if (!root) {
    EXPECT_NE(dialog->error_text.find(unwritable.string() + ": "), std::string::npos) << dialog->error_text;
  }
  EXPECT_EQ(app->status.status_message, "Restore failed.");
  app->file_operation_dialogs.file_operation_error_dialog.reset();
  ASSERT_TRUE(run_until_idle(*app));

  EXPECT_TRUE(fs::exists(f.dst / "new/deeper/z"));
  EXPECT_TRUE(fs::is_empty(victim)) << "restored through the link";
  EXPECT_TRUE(fs::exists(linked));
  EXPECT_TRUE(fs::exists(trash_record_path(f.home, "x")));
  EXPECT_TRUE(fs::exists(under_file));
  EXPECT_FALSE(fs::exists(trash_record_path(f.home, "z")));
  EXPECT_FALSE(fs::exists(fine));
  EXPECT_EQ(listed(*app).size(), refused == 3 ? 3u : 2u);
}

// A home trash whose "files" is a link to another folder is not used: the
// view lists nothing of that folder and says why, Empty Trash finds nothing,
// and nothing new goes into it.
TEST(TrashView, AHomeTrashWhoseFilesIsALinkIsNotUsed) {
  Folders f;
  const fs::path docs = f.temp.folder("docs");
  testing::write_file(docs / "precious.txt", "mine");
  fs::create_directories(f.home.info());
  fs::create_directory_symlink(docs, f.home.files());
  const fs::path doomed = f.temp.file("dst/doomed.txt", "d");
  auto app = window_on(f.dst, f.trash);
  app->state.select_paths({doomed});
  ASSERT_TRUE(app->begin_delete_confirmation(false));
  const auto queued = app->confirm_pending_delete();
  const std::string why = "\u201c" + f.home.files().string() + "\u201d is a link, not a folder: the Trash is not used";
  ASSERT_FALSE(queued);
  EXPECT_EQ(queued.error().message(), why);
  (void)run_until_idle(*app);
  EXPECT_TRUE(fs::exists(doomed));
  EXPECT_EQ(testing::names_in(docs), std::vector<std::string>{"precious.txt"});

  app->file_operation_dialogs.file_operation_error_dialog.reset();
  app->navigate_trash();
  auto shown = app->trash_displayed_entries();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->empty());
  EXPECT_EQ(app->current_trash_entries_snapshot().unused_home_trash, why);
  app->begin_empty_trash();
  EXPECT_FALSE(app->file_operation_dialogs.delete_confirmation);
}

// Empty Trash removes every listed item, other programs' too, with their
// records.
TEST(TrashView, EmptyTrashAsksFirstAndDeletesForGood) {
  Folders f;
  trashed(f.home, "a.txt", info((f.dst / "a.txt").string()));
  testing::write_file(f.home.files() / "folder" / "inner" / "x", "x");
  testing::write_file(trash_record_path(f.home, "folder"), info((f.dst / "folder").string()));
  const fs::path earlier_home = f.temp.folder("home/.Trash");
  testing::write_file(earlier_home / "old.txt", "old");
  // Records whose items are gone go too (other programs list them), but not
  // one just written: its item may be on its way in.
  const fs::path orphan = trash_record_path(f.home, "gone.txt");
  testing::write_file(orphan, info((f.dst / "gone.txt").string()));
  fs::last_write_time(orphan, fs::last_write_time(orphan) - std::chrono::minutes(5));
  testing::write_file(trash_record_path(f.home, "fresh.txt"), info((f.dst / "fresh.txt").string()));
  auto app = window_on(f.dst, f.trash);
  app->earlier_trash_folder = earlier_home;
  EXPECT_EQ(app->restore_all_from_trash().error().message(), "restore is only available in the Trash");
  app->navigate_trash();
  app->begin_empty_trash();
  ASSERT_TRUE(app->file_operation_dialogs.delete_confirmation);
  EXPECT_TRUE(app->file_operation_dialogs.delete_confirmation->permanent);
  EXPECT_EQ(app->file_operation_dialogs.delete_confirmation->paths.size(), 3u);
  EXPECT_EQ(app->status.status_message, "Permanent delete confirmation pending.");
  ASSERT_TRUE(app->confirm_pending_delete());
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_TRUE(fs::is_empty(f.home.files()));
  EXPECT_EQ(testing::names_in(f.home.info()), std::vector<std::string>{"fresh.txt.trashinfo"});
  EXPECT_TRUE(fs::is_empty(earlier_home));
  EXPECT_TRUE(app->undo.undo_history.undo_stack.empty());
  app->begin_empty_trash();
  EXPECT_EQ(app->status.status_message, "The Trash is already empty.");
}

// Whole frames of the window in the Trash, keys and text as the shell hands
// them over, one key press a frame.
class TrashFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    app->icon_textures.upload = nullptr;
  }
  void TearDown() override { ImGui::DestroyContext(); }
  // `typed` goes to the toolkit too, as the characters a text field takes.
  void frame(shell::InputEventList events = {}, const char* typed = nullptr) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1200, 800});
    if (typed != nullptr) io.AddInputCharactersUTF8(typed);
    ImGui::NewFrame();
    RecordingFrame shell_frame;
    shell_frame.events_ = std::move(events);
    app->draw(shell_frame);
    ImGui::Render();
  }
  // Runs the frame logic, as the window does (the list is asked for in
  // every frame), until `done` holds or 10 seconds passed.
  template <class Done>
  bool frames_until(Done done) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      RecordingFrame loop;
      app->run_frame_logic(loop);
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  void tap(shell::Key key, shell::Modifiers modifiers = {}) {
    shell::InputEvent event;
    event.key = key;
    event.pressed = true;
    event.modifiers = modifiers;
    frame({event});
    event.pressed = false;
    frame({event});
  }
  void type(const std::string& text) {
    shell::InputEvent event;
    event.kind = shell::InputEventKind::Text;
    event.text = text;
    frame({event}, text.c_str());
    frame();
  }
  std::vector<std::string> shown() {
    std::vector<std::string> names;
    const Result<std::vector<FileEntry>> entries = app->displayed_entries();
    EXPECT_TRUE(entries);
    if (!entries) return names;
    for (const FileEntry& entry : *entries) names.emplace_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  Folders f;
  std::unique_ptr<NativeQuillmereApp> app = window_on(f.dst, f.trash);
};

// The search box narrows the Trash as it narrows a folder: the typed text
// waits for Enter, the query is remembered, Escape brings every item back,
// and a query that matches nothing leaves the view empty with the count.
TEST_F(TrashFrames, TheSearchBoxNarrowsTheTrash) {
  for (const char* name : {"apple.txt", "crab apple.png", "banana.txt"}) {
    trashed(f.home, name, info((f.dst / name).string()));
  }
  app->navigate_trash();
  frame();
  using All = std::vector<std::string>;
  EXPECT_EQ(shown(), (All{"apple.txt", "banana.txt", "crab apple.png"}));

  tap(shell::Key::F, {.control = true});
  frame();
  type("APPLE");
  EXPECT_EQ(app->search_box.search_text, "APPLE");
  EXPECT_EQ(shown().size(), 3u);  // typing alone applies nothing
  tap(shell::Key::Enter);
  EXPECT_EQ(app->search_box.search_query, "APPLE");
  EXPECT_EQ(app->search_box.search_history, All{"APPLE"});
  EXPECT_EQ(shown(), (All{"apple.txt", "crab apple.png"}));
  EXPECT_EQ(app->status.status_message, format_search_result_count(2));

  tap(shell::Key::Escape);
  EXPECT_TRUE(app->search_box.search_query.empty());
  EXPECT_EQ(shown().size(), 3u);

  type("cherry");
  tap(shell::Key::Enter);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(app->trash_search_text(), "cherry");  // the view says "No items match your search."
  EXPECT_EQ(app->status.status_message, format_search_result_count(0));

  // Leaving the Trash and coming back starts without a query.
  ASSERT_TRUE(app->navigate_to_with_history(f.dst));
  app->navigate_trash();
  EXPECT_TRUE(app->search_box.search_text.empty());
  EXPECT_EQ(shown().size(), 3u);

  // "café" typed composed finds the name written with e and a combining acute, in any case.
  trashed(f.home, "Cafe\u0301 menu.txt", info((f.dst / "Cafe\u0301 menu.txt").string()));
  app->refresh_trash_entries_snapshot();
  tap(shell::Key::F, {.control = true});
  frame();
  type("CAF\u00C9");
  tap(shell::Key::Enter);
  EXPECT_EQ(shown(), All{"Cafe\u0301 menu.txt"});
}

// A program of the desktop run with the trash folder of the test's home.
int run_with_home_trash(const Folders& f, const std::string& command) {
  const std::string data_home = f.trash.parent_path().string();
  return std::system(
      ("cd '" + f.dst.string() + "' && export XDG_DATA_HOME='" + data_home + "' && " + command + " >/dev/null 2>&1")
          .c_str());
}

// While the Trash is shown its folders are watched: what other programs
// trash or restore meanwhile comes and goes without a refresh.
TEST_F(TrashFrames, TheTrashFollowsWhatOtherProgramsTrashAndRestore) {
  if (std::system("command -v trash-put >/dev/null && command -v trash-restore >/dev/null && "
                  "command -v gio >/dev/null") != 0) {
    GTEST_SKIP() << "trash-cli and gio are needed";
  }
  const fs::path pear = f.temp.file("dst/pear.txt", "pear");
  const fs::path plum = f.temp.file("dst/plum.txt", "plum");
  app->navigate_trash();
  using All = std::vector<std::string>;
  ASSERT_TRUE(frames_until([&] { return shown().empty(); }));

  ASSERT_EQ(run_with_home_trash(f, "trash-put -- '" + pear.string() + "'"), 0);
  EXPECT_TRUE(frames_until([&] { return shown() == All{"pear.txt"}; })) << ::testing::PrintToString(shown());
  ASSERT_EQ(run_with_home_trash(f, "gio trash -- '" + plum.string() + "'"), 0);
  EXPECT_TRUE(frames_until([&] { return shown() == (All{"pear.txt", "plum.txt"}); }))
      << ::testing::PrintToString(shown());
  // trash-restore asks which of the folder's items to restore: the first.
  ASSERT_EQ(run_with_home_trash(f, "echo 0 | trash-restore '" + pear.string() + "'"), 0);
  ASSERT_TRUE(fs::exists(pear));
  EXPECT_TRUE(frames_until([&] { return shown() == All{"plum.txt"}; })) << ::testing::PrintToString(shown());

  // Elsewhere the Trash is not watched.
  ASSERT_TRUE(app->navigate_to_with_history(f.dst));
  ASSERT_TRUE(frames_until([&] { return app->trash_view.watch.watched().empty(); }));
}

// A home with no Trash yet: the first item another program trashes makes
// it, and the Trash shown meanwhile lists that item.
TEST_F(TrashFrames, TheTrashOtherProgramsMakeFirstIsFollowedToo) {
  if (std::system("command -v gio >/dev/null") != 0) GTEST_SKIP() << "gio is needed";
  fs::remove_all(f.trash);
  const fs::path pear = f.temp.file("dst/pear.txt", "pear");
  app->navigate_trash();
  ASSERT_TRUE(frames_until([&] { return shown().empty(); }));
  ASSERT_EQ(run_with_home_trash(f, "gio trash -- '" + pear.string() + "'"), 0);
  ASSERT_TRUE(fs::exists(f.trash / "files/pear.txt"));
  EXPECT_TRUE(frames_until([&] { return shown() == std::vector<std::string>{"pear.txt"}; }))
      << ::testing::PrintToString(shown());
}

TEST(TrashView, AnUnreadableTrashShowsTheAccessMessage) {
  Folders f;
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  fs::create_directories(f.home.files());
  fs::permissions(f.home.files(), fs::perms::none);
  auto app = window_on(f.dst, f.trash);
  app->navigate_trash();
  auto shown = app->trash_displayed_entries();
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().kind(), ErrorKind::Other);
  fs::permissions(f.home.files(), fs::perms::owner_all);
}

}  // namespace
}  // namespace quillmere::native
