/*
 * Checks the decisions behind drag and drop as plain functions: paths, input events and rectangles
 * go in, and an effect, a request or a yes or no comes out, so no window is opened. Path rules run
 * against real folders and links, because devices and canonical paths can't be judged from text
 * alone. Event rules turn one frame's events into a drop request or a hover position, and later
 * checks place that result against a folder, a row or the window. Most tests are tables whose rows
 * name an input and the expected answer.
 */
#include "native/shortcuts_drag/drag_drop_rules.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <tuple>

#include "core/support/temp_folder.h"
#include "native/shortcuts_drag/drop_effect.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// A folder on another device than the test folder: /dev/shm, a memory file
// system of its own.
class OtherDeviceFolder {
 public:
  // mkdtemp replaces the X characters inside pattern itself, so pattern holds the real name
  // afterwards. On failure path_ stays empty, which the test takes as a reason to skip.
  OtherDeviceFolder() {
    std::string pattern = "/dev/shm/quillmere-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~OtherDeviceFolder() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// lstat gives the device of a link itself rather than of its target. A path that can't be read
// gives 0.
dev_t device_of(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_dev : 0;
}

TEST(DropEffect, ModifiersFirstThenTheVolumesDecide) {
  testing::TempFolder temp;
  OtherDeviceFolder shm;
  // With both folders on one device, the rows that expect Copy across volumes would have nothing
  // to tell apart.
  if (shm.path().empty() || device_of(shm.path()) == device_of(temp.path())) {
    GTEST_SKIP() << "needs /dev/shm on a device of its own";
  }
  const fs::path here = temp.file("here.txt");
  const fs::path also_here = temp.folder("folder");
  const fs::path destination = temp.folder("destination");
  const fs::path there = shm.path() / "there.txt";
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // device is looked up.
  std::ofstream(there) << "x";
  const fs::path shm_destination = shm.path() / "destination";
  fs::create_directory(shm_destination);
  // A link is judged by itself, not by what it points to; a destination
  // link by its folder.
  const fs::path link_here_to_there = temp.path() / "link";
  // The link lies on the test folder's device and its target on the other, so following it would
  // turn the expected Move into Copy.
  fs::create_symlink(there, link_here_to_there);
  const fs::path destination_link_to_shm = temp.path() / "to-shm";
  // Here the link has to be followed: its own device is the test folder's, yet a drop through it
  // lands on the other one.
  fs::create_directory_symlink(shm_destination, destination_link_to_shm);

  const shell::Modifiers none{};
  const shell::Modifiers control{.control = true};
  const shell::Modifiers alt{.alt = true};
  const shell::Modifiers both{.control = true, .alt = true};
  struct Case {
    const char* what;
    shell::Modifiers modifiers;
    std::vector<fs::path> sources;
    fs::path destination;
    DropEffect effect;
  };
  // Control gives Move and Alt gives Copy whatever the volumes are. With neither, Move needs
  // sources that all share the destination's device. A single source from elsewhere, an empty list
  // or a path that is gone gives Copy, which leaves the sources where they are.
  const Case cases[] = {
      {"same volume", none, {here, also_here}, destination, DropEffect::Move},
      {"another volume", none, {there}, destination, DropEffect::Copy},
      {"one of them from another volume", none, {here, there}, destination, DropEffect::Copy},
      {"into another volume", none, {here}, shm_destination, DropEffect::Copy},
      {"Control across volumes", control, {there}, destination, DropEffect::Move},
      {"Alt on one volume", alt, {here}, destination, DropEffect::Copy},
      {"Control wins over Alt", both, {here}, destination, DropEffect::Move},
      {"a link on this volume to a file on another", none, {link_here_to_there}, destination, DropEffect::Move},
      {"a destination that leads to another volume", none, {here}, destination_link_to_shm, DropEffect::Copy},
      {"nothing dragged", none, {}, destination, DropEffect::Copy},
      {"a source that is gone", none, {temp.path() / "gone"}, destination, DropEffect::Copy},
      {"a destination that is gone", none, {here}, temp.path() / "gone", DropEffect::Copy},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drop_effect_for_destination(c.modifiers, c.sources, c.destination), c.effect) << c.what;
  }
}

TEST(DragDropRules, SameLocation) {
  testing::TempFolder temp;
  const fs::path folder = temp.folder("a/b");
  fs::create_directory_symlink(folder, temp.path() / "link");
  struct Case {
    fs::path first;
    fs::path second;
    bool same;
  };
  // The first rows name paths that need not exist, so they must match by components. The link and
  // the path with dots match after both sides are resolved, while two missing names in one folder
  // stay different.
  const Case cases[] = {
      {"/x/y", "/x/y", true},
      {"/x/y/", "/x//y", true},              // by components, though neither exists
      {folder, temp.path() / "link", true},  // by canonical paths
      {folder, temp.path() / "a/./b/../b", true},
      {folder, temp.path() / "a", false},
      {"/x/y", "/x/z", false},
      {temp.path() / "gone", temp.path() / "gone2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(native_same_location(c.first, c.second), c.same) << c.first << " " << c.second;
}

// Many items dropped from one folder are typed by one read of it; the folder
// itself, a link to it and a link to a file must still be told apart, with
// few items as with many.
TEST(DragDropRules, ADropHoldsTheFolderItselfOnlyWhenOneItemLeadsToIt) {
  testing::TempFolder temp;
  const fs::path target = temp.folder("target");
  const fs::path source = temp.folder("source");
  std::vector<fs::path> files;
  // The 200 plain files are the crowd; the links and the other folder added below are the entries
  // that could be mistaken for the target.
  for (int i = 0; i < 200; ++i) files.push_back(temp.file("source/file-" + std::to_string(i) + ".txt", "x"));
  fs::create_directory_symlink(target, source / "to-target");
  fs::create_symlink(files.front(), source / "to-file");
  temp.folder("source/other-folder");
  // Runs the same checks with 3 and with 200 plain files, so a shortcut taken for large drops has
  // to give the answers of the small one.
  for (const std::size_t count : {std::size_t{3}, files.size()}) {
    std::vector<fs::path> dropped(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(count));
    // None of these three leads to the target: a link to a file, a different folder and a name
    // that doesn't exist. The answer must stay false with all of them in the list.
    dropped.push_back(source / "to-file");
    dropped.push_back(source / "other-folder");
    dropped.push_back(source / "gone.txt");
    EXPECT_FALSE(native_any_same_location(dropped, target)) << count;
    dropped.push_back(source / "to-target");
    EXPECT_TRUE(native_any_same_location(dropped, target)) << count;
    // Replaces the link with the folder itself, so the second true answer does not rest on the
    // link.
    dropped.back() = target;
    EXPECT_TRUE(native_any_same_location(dropped, target)) << count;
  }
}

// Builds the event for one dropped file; a drop of several files is several such events in one
// list.
shell::InputEvent dropped(std::string path, float x, float y) {
  shell::InputEvent event;
  event.kind = shell::InputEventKind::FileDropped;
  event.text = std::move(path);
  event.x = x;
  event.y = y;
  return event;
}

TEST(DragDropRules, TheFramesDroppedFilesBecomeOneRequest) {
  shell::InputEvent key;
  key.kind = shell::InputEventKind::Key;
  EXPECT_EQ(native_external_drop_request_from_events({key}), std::nullopt);

  // Of the five dropped paths two survive: the relative path, the root and the path ending in two
  // dots are left out, and the key event between them is passed over. The position is 40, 50, from
  // the last event, not 5, 6 from the first. The effect is Copy although no modifier or volume is
  // given.
  const auto request = native_external_drop_request_from_events(
      {dropped("/home/u/a.txt", 5, 6), key, dropped("relative.txt", 7, 8), dropped("/", 9, 9),
       dropped("/home/u/..", 9, 9), dropped("/home/u/b c", 40, 50)});
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->paths, (std::vector<fs::path>{"/home/u/a.txt", "/home/u/b c"}));
  ASSERT_TRUE(request->position.has_value());
  EXPECT_EQ(request->position->x, 40);
  EXPECT_EQ(request->position->y, 50);
  EXPECT_EQ(request->effect, DropEffect::Copy);

  // Edges belong to the folder; outside, or with no position, it is not taken.
  EXPECT_TRUE(native_external_drop_is_inside(*request, {40, 50}, {60, 70}));
  // The drop point 40, 50 is this rectangle's far corner and was the near corner of the one
  // before, so both ends are inclusive. Moving the left edge to 41 is enough to put the point
  // outside.
  EXPECT_TRUE(native_external_drop_is_inside(*request, {0, 0}, {40, 50}));
  EXPECT_FALSE(native_external_drop_is_inside(*request, {41, 0}, {60, 70}));
  NativeExternalDropRequest no_position = *request;
  no_position.position.reset();
  EXPECT_FALSE(native_external_drop_is_inside(no_position, {0, 0}, {1000, 1000}));
}

TEST(DragDropRules, ADropNoFolderTookGoesIntoTheCurrentFolderOnlyWhenItBringsSomethingNew) {
  testing::TempFolder temp;
  const fs::path current = temp.folder("current");
  const fs::path inside = temp.file("current/in.txt");
  const fs::path elsewhere = temp.file("other/out.txt");
  // One path from elsewhere is enough to make the drop worth taking, even with another that is
  // already in the folder.
  const NativeExternalDropRequest new_files{.paths = {elsewhere, inside}, .position = ImVec2(1, 1)};
  const NativeExternalDropRequest already_here{.paths = {inside}, .position = ImVec2(1, 1)};
  FinderExternalDragRequest own;
  // These are the same paths in the same order as new_files, which is how the window's own drag
  // coming back is recognised. The other drag shares just one path and must not match.
  own.paths = {elsewhere, inside};
  FinderExternalDragRequest other_drag;
  other_drag.paths = {elsewhere};

  struct Case {
    const char* what;
    const NativeExternalDropRequest* request;
    bool location_is_folder;
    bool dialog_open;
    std::optional<FinderExternalDragRequest> own_drag;
    bool goes;
  };
  // Each later row changes one input of the first, so a wrong answer points at the condition that
  // failed.
  const Case cases[] = {
      {"new files", &new_files, true, false, std::nullopt, true},
      {"every item already here", &already_here, true, false, std::nullopt, false},
      {"not a folder location", &new_files, false, false, std::nullopt, false},
      {"a dialog is open", &new_files, true, true, std::nullopt, false},
      {"the window's own drag back", &new_files, true, false, own, false},
      {"another drag of the window's", &new_files, true, false, other_drag, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native_external_drop_goes_into_current_folder(*c.request, current, c.location_is_folder, c.dialog_open,
                                                            c.own_drag),
              c.goes)
        << c.what;
  }
  // A folder named through a link is the same current folder.
  fs::create_directory_symlink(current, temp.path() / "link");
  // The items' parent is the real folder while the current folder is named by the link. Compared
  // as text they would differ, and files already here would be taken as new.
  EXPECT_FALSE(
      native_external_drop_goes_into_current_folder(already_here, temp.path() / "link", true, false, std::nullopt));
}

TEST(DragDropRules, ADragLeavesTheWindowWhenThePointerIsOutsideOrGone) {
  const ImVec2 min(0, 0);
  const ImVec2 max(800, 600);
  // The far corner 800, 600 still counts as inside. With the first argument true, a missing
  // pointer counts as having left; with it false the answer is no, even without a pointer.
  EXPECT_FALSE(native_drag_has_left_window(true, ImVec2(400, 300), min, max));
  EXPECT_FALSE(native_drag_has_left_window(true, ImVec2(800, 600), min, max));
  EXPECT_TRUE(native_drag_has_left_window(true, ImVec2(-1, 300), min, max));
  EXPECT_TRUE(native_drag_has_left_window(true, ImVec2(400, 601), min, max));
  EXPECT_TRUE(native_drag_has_left_window(true, std::nullopt, min, max));
  EXPECT_FALSE(native_drag_has_left_window(false, std::nullopt, min, max));
}

TEST(DragDropRules, FilesFromAnotherProgramHoverUntilTheyLeaveOrDrop) {
  const auto event = [](shell::InputEventKind kind, float x = 0, float y = 0) {
    shell::InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
  };
  using shell::InputEventKind;
  struct Case {
    std::optional<ImVec2> before;
    shell::InputEventList events;
    std::optional<ImVec2> after;
  };
  // Each row starts from the position the frame before left behind. Events are applied in order,
  // so a later move replaces an earlier one and can restore a hover that a leave has just ended.
  const Case cases[] = {
      {std::nullopt, {}, std::nullopt},
      // The last move of the frame counts.
      {std::nullopt,
       {event(InputEventKind::OutsideDragMoved, 5, 6), event(InputEventKind::OutsideDragMoved, 7, 8)},
       ImVec2(7, 8)},
      // Other input does not end the hover: the pointer is the other program's.
      {ImVec2(7, 8), {event(InputEventKind::PointerMoved, 100, 100), event(InputEventKind::Key)}, ImVec2(7, 8)},
      {ImVec2(7, 8), {event(InputEventKind::OutsideDragLeft)}, std::nullopt},
      {ImVec2(7, 8), {dropped("/home/u/a.txt", 7, 8)}, std::nullopt},
      // Left and back again in one frame.
      {ImVec2(7, 8),
       {event(InputEventKind::OutsideDragLeft), event(InputEventKind::OutsideDragMoved, 1, 2)},
       ImVec2(1, 2)},
  };
  for (const Case& c : cases) {
    const std::optional<ImVec2> after = native_outside_drag_position_after_events(c.before, c.events);
    // An assertion rather than an expectation, since the lines below read c.after whenever after
    // holds a value.
    ASSERT_EQ(after.has_value(), c.after.has_value());
    if (after) {
      EXPECT_EQ(after->x, c.after->x);
      EXPECT_EQ(after->y, c.after->y);
    }
  }
  // Edges belong to the row.
  EXPECT_TRUE(native_outside_drag_hovers(ImVec2(10, 22), {10, 0}, {200, 22}));
  // The row spans y from 0 to 22, so 22 hovers and 22.5 does not. A position that is absent hovers
  // nothing.
  EXPECT_FALSE(native_outside_drag_hovers(ImVec2(10, 22.5f), {10, 0}, {200, 22}));
  EXPECT_FALSE(native_outside_drag_hovers(std::nullopt, {0, 0}, {200, 22}));
}

TEST(DragDropRules, TheDropTargetLookOfARow) {
  using Look = NativeDropTargetLook;
  struct Case {
    bool hovered, own_drag, button_held, outside, accepts;
    Look look;
  };
  // Refusing appears only for files from another program. The window's own drag over a row that
  // can't take it gives None, and so does a row that nothing is dragged over.
  const Case cases[] = {
      {false, false, false, false, true, Look::None},
      // The window's own drag held over a folder, and over a file.
      {true, true, true, false, true, Look::Accepting},
      {true, true, true, false, false, Look::None},
      // Its payload without the button held marks nothing.
      {true, true, false, false, true, Look::None},
      // Files from another program mark every row they hover.
      {false, false, false, true, true, Look::Accepting},
      {false, false, false, true, false, Look::Refusing},
      {true, false, true, true, false, Look::Refusing},
      // While the window carries its own drag, the other program's hover does not count.
      {false, true, true, true, true, Look::None},
  };
  // A failure prints the five flags as digits in the order of the fields, so 11101 is the row with
  // the own drag held over a folder.
  for (const Case& c : cases) {
    EXPECT_EQ(native_drop_target_look(c.hovered, c.own_drag, c.button_held, c.outside, c.accepts), c.look)
        << c.hovered << c.own_drag << c.button_held << c.outside << c.accepts;
  }
}

TEST(DragDropRules, TheMarkOfANavigationRowUnderTheWindowsDrag) {
  // A 22-point row, a taller one and one narrower than its two insets.
  const ImVec2 min(10, 100);
  struct Case {
    ImVec2 max, pointer;
    bool hovered;
  };
  // The row starts at 10, 100. Its hover area runs the full width but is at most 22 high, so in
  // the row that ends at 160 a pointer at y 121 counts and one at 130 does not.
  const Case cases[] = {
      {{210, 122}, {10, 100}, true},  // the corners count
      {{210, 122}, {210, 122}, true},
      {{210, 122}, {9.5f, 110}, false},
      {{210, 122}, {210.5f, 110}, false},
      {{210, 122}, {100, 99.5f}, false},
      {{210, 122}, {100, 122.5f}, false},
      // A taller row: only its first 22 points.
      {{210, 160}, {100, 121}, true},
      {{210, 160}, {100, 130}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native_navigation_drop_mark_hovered(c.pointer, min, c.max), c.hovered)
        << c.pointer.x << "," << c.pointer.y << " in a row to " << c.max.x << "," << c.max.y;
  }
  // The drawn mark is inset by 14 on both sides, unlike the hover area: 10 + 14 = 24 and 210 - 14
  // = 196. Its height stops at 100 + 22 = 122.
  const auto [mark_min, mark_max] = native_navigation_drop_mark_rect(min, {210, 160});
  EXPECT_EQ(std::tuple(mark_min.x, mark_min.y, mark_max.x, mark_max.y), std::tuple(24.0f, 100.0f, 196.0f, 122.0f));
  // This row is 20 wide, less than the two insets together. The right edge would be 30 - 14 = 16,
  // left of the left edge at 24, so it is held at 24 and the mark has no width.
  const auto [narrow_min, narrow_max] = native_navigation_drop_mark_rect(min, {30, 122});
  EXPECT_EQ(std::tuple(narrow_min.x, narrow_max.x), std::tuple(24.0f, 24.0f));
}

TEST(FinderExternalDragRequest, HoldsThePayloadInOrder) {
  const DragDropPayload payload = DragDropPayload::from_paths(DropEffect::Move, {"/a/1", "/b/2"});
  auto request = FinderExternalDragRequest::from_payload(payload);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->paths, payload.paths);
  EXPECT_EQ(request->urls, payload.urls);
  EXPECT_EQ(request->effect, DropEffect::Move);
  EXPECT_FALSE(request->clipboard_fallback);
  EXPECT_EQ(request->pasteboard_types[1], "text/uri-list");
  // A payload without paths gives an error instead of an empty request, so callers have to check
  // the result before using it.
  auto empty = FinderExternalDragRequest::from_payload(DragDropPayload::from_paths(DropEffect::Copy, {}));
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().message(), "no selected file to drag to other apps");
}

}  // namespace
}  // namespace quillmere::native
