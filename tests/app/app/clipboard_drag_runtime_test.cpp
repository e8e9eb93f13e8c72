// The window's clipboard and drops: Copy and Cut on both clipboards, Paste
// taking the desktop's files only when another program wrote them (its
// reading picked up by a later frame), drops onto folders, into the folder
// shown or nowhere, and what each hands to the file operations. The real
// X11 clipboard with xclip on the other side closes the file.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "app/app/window_test_support.h"
#include "app/shortcuts_drag/fake_pasteboard.h"
#include "app/support/headless_toolkit.h"
#include "core/support/private_x_display.h"
#include "core/support/temp_folder.h"
#include "native/app_state/git_checkout_excluded_snapshot.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "native/shortcuts_drag/x11_system_pasteboard.h"
#include "operations/paste_plan.h"
#include "paths/file_url.h"
#include "platform/process_runner.h"
// Last: Xlib's macros would rename names of the headers above.
#include "core/support/hostile_x_owner.h"
#undef Status

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using K = NativeCommandKind;
using Paths = std::vector<fs::path>;

shell::InputEvent dropped(const fs::path& path, float x, float y) {
  shell::InputEvent event;
  event.kind = shell::InputEventKind::FileDropped;
  event.text = path.native();
  event.x = x;
  event.y = y;
  return event;
}

// A window on a folder with two files and a sub-folder, whose pastes and
// drops are recorded where the file operations would take them.
struct Window {
  quillmere::testing::TempFolder temp;
  fs::path a = temp.file("a.txt", "a");
  fs::path b = temp.file("b #1 %.txt", "b");
  fs::path inner = temp.folder("inner");
  quillmere::testing::FakePasteboard* fake = nullptr;
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(temp.path());
  std::vector<NativeFileTransferRequest> handed;
  testing::RecordingFrame frame;

  explicit Window(bool with_pasteboard = true) {
    if (with_pasteboard) {
      auto pasteboard = std::make_unique<quillmere::testing::FakePasteboard>();
      fake = pasteboard.get();
      app->clipboard_drag.pasteboard = NativePasteboardState(std::move(pasteboard));
    }
    app->clipboard_drag.transfer_hand_off = [this](const NativeFileTransferRequest& request) -> Status {
      handed.push_back(request);
      return {};
    };
  }

  void select(Paths paths) { app->state.select_paths(std::move(paths)); }
  // Frames until a reading of the desktop's clipboard has been taken.
  void frames_until_read() {
    for (int i = 0; i < 300 && app->clipboard_drag.pasteboard.read_running; ++i) {
      app->take_pasteboard_reading(frame);
      if (app->clipboard_drag.pasteboard.read_running) std::this_thread::sleep_for(10ms);
    }
  }
};

NativeFileTransferRequest paste_of(Paths sources, DropEffect effect, fs::path destination) {
  return {.kind = NativeFileTransferKind::Paste,
          .sources = std::move(sources),
          .effect = effect,
          .destination = std::move(destination)};
}

NativeFileTransferRequest drop_of(Paths sources, DropEffect effect, fs::path destination) {
  return {.kind = NativeFileTransferKind::Drop,
          .sources = std::move(sources),
          .effect = effect,
          .destination = std::move(destination)};
}

TEST(ClipboardRuntime, CopyAndCutFillTheWindowsClipboardAndTheDesktops) {
  Window w;
  w.select({w.a, w.b});
  w.app->handle_ui_command(K::Copy);
  EXPECT_EQ(w.app->status.error_message, std::nullopt);
  EXPECT_EQ(w.fake->files, (Paths{w.a, w.b}));
  EXPECT_EQ(w.app->clipboard_drag.pasteboard.last_seen_change_count, w.fake->count);
  ASSERT_TRUE(w.app->state.clipboard);
  EXPECT_EQ(w.app->state.clipboard->urls, ClipboardPayload::finder_paths({w.a, w.b}));
  EXPECT_EQ(w.app->state.clipboard->effect, DropEffect::Copy);
  EXPECT_EQ(w.app->status.status_message, format_item_count(2, "status.action.ready_to_copy"));
  ASSERT_TRUE(w.app->status.toast);
  EXPECT_EQ(w.app->status.toast->first, native_format_text("toast.clipboard.copied_files", {{"count", "2"}}));

  w.select({w.inner});
  w.app->handle_ui_command(K::Cut);
  EXPECT_EQ(w.fake->files, (Paths{w.inner}));
  EXPECT_EQ(w.app->state.clipboard->effect, DropEffect::Move);
  EXPECT_EQ(w.app->status.status_message, format_item_count(1, "status.action.ready_to_move"));

  // Nothing selected: an error, and both clipboards stay as they were.
  w.app->state.clear_selection();
  w.app->handle_ui_command(K::Copy);
  EXPECT_EQ(w.app->status.error_message, "no selected real file for copy command");
  EXPECT_EQ(w.fake->files, (Paths{w.inner}));
  EXPECT_EQ(w.app->state.clipboard->effect, DropEffect::Move);

  // A desktop clipboard that refuses: the window's clipboard still holds
  // the copy, and the error line says what failed.
  w.fake->refuse_writes = true;
  w.select({w.a});
  w.app->handle_ui_command(K::Copy);
  EXPECT_EQ(w.app->status.error_message, "failed to write file URLs to the pasteboard");
  EXPECT_EQ(w.app->state.clipboard->urls, ClipboardPayload::finder_paths({w.a}));

  // No display at all: the same.
  Window alone(false);
  alone.select({alone.a});
  alone.app->handle_ui_command(K::Copy);
  EXPECT_EQ(alone.app->status.error_message, "failed to write file URLs to the pasteboard");
  EXPECT_TRUE(alone.app->state.clipboard);
}

TEST(ClipboardRuntime, PasteTakesTheDesktopsFilesOnlyAfterAnotherProgramWroteThem) {
  Window w;
  quillmere::testing::TempFolder elsewhere;
  const fs::path x = elsewhere.file("x.txt", "x");
  const fs::path target = w.inner;

  // Cut, then Paste twice: the window's own clipboard both times, with its
  // Move, and no reading of the desktop's.
  w.select({w.a, w.b});
  w.app->handle_ui_command(K::Cut);
  w.app->navigate_to_with_history(target);
  w.app->handle_ui_command(K::Paste);
  w.app->handle_ui_command(K::Paste);
  EXPECT_EQ(w.fake->reads, 0);
  EXPECT_EQ(w.handed, (std::vector{paste_of({w.a, w.b}, DropEffect::Move, target),
                                   paste_of({w.a, w.b}, DropEffect::Move, target)}));

  // Another program copies a file: the next Paste reads it, in a later
  // frame, and pastes it as a copy.
  w.handed.clear();
  w.fake->other_program_copies_files({x});
  w.app->handle_ui_command(K::Paste);
  EXPECT_EQ(w.app->status.error_message, std::nullopt);
  EXPECT_TRUE(w.handed.empty());
  w.frames_until_read();
  EXPECT_EQ(w.fake->reads, 1);
  EXPECT_EQ(w.handed, (std::vector{paste_of({x}, DropEffect::Copy, target)}));
  // Read once: the next Paste needs no reading.
  w.app->handle_ui_command(K::Paste);
  EXPECT_EQ(w.fake->reads, 1);
  EXPECT_EQ(w.handed.size(), 2u);

  // Another program copies text: the window's clipboard is cleared and
  // nothing is pasted.
  w.handed.clear();
  w.fake->other_program_copies_text();
  w.app->handle_ui_command(K::Paste);
  w.frames_until_read();
  EXPECT_FALSE(w.app->state.clipboard);
  EXPECT_EQ(w.handed, (std::vector{paste_of({}, DropEffect::Copy, target)}));

  // A Cut used up by its moves: the desktop still lists the files, but a
  // Paste does not take them back.
  w.handed.clear();
  w.app->navigate_to_with_history(w.temp.path());
  w.select({w.a});
  w.app->handle_ui_command(K::Cut);
  w.app->state.clipboard.reset();
  w.app->clipboard_drag.pasteboard.ignored_change_count = w.app->clipboard_drag.pasteboard.last_seen_change_count;
  w.app->handle_ui_command(K::Paste);
  w.frames_until_read();
  EXPECT_EQ(w.fake->reads, 2);
  EXPECT_EQ(w.handed, (std::vector{paste_of({}, DropEffect::Copy, w.temp.path())}));
}

TEST(ClipboardRuntime, AFailedReadingPastesNothingAndACopyMeanwhileWins) {
  Window w;
  w.fake->other_program_copies_files({w.a});
  w.fake->read_error = IoError::make(ErrorKind::Other, "the clipboard owner did not answer");
  w.app->handle_ui_command(K::Paste);
  w.frames_until_read();
  EXPECT_EQ(w.app->status.error_message, "the clipboard owner did not answer");
  EXPECT_TRUE(w.handed.empty());
  EXPECT_FALSE(w.app->state.clipboard);

  // A reading that arrives after the window copied something of its own is
  // not taken, and the Paste it served is dropped with it.
  w.fake->read_error.reset();
  w.fake->other_program_copies_files({w.b});
  w.app->handle_ui_command(K::Paste);
  w.select({w.inner});
  w.app->handle_ui_command(K::Copy);
  w.frames_until_read();
  EXPECT_TRUE(w.handed.empty());
  EXPECT_EQ(w.app->state.clipboard->urls, ClipboardPayload::finder_paths({w.inner}));

  // Paste needs a folder shown.
  w.app->navigate_this_pc();
  w.app->handle_ui_command(K::Paste);
  EXPECT_EQ(w.app->status.error_message, "paste destination is not a folder");
}

TEST(ClipboardRuntime, WithoutARecorderAPasteIsQueuedByTheFileOperations) {
  Window w;
  w.app->clipboard_drag.transfer_hand_off = nullptr;
  w.select({w.a});
  w.app->handle_ui_command(K::Copy);
  w.app->handle_ui_command(K::Paste);
  EXPECT_FALSE(w.app->status.error_message);
  EXPECT_TRUE(w.app->status.status_message);
}

TEST(DropRuntime, DroppedFilesLandInTheFolderUnderThePointerOrTheFolderShown) {
  quillmere::testing::TempFolder elsewhere;
  const fs::path x = elsewhere.file("x.txt", "x");
  const fs::path y = elsewhere.file("y.txt", "y");
  struct Case {
    const char* name;
    ImVec2 pointer;
    bool own_drag_back;  // the window's own drag, handed to the clipboard, comes back
    bool items_from_here;
    bool expect_into_inner;
    bool expect_into_shown;
  };
  const Case cases[] = {
      {"onto the folder row", {50, 15}, false, false, true, false},
      {"onto empty space", {50, 400}, false, false, false, true},
      {"items already in the folder, onto empty space", {50, 400}, false, true, false, false},
      {"items already in the folder, onto another folder", {50, 15}, false, true, true, false},
      {"the window's own drag coming back", {50, 400}, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    const Paths items = c.items_from_here ? Paths{w.a, w.b} : Paths{x, y};
    if (c.own_drag_back) {
      FinderExternalDragRequest own;
      own.paths = items;
      w.app->clipboard_drag.drags.finder_drag_request = own;
      w.app->status.status_message = "dragging";
    }
    shell::InputEventList events;
    for (const fs::path& item : items) events.push_back(dropped(item, c.pointer.x, c.pointer.y));
    w.app->take_frame_dropped_files(events);
    // The folder row of "inner" is drawn at 0..200 x 0..30.
    w.app->handle_external_drop_on_folder_rect({0, 0}, {200, 30}, w.inner);
    w.app->finish_frame_external_drop();
    std::vector<NativeFileTransferRequest> expected;
    if (c.expect_into_inner) expected.push_back(drop_of(items, DropEffect::Copy, w.inner));
    if (c.expect_into_shown) expected.push_back(drop_of(items, DropEffect::Copy, w.temp.path()));
    EXPECT_EQ(w.handed, expected);
    EXPECT_FALSE(w.app->clipboard_drag.drags.external_drop_request);
    if (c.own_drag_back) {
      EXPECT_FALSE(w.app->clipboard_drag.drags.finder_drag_request);
      EXPECT_EQ(w.app->status.status_message, std::nullopt);
    }
  }
}

TEST(DropRuntime, HostileDroppedPathsAreLeftOutAndAFolderOntoItselfDoesNothing) {
  Window w;
  quillmere::testing::TempFolder elsewhere;
  const fs::path x = elsewhere.file("x.txt", "x");
  shell::InputEventList events{dropped("relative/path.txt", 5, 400), dropped("/", 5, 400),
                               dropped(elsewhere.path() / "..", 5, 400), dropped(x, 5, 400)};
  w.app->take_frame_dropped_files(events);
  w.app->finish_frame_external_drop();
  EXPECT_EQ(w.handed, (std::vector{drop_of({x}, DropEffect::Copy, w.temp.path())}));

  // A folder dropped onto itself: nothing handed over, the status cleared.
  w.handed.clear();
  w.app->status.status_message = "1 item ready to drag.";
  EXPECT_TRUE(
      w.app->drop_drag_payload_on_folder(w.inner, DragDropPayload::from_paths(DropEffect::Move, {w.a, w.inner})));
  EXPECT_TRUE(w.handed.empty());
  EXPECT_EQ(w.app->status.status_message, std::nullopt);
  EXPECT_EQ(w.app->status.error_message, std::nullopt);
  // The same through a link to it, or spelled with a trailing separator.
  const fs::path link = w.temp.path() / "link to inner";
  fs::create_directory_symlink(w.inner, link);
  EXPECT_TRUE(w.app->drop_drag_payload_on_folder(w.inner, DragDropPayload::from_paths(DropEffect::Move, {link})));
  EXPECT_TRUE(
      w.app->drop_drag_payload_on_folder(w.inner / "", DragDropPayload::from_paths(DropEffect::Move, {w.inner})));
  EXPECT_TRUE(w.handed.empty());

  // A folder dropped into its own descendant reaches the planner, which
  // refuses it rather than copy the folder into itself.
  const fs::path deeper = w.temp.folder("inner/deeper");
  EXPECT_TRUE(w.app->drop_drag_payload_on_folder(deeper, DragDropPayload::from_paths(DropEffect::Copy, {w.inner})));
  ASSERT_EQ(w.handed.size(), 1u);
  const NativeFileTransferRequest& request = w.handed.front();
  ClipboardPayload payload{.urls = ClipboardPayload::finder_paths(request.sources), .effect = request.effect};
  Result<PasteAnalysis> planned = PastePlan::analyze_destination_avoiding(payload, request.destination, {});
  ASSERT_FALSE(planned);
  EXPECT_EQ(planned.error().message(), "cannot paste a folder into itself or its descendant");
}

TEST(DropRuntime, AGitItemThatIsNotCheckedOutTakesNoDrop) {
  Window w;
  quillmere::testing::TempFolder elsewhere;
  const fs::path x = elsewhere.file("x.txt", "x");
  testing::make_git_placeholder_folder(*w.app, w.inner);
  w.app->take_frame_dropped_files({dropped(x, 50, 15)});
  w.app->handle_external_drop_on_folder_rect({0, 0}, {200, 30}, w.inner);
  w.app->finish_frame_external_drop();
  EXPECT_TRUE(w.handed.empty());
  EXPECT_EQ(w.app->status.error_message, native_git_checkout_excluded_blocked_error().display_text());
}

TEST(DropRuntime, FilesDroppedWhileADialogIsOpenAreIgnored) {
  quillmere::testing::TempFolder elsewhere;
  const fs::path x = elsewhere.file("x.txt", "x");
  struct Case {
    const char* name;
    std::function<void(NativeQuillmereApp&)> open;
  };
  const Case cases[] = {
      {"file-operation error",
       [](NativeQuillmereApp& app) { app.file_operation_dialogs.file_operation_error_dialog.emplace(); }},
      {"delete confirmation",
       [](NativeQuillmereApp& app) { app.file_operation_dialogs.delete_confirmation.emplace(); }},
      {"properties", [](NativeQuillmereApp& app) { app.dialogs.properties.summary.emplace(); }},
      {"shortcut error", [](NativeQuillmereApp& app) { app.dialogs.shortcut_error_dialog.emplace(); }},
      {"open with", [](NativeQuillmereApp& app) { app.system_dialogs.open_with_dialog.emplace(); }},
      {"network error", [](NativeQuillmereApp& app) { app.system_dialogs.network_error_dialog.emplace(); }},
      {"about", [](NativeQuillmereApp& app) { app.system_dialogs.about_dialog_open = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    c.open(*w.app);
    // Onto the folder row and onto empty space: neither takes the files,
    // and they do not wait for the dialog to close.
    w.app->take_frame_dropped_files({dropped(x, 50, 15)});
    w.app->handle_external_drop_on_folder_rect({0, 0}, {200, 30}, w.inner);
    w.app->finish_frame_external_drop();
    w.app->take_frame_dropped_files({dropped(x, 50, 400)});
    w.app->finish_frame_external_drop();
    EXPECT_TRUE(w.handed.empty());
    EXPECT_FALSE(w.app->clipboard_drag.drags.external_drop_request);
  }
}

TEST(DragRuntime, ADragOfTheSelectionAndItsHandOffToTheClipboard) {
  Window w;
  Result<DragDropPayload> none = w.app->begin_drag_for_selection(DropEffect::Move);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "no selected real file for drag command");

  w.select({w.a, w.b});
  Result<FinderExternalDragRequest> request = w.app->prepare_finder_external_drag_for_selection(DropEffect::Move);
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->clipboard_fallback);
  EXPECT_EQ(w.app->status.status_message, format_item_count(2, "status.action.ready_for_finder_clipboard"));
  w.app->handle_finder_external_drag(*request);
  EXPECT_EQ(w.fake->files, (Paths{w.a, w.b}));
  EXPECT_EQ(w.app->status.status_message, format_item_count(2, "status.action.synced_finder_clipboard"));
  // The window's clipboard is not the drag's: a Paste now takes the
  // desktop's, which holds the dragged items as a copy.
  EXPECT_FALSE(w.app->state.clipboard);
  w.app->handle_ui_command(K::Paste);
  w.frames_until_read();
  EXPECT_EQ(w.handed, (std::vector{paste_of({w.a, w.b}, DropEffect::Copy, w.temp.path())}));
}

// The box of what `list` painted in `colour`, none when nothing was.
std::optional<std::pair<ImVec2, ImVec2>> box_painted_in(const ImDrawList& list, ImU32 colour) {
  std::optional<std::pair<ImVec2, ImVec2>> box;
  for (const ImDrawVert& vertex : list.VtxBuffer) {
    if (vertex.col != colour) continue;
    if (!box) box = std::pair(vertex.pos, vertex.pos);
    box->first = ImVec2(std::min(box->first.x, vertex.pos.x), std::min(box->first.y, vertex.pos.y));
    box->second = ImVec2(std::max(box->second.x, vertex.pos.x), std::max(box->second.y, vertex.pos.y));
  }
  return box;
}

// The window's own drags in the toolkit: two rows of the test's own that
// hand their items to the window's drag code, and a pointer that moves
// from one to the other, or out of the window.
class ToolkitDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    quillmere::testing::prepare_headless_toolkit_io({400, 300});
    frame({10, 10}, false);
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  const FileEntry& entry(const fs::path& path) {
    for (const FileEntry& listed : w_.app->state.entries) {
      if (listed.path_is(path)) return listed;
    }
    throw std::runtime_error("not listed");
  }

  // One frame with the pointer at `at`, the primary button held or not.
  void frame(ImVec2 at, bool held, bool alt = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    io.MouseDown[0] = held;
    io.KeyAlt = alt;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("rows", nullptr, ImGuiWindowFlags_NoDecoration);
    for (const fs::path& path : {w_.a, w_.inner}) {
      ImGui::Selectable(path.filename().c_str());
      rows_[path == w_.a ? 0 : 1] = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
      w_.app->show_file_view_item_drag_and_drop(entry(path));
    }
    // A folder-tree row of "inner" as a rectangle at the right.
    w_.app->handle_internal_drag_drop_on_folder_rect(tree_row_.first, tree_row_.second, w_.inner);
    w_.app->take_drag_out_end(w_.frame);
    w_.app->hand_drag_leaving_window_to_other_apps(w_.frame, {0, 0}, io.DisplaySize);
    if (observe_) {
      // The drag label over the whole window, and a status bar along its
      // foot whose texts are read.
      w_.app->paint_window_drag_label({0, 0}, io.DisplaySize);
      ImGui::SetCursorScreenPos({0, io.DisplaySize.y - 28});
      ImGui::BeginChild("status", {io.DisplaySize.x, 28});
      ImGui::LogToBuffer();
      std::vector<NativeQuillmereCommand> raised;
      w_.app->show_status_bar(raised);
      status_text_ = GImGui->LogBuffer.c_str();
      ImGui::LogFinish();
      ImGui::EndChild();
    }
    ImGui::End();
    ImGui::Render();
  }
  // The box of the drag label's outline on the foreground, none when not painted.
  std::optional<std::pair<ImVec2, ImVec2>> label_box() const {
    return box_painted_in(*ImGui::GetForegroundDrawList(), IM_COL32(0, 120, 215, 255));
  }
  ImVec2 centre(int row) const {
    return {(rows_[row].first.x + rows_[row].second.x) / 2, (rows_[row].first.y + rows_[row].second.y) / 2};
  }
  // Press on the row of "a.txt" and move in steps to `to`.
  void press_a_and_move_to(ImVec2 to) {
    frame(centre(0), false);
    frame(centre(0), true);
    const ImVec2 from = centre(0);
    for (int step = 1; step <= 4; ++step) {
      const float t = static_cast<float>(step) / 4;
      frame({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, true);
    }
  }

  const std::pair<ImVec2, ImVec2> tree_row_{ImVec2(300, 40), ImVec2(390, 60)};
  bool observe_ = false;
  std::string status_text_;
  Window w_;
  ImGuiContext* context_ = nullptr;
  std::pair<ImVec2, ImVec2> rows_[2];
};

TEST_F(ToolkitDrag, ARowDroppedOntoAFolderMovesOnOneVolumeAndCopiesWithAlt) {
  press_a_and_move_to(centre(1));
  EXPECT_EQ(w_.app->status.status_message, format_item_count(1, "status.action.ready_to_drag"));
  frame(centre(1), false);
  EXPECT_EQ(w_.handed, (std::vector{drop_of({w_.a}, DropEffect::Move, w_.inner)}));
  EXPECT_FALSE(w_.app->clipboard_drag.drags.drag_payload);

  // Alt at the release copies.
  w_.handed.clear();
  frame({10, 290}, false);
  press_a_and_move_to(centre(1));
  frame(centre(1), false, true);
  EXPECT_EQ(w_.handed, (std::vector{drop_of({w_.a}, DropEffect::Copy, w_.inner)}));

  // Released over the folder-tree row: the same drop.
  w_.handed.clear();
  frame({10, 290}, false);
  press_a_and_move_to({350, 50});
  frame({350, 50}, false);
  EXPECT_EQ(w_.handed, (std::vector{drop_of({w_.a}, DropEffect::Move, w_.inner)}));

  // A folder that is a Git item not checked out takes nothing, as a row of
  // the view or of the tree.
  w_.handed.clear();
  testing::make_git_placeholder_folder(*w_.app, w_.inner);
  for (ImVec2 target : {centre(1), ImVec2(350, 50)}) {
    w_.app->status.error_message.reset();
    frame({10, 290}, false);
    press_a_and_move_to(target);
    frame(target, false);
    EXPECT_TRUE(w_.handed.empty());
    EXPECT_EQ(w_.app->status.error_message, native_git_checkout_excluded_blocked_error().display_text());
  }
}

TEST_F(ToolkitDrag, TheDragIsToldBesideThePointerAndInTheStatusBar) {
  // A window wide enough for the bar to show its texts whole.
  ImGui::GetIO().DisplaySize = {1000, 300};
  observe_ = true;
  frame(centre(0), false);
  EXPECT_FALSE(label_box());
  EXPECT_EQ(status_text_.find("Dragging"), std::string::npos);

  press_a_and_move_to({100, 120});
  ASSERT_TRUE(w_.app->clipboard_drag.drags.drag_payload);
  const std::string told = "Dragging 1 item to move.";
  EXPECT_NE(status_text_.find(told), std::string::npos) << status_text_;
  // The label starts 14 points right of and below the pointer, as wide as
  // its text and 10 points each side, in place of the toolkit's tooltip
  // (the outline's smoothing reaches a point past the box on each side).
  auto box = label_box();
  ASSERT_TRUE(box);
  const float text_width = ImGui::CalcTextSize(told.c_str()).x;
  EXPECT_NEAR(box->first.x, 114 - 1, 0.5);
  EXPECT_NEAR(box->first.y, 134 - 1, 0.5);
  EXPECT_NEAR(box->second.x - box->first.x, text_width + 20 + 2, 0.5);
  EXPECT_EQ(ImGui::FindWindowByName("##Tooltip_00"), nullptr);
  // Near the window's right and bottom edges it moves back inside.
  frame({995, 290}, true);
  box = label_box();
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->second.x, 1000 + 1, 0.5);
  EXPECT_NEAR(box->second.y, 300 + 1, 0.5);
  EXPECT_LT(box->first.y, 290);

  // Let go over nothing: the label and the segment are gone.
  for (int i = 0; i < 3; ++i) frame({200, 120}, false);
  EXPECT_FALSE(label_box());
  EXPECT_EQ(status_text_.find("Dragging"), std::string::npos);

  // A drag carried to other programs is told by the status bar as well.
  w_.app->clipboard_drag.drags.dragged_out_payload =
      DragDropPayload::from_paths(DropEffect::Move, {w_.a, w_.a.parent_path() / "b", w_.a.parent_path() / "c"});
  frame({200, 120}, false);
  EXPECT_NE(status_text_.find("Dragging 3 items to copy."), std::string::npos) << status_text_;
  EXPECT_FALSE(label_box());
}

TEST_F(ToolkitDrag, TheStatusBarLinksTheWebSiteOnlyWhenItHasAnAddress) {
  ImGui::GetIO().DisplaySize = {1000, 300};
  observe_ = true;
  w_.app->web_site = "";
  frame({10, 10}, false);
  EXPECT_EQ(status_text_.find("https://"), std::string::npos) << status_text_;
  w_.app->web_site = "https://example.org/quillmere";
  frame({10, 10}, false);
  EXPECT_NE(status_text_.find("https://example.org/quillmere"), std::string::npos) << status_text_;
}

TEST_F(ToolkitDrag, ADragLeavingTheWindowLeavesItsItemsOnTheClipboardOnce) {
  press_a_and_move_to({500, 150});
  EXPECT_EQ(w_.fake->files, (Paths{w_.a}));
  EXPECT_EQ(w_.app->status.status_message, format_item_count(1, "status.action.ready_for_finder_clipboard"));
  EXPECT_EQ(ImGui::GetDragDropPayload(), nullptr);
  EXPECT_FALSE(w_.app->clipboard_drag.drags.drag_payload);
  // Outside, inside again and released over the folder: no second write and
  // no drop, and the window's clipboard is not the drag's.
  const std::uint64_t written = w_.fake->count;
  frame({520, 150}, true);
  frame(centre(1), true);
  frame(centre(1), false);
  EXPECT_EQ(w_.fake->count, written);
  EXPECT_TRUE(w_.handed.empty());
  EXPECT_FALSE(w_.app->state.clipboard);
  // Files that come back from the other program as a drop are the window's
  // own drag: not dropped again.
  w_.app->take_frame_dropped_files({dropped(w_.a, 200, 290)});
  w_.app->finish_frame_external_drop();
  EXPECT_TRUE(w_.handed.empty());
}

// Where the desktop's drags can start, a drag leaving the window is handed
// to them: nothing is written or dropped until they report its end.
class ToolkitDragOut : public ToolkitDrag {
 protected:
  void SetUp() override {
    ToolkitDrag::SetUp();
    w_.fake->drags_out = true;
    w_.frame.window_id = 42;
  }
  // "a.txt" dragged out of the window; the desktop's drag has it.
  void drag_a_out() {
    const int let_go_before = w_.frame.pointer_let_go;
    press_a_and_move_to({500, 150});
    ASSERT_EQ(w_.fake->drag_out_requests.size(), 1u);
    const NativeDragOutRequest& request = w_.fake->drag_out_requests.front();
    EXPECT_EQ(request.paths, (Paths{w_.a}));
    EXPECT_EQ(request.origin_window, 42u);
    EXPECT_EQ(w_.frame.pointer_let_go, let_go_before + 1);
    EXPECT_EQ(w_.app->status.status_message, format_item_count(1, "status.action.dragging_finder"));
    EXPECT_EQ(ImGui::GetDragDropPayload(), nullptr);
    EXPECT_EQ(w_.fake->count, 0u);
    w_.fake->drag_out_now = NativeDragOutState::OverOtherApp;
    frame({520, 150}, true);
    EXPECT_EQ(w_.app->clipboard_drag.drags.drag_out_state, NativeDragOutState::OverOtherApp);
    // Moving on outside starts no second drag.
    EXPECT_EQ(w_.fake->drag_out_requests.size(), 1u);
  }
};

TEST_F(ToolkitDragOut, TheEndOfADragOutDecidesWhatTheWindowShowsAndWrites) {
  struct Case {
    const char* name;
    NativeDragOutEnd end;
    std::optional<std::string> status;
    bool on_clipboard;
  };
  const Case cases[] = {
      {"taken",
       {.kind = NativeDragOutEndKind::Dropped, .finished = true, .accepted = true},
       format_item_count(1, "status.action.dropped_other_app"),
       false},
      {"not taken",
       {.kind = NativeDragOutEndKind::Dropped, .finished = true, .accepted = false},
       format_item_count(1, "status.action.not_taken_other_app"),
       false},
      {"no answer",
       {.kind = NativeDragOutEndKind::Dropped},
       format_item_count(1, "status.action.not_taken_other_app"),
       false},
      {"cancelled", {.kind = NativeDragOutEndKind::Cancelled}, std::nullopt, false},
      {"plain window",
       {.kind = NativeDragOutEndKind::ReleasedOverPlainWindow},
       format_item_count(1, "status.action.ready_for_finder_clipboard"),
       true},
      {"failed",
       {.kind = NativeDragOutEndKind::Failed},
       format_item_count(1, "status.action.ready_for_finder_clipboard"),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w_.fake->drag_out_requests.clear();
    w_.fake->files.reset();
    w_.fake->count = 0;
    drag_a_out();
    w_.fake->drag_out_now = NativeDragOutState::Idle;
    w_.fake->drag_out_end = c.end;
    frame({520, 150}, false);
    EXPECT_EQ(w_.app->status.status_message, c.status);
    EXPECT_EQ(w_.fake->files, c.on_clipboard ? std::optional(Paths{w_.a}) : std::nullopt);
    EXPECT_EQ(w_.app->clipboard_drag.drags.drag_out_state, NativeDragOutState::Idle);
    EXPECT_FALSE(w_.app->clipboard_drag.drags.dragged_out_payload);
    // Nothing was moved or dropped by the window.
    EXPECT_TRUE(w_.handed.empty());
    EXPECT_TRUE(fs::exists(w_.a));
    frame({10, 290}, false);
  }
}

TEST_F(ToolkitDragOut, ADragThatComesBackIsTheWindowsOwnAgainAndDropsOnAFolder) {
  drag_a_out();
  w_.fake->drag_out_end = NativeDragOutEnd{.kind = NativeDragOutEndKind::Returned};
  // The pointer the window knows is still where the drag left: it is not
  // handed out again before the window has seen it inside.
  frame({500, 150}, true);
  EXPECT_EQ(w_.frame.pointer_taken_back, 1);
  frame({500, 150}, true);
  EXPECT_EQ(w_.fake->drag_out_requests.size(), 1u);
  frame(centre(1), true);
  frame(centre(1), true);
  ASSERT_NE(ImGui::GetDragDropPayload(), nullptr);
  frame(centre(1), false);
  EXPECT_EQ(w_.handed, (std::vector{drop_of({w_.a}, DropEffect::Move, w_.inner)}));
  EXPECT_FALSE(w_.app->clipboard_drag.drags.drag_payload);
  EXPECT_EQ(w_.fake->count, 0u);
}

// The window's own drag over the real folder tree: a file row of the test's
// own on the left, the tree of the window's folder (its own row, then
// "inner") in a child on the right.
class NavigationDropMark : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    quillmere::testing::prepare_headless_toolkit_io({600, 300});
    frame({10, 290}, false);
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  void frame(ImVec2 at, bool held) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    io.MouseDown[0] = held;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("window", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::Selectable(w_.a.filename().c_str(), false, 0, {200, 0});
    file_row_ = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    for (const FileEntry& listed : w_.app->state.entries) {
      if (listed.path_is(w_.a)) w_.app->show_file_view_item_drag_and_drop(listed);
    }
    ImGui::SetCursorScreenPos({300, 20});
    ImGui::BeginChild("tree", {280, 260});
    tree_draw_ = ImGui::GetWindowDrawList();
    tree_left_ = ImGui::GetWindowPos().x + ImGui::GetStyle().WindowPadding.x;
    tree_right_ = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    tree_top_ = ImGui::GetCursorScreenPos().y;
    w_.app->show_navigation_folder_tree();
    ImGui::EndChild();
    ImGui::End();
    ImGui::Render();
  }
  // The middle of tree row `index`, 22 points each.
  ImVec2 tree_row(int index) const { return {(tree_left_ + tree_right_) / 2, tree_top_ + 22.0f * index + 11}; }
  void press_file_and_move_to(ImVec2 to) {
    const ImVec2 from((file_row_.first.x + file_row_.second.x) / 2, (file_row_.first.y + file_row_.second.y) / 2);
    frame(from, false);
    frame(from, true);
    for (int step = 1; step <= 4; ++step) {
      const float t = static_cast<float>(step) / 4;
      frame({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, true);
    }
  }
  // The box of the accepting mark's fill in the tree, none when not painted
  // (its anti-aliased fill sits half a point inside the rectangle).
  std::optional<std::pair<ImVec2, ImVec2>> mark() const {
    return box_painted_in(*tree_draw_, IM_COL32(0, 120, 215, 28));
  }

  Window w_;
  ImGuiContext* context_ = nullptr;
  ImDrawList* tree_draw_ = nullptr;
  std::pair<ImVec2, ImVec2> file_row_;
  float tree_left_ = 0, tree_right_ = 0, tree_top_ = 0;
};

TEST_F(NavigationDropMark, TheWindowsDragMarksTheTreeRowUnderItButNotTheCurrentFolder) {
  ASSERT_TRUE(w_.app->navigation_tree.snapshot);
  ASSERT_EQ(w_.app->navigation_tree.snapshot->rows.size(), 2u);
  // No drag: the pointer over "inner" marks nothing.
  frame(tree_row(1), false);
  EXPECT_FALSE(mark());

  // Held over "inner": 14 points in from the row's sides, its 22 points high.
  press_file_and_move_to(tree_row(1));
  ASSERT_TRUE(ImGui::GetDragDropPayload());
  const auto box = mark();
  ASSERT_TRUE(box);
  const float top = tree_top_ + 22;
  EXPECT_NEAR(box->first.x, tree_left_ + 14, 1);
  EXPECT_NEAR(box->second.x, tree_right_ - 14, 1);
  EXPECT_NEAR(box->first.y, top, 1);
  EXPECT_NEAR(box->second.y, top + 22, 1);

  // Over the window's own folder, highlighted in the tree: no mark.
  frame(tree_row(0), true);
  EXPECT_FALSE(mark());
  // Below the last row: none either.
  frame({tree_row(1).x, tree_top_ + 60}, true);
  EXPECT_FALSE(mark());

  // Released over "inner": the drop the mark promised.
  frame(tree_row(1), true);
  EXPECT_TRUE(mark());
  frame(tree_row(1), false);
  EXPECT_EQ(w_.handed, (std::vector{drop_of({w_.a}, DropEffect::Move, w_.inner)}));
  frame(tree_row(1), false);
  EXPECT_FALSE(mark());
}

// The window against the X11 clipboard of a private display, with xclip as
// the other program.
class ClipboardRuntimeWithXclip : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.ready() || !quillmere::testing::program_on_path("xclip")) GTEST_SKIP() << "needs Xvfb and xclip";
    auto pasteboard = native_open_x11_system_pasteboard(display_.name());
    ASSERT_NE(pasteboard, nullptr);
    w_.app->clipboard_drag.pasteboard = NativePasteboardState(std::move(pasteboard));
  }

  std::optional<std::string> xclip_output(const std::string& target) {
    platform::ProcessRequest request{.arguments = {"xclip", "-o", "-selection", "clipboard", "-t", target}};
    request.environment = {{"DISPLAY", display_.name()}};
    request.time_limit = 10s;
    request.discard_error = true;
    auto outcome = platform::run_process(request);
    if (!outcome || !outcome->succeeded()) return std::nullopt;
    return outcome->standard_output;
  }

  // xclip owns the clipboard with the list, until the test ends.
  std::unique_ptr<quillmere::testing::BackgroundProgram> xclip_owner(const std::string& list) {
    NativeSystemPasteboard& pasteboard = *w_.app->clipboard_drag.pasteboard.pasteboard;
    const std::uint64_t before = pasteboard.change_count();
    auto owner = std::make_unique<quillmere::testing::BackgroundProgram>(
        std::vector<std::string>{"xclip", "-i", "-quiet", "-selection", "clipboard", "-t", "text/uri-list"},
        display_.name(), list);
    for (int i = 0; i < 500 && pasteboard.change_count() == before; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GT(pasteboard.change_count(), before);
    return owner;
  }

  quillmere::testing::PrivateXDisplay display_;
  Window w_{false};
};

TEST_F(ClipboardRuntimeWithXclip, CopiedFilesPasteInXclipAndXclipsPasteHere) {
  w_.select({w_.a, w_.b});
  w_.app->handle_ui_command(K::Copy);
  ASSERT_EQ(w_.app->status.error_message, std::nullopt);
  const std::string urls = file_url_from_path(w_.a) + "\r\n" + file_url_from_path(w_.b) + "\r\n";
  EXPECT_EQ(xclip_output("text/uri-list"), urls);
  EXPECT_EQ(xclip_output("x-special/gnome-copied-files"),
            "copy\n" + file_url_from_path(w_.a) + "\n" + file_url_from_path(w_.b));

  // xclip takes the clipboard with two other files; Ctrl+V pastes those.
  quillmere::testing::TempFolder elsewhere;
  const fs::path x = elsewhere.file("한글 이름.txt", "x");
  const fs::path y = elsewhere.file("with space", "y");
  auto owner = xclip_owner(file_url_from_path(x) + "\r\n" + file_url_from_path(y) + "\r\n");
  w_.app->handle_ui_command(K::Paste);
  w_.frames_until_read();
  EXPECT_EQ(w_.app->status.error_message, std::nullopt);
  EXPECT_EQ(w_.handed, (std::vector{paste_of({x, y}, DropEffect::Copy, w_.temp.path())}));
}

TEST_F(ClipboardRuntimeWithXclip, HostileListsAndSilentOwnersPasteNothing) {
  // Only foreign or broken items: the window's clipboard is cleared and
  // nothing reaches the file operations.
  w_.select({w_.a});
  w_.app->handle_ui_command(K::Copy);
  {
    auto owner = xclip_owner(
        "http://example.com/a\r\nsftp://host/b\r\nsmb://server/c\r\nfile://otherhost/etc/passwd\r\nrelative/d\r\n"
        "file:///\r\nfile:///tmp/..\r\nfile:///tmp/a%00b\r\n");
    w_.app->handle_ui_command(K::Paste);
    w_.frames_until_read();
  }
  EXPECT_FALSE(w_.app->state.clipboard);
  EXPECT_EQ(w_.handed, (std::vector{paste_of({}, DropEffect::Copy, w_.temp.path())}));

  // An owner that never answers: after the time limit the error line says
  // so and nothing is pasted, while frames go on meanwhile.
  w_.handed.clear();
  quillmere::testing::HostileOwner silent(display_.name(), quillmere::testing::Misbehaviour::NeverAnswers);
  const auto started = std::chrono::steady_clock::now();
  w_.app->handle_ui_command(K::Paste);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
  w_.frames_until_read();
  EXPECT_EQ(w_.app->status.error_message, "the clipboard owner did not answer");
  EXPECT_TRUE(w_.handed.empty());
}

}  // namespace
}  // namespace quillmere::native
