/*
 * Checks how a paste is planned, with sources and destinations as real entries in a temporary
 * folder and no operation run. An analysis sorts the sources into operations that can go ahead and
 * conflicts that need a choice, or fails as a whole on bad input; a conflict then becomes an
 * operation once the choice is made. Names already on disk, claimed earlier in the same paste or
 * reserved by other work steer the numbering. The last tests check the free-name search and the
 * reservations on their own.
 */
#include "operations/paste_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "clipboard/payload.h"
#include "core/support/temp_folder.h"
#include "operations/destination_reservations.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// The paths are put into clipboard form first, so the planner has to read them back from there as
// in a real paste.
ClipboardPayload payload_of(std::vector<fs::path> paths, DropEffect effect) {
  return ClipboardPayload{ClipboardPayload::finder_paths(paths), effect};
}

// GoogleTest makes a new fixture object for each test, so names created in one test cannot take up
// names in another.
class PastePlanTest : public ::testing::Test {
 protected:
  // The reserved paths stand for names promised to other work; they need not exist on disk.
  Result<PasteAnalysis> analyze(std::vector<fs::path> sources, DropEffect effect, const fs::path& destination,
                                std::vector<fs::path> reserved = {}) {
    return PastePlan::analyze_destination_avoiding(payload_of(std::move(sources), effect), destination, reserved);
  }
  testing::TempFolder temp;
};

// The name in the way belongs to the source itself, so asking whether to replace it would make no
// sense: a copy is numbered at once. A cut back into the same folder succeeds with nothing to do.
TEST_F(PastePlanTest, CopyIntoItsOwnFolderGetsAFreeNameAndCutDoesNothing) {
  const auto file = temp.file("dir/report.pdf", "x");
  auto copy = analyze({file}, DropEffect::Copy, temp / "dir");
  ASSERT_TRUE(copy.has_value());
  ASSERT_EQ(copy->operations.size(), 1u);
  EXPECT_EQ(copy->operations[0], (FileOperation{file, temp / "dir/report 2.pdf", FileOperationKind::Copy}));
  EXPECT_TRUE(copy->conflicts.empty());

  auto cut = analyze({file}, DropEffect::Move, temp / "dir");
  ASSERT_TRUE(cut.has_value());
  EXPECT_TRUE(cut->operations.empty());
  EXPECT_TRUE(cut->conflicts.empty());
  EXPECT_EQ(cut->effect, DropEffect::Move);
}

// Once "box" has moved, "inner.txt" is no longer at its old path, so a second move would fail. A
// copy leaves the sources in place, so the inner file also gets its own copy beside the folder.
TEST_F(PastePlanTest, NestedSourcesTravelWithTheirFolderOnlyWhenMoving) {
  const auto folder = temp.folder("src/box");
  const auto inner = temp.file("src/box/inner.txt");
  const auto destination = temp.folder("dest");
  auto move = analyze({folder, inner}, DropEffect::Move, destination);
  ASSERT_TRUE(move.has_value());
  EXPECT_EQ(move->operations, (std::vector<FileOperation>{{folder, destination / "box", FileOperationKind::Move}}));
  auto copy = analyze({folder, inner}, DropEffect::Copy, destination);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->operations,
            (std::vector<FileOperation>{{folder, destination / "box", FileOperationKind::Copy},
                                        {inner, destination / "inner.txt", FileOperationKind::Copy}}));
}

TEST_F(PastePlanTest, RepeatedItemsAndCaseCollisions) {
  const auto file = temp.file("src/a.txt");
  const auto upper = temp.file("other/A.txt");
  const auto destination = temp.folder("dest");
  auto twice = analyze({file, file}, DropEffect::Copy, destination);
  ASSERT_TRUE(twice.has_value());
  // Nothing called "a.txt" is in "dest"; the second copy is numbered because the first has claimed
  // the name. A move takes the repeated item once, as it can leave its place only once.
  EXPECT_EQ(twice->operations, (std::vector<FileOperation>{{file, destination / "a.txt", FileOperationKind::Copy},
                                                           {file, destination / "a 2.txt", FileOperationKind::Copy}}));
  auto moved_twice = analyze({file, file}, DropEffect::Move, destination);
  ASSERT_TRUE(moved_twice.has_value());
  EXPECT_EQ(moved_twice->operations.size(), 1u);

  auto folded = analyze({upper, file}, DropEffect::Copy, destination);
  ASSERT_TRUE(folded.has_value());
  // "A.txt" and "a.txt" differ only in case and count as one name, so both survive on a file
  // system that ignores case. The later one is numbered and keeps its own spelling.
  EXPECT_EQ(folded->operations, (std::vector<FileOperation>{{upper, destination / "A.txt", FileOperationKind::Copy},
                                                            {file, destination / "a 2.txt", FileOperationKind::Copy}}));
}

TEST_F(PastePlanTest, ConflictsAndReservations) {
  const auto first = temp.file("one/a.txt");
  const auto second = temp.file("two/a.txt");
  const auto destination = temp.folder("dest");
  temp.file("dest/a.txt");
  auto analysis = analyze({first, second}, DropEffect::Copy, destination);
  ASSERT_TRUE(analysis.has_value());
  // The first source meets the existing file and becomes a conflict. The second does not become
  // another conflict over the same file: the name counts as claimed, so it is planned as "a 2.txt"
  // whatever is chosen for the first.
  EXPECT_EQ(analysis->conflicts, (std::vector<PasteConflict>{{first, destination / "a.txt", FileOperationKind::Copy}}));
  EXPECT_EQ(analysis->operations,
            (std::vector<FileOperation>{{second, destination / "a 2.txt", FileOperationKind::Copy}}));

  // The plan refuses any conflict.
  auto plan = PastePlan::for_destination_avoiding(payload_of({first}, DropEffect::Copy), destination, {});
  ASSERT_FALSE(plan.has_value());
  EXPECT_EQ(plan.error().kind(), ErrorKind::AlreadyExists);
  EXPECT_EQ(plan.error().message(), "destination already exists");

  // A name promised to queued work gets a free name, not a conflict.
  const auto third = temp.file("three/b.txt");
  // The reservation is spelled "B.TXT" and no such file exists, so this depends on reservations
  // ignoring ASCII case.
  auto reserved = analyze({third}, DropEffect::Move, destination, {destination / "B.TXT"});
  ASSERT_TRUE(reserved.has_value());
  EXPECT_EQ(reserved->operations,
            (std::vector<FileOperation>{{third, destination / "b 2.txt", FileOperationKind::Move}}));
}

TEST_F(PastePlanTest, RefusesSelfNestingAndBadInput) {
  const auto folder = temp.folder("x/y/y");
  struct Case {
    std::vector<fs::path> sources;
    fs::path destination;
    const char* message;
  };
  // The third row goes the other way: "x/y/y" pasted into "x" would land on "x/y", the folder that
  // holds it, and replacing that would take the source with it. The last row reaches "x/y/y"
  // through "..", so the paths must be resolved before they are compared. The rows use Copy, so
  // the refusals are not limited to moves.
  const Case cases[] = {
      {{temp / "x"}, temp / "x/y", "cannot paste a folder into itself or its descendant"},
      {{temp / "x"}, temp / "x", "cannot paste a folder into itself or its descendant"},
      {{folder}, temp / "x", "cannot paste an item over a folder that contains it"},
      {{temp / "x"}, temp / "x/y/y/../y", "cannot paste a folder into itself or its descendant"},
  };
  for (const auto& c : cases) {
    auto result = analyze(c.sources, DropEffect::Copy, c.destination);
    ASSERT_FALSE(result.has_value()) << c.message;
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidInput);
    EXPECT_EQ(result.error().message(), c.message);
  }
  const auto file = temp.file("f.txt");
  auto not_folder = analyze({file}, DropEffect::Copy, file);
  ASSERT_FALSE(not_folder.has_value());
  EXPECT_EQ(not_folder.error().message(), "paste destination is not a folder");
  auto missing = analyze({temp / "missing"}, DropEffect::Copy, temp.path());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
  // Built without payload_of, which takes paths and could not express a URL with a host.
  auto remote = PastePlan::analyze_destination_avoiding({{"file://host/x"}, DropEffect::Copy}, temp.path(), {});
  ASSERT_FALSE(remote.has_value());
  EXPECT_EQ(remote.error().message(), "only local file URLs are supported");
  // "/" has no last component, so there is no name to give it in the destination.
  auto root = analyze({"/"}, DropEffect::Copy, temp.path());
  ASSERT_FALSE(root.has_value());
  EXPECT_EQ(root.error().message(), "source path has no file name");
}

TEST_F(PastePlanTest, LinksAreNeverResolved) {
  const auto folder = temp.folder("real.d");
  fs::create_directory_symlink(folder, temp / "link.d");
  // A link to a folder pasted into that folder is no self-nesting: it is a file-like item.
  auto analysis = analyze({temp / "link.d"}, DropEffect::Copy, folder);
  ASSERT_TRUE(analysis.has_value());
  EXPECT_EQ(analysis->operations,
            (std::vector<FileOperation>{{temp / "link.d", folder / "link.d", FileOperationKind::Copy}}));
  // Into its own folder it is split as stem and extension.
  auto beside = analyze({temp / "link.d"}, DropEffect::Copy, temp.path());
  ASSERT_TRUE(beside.has_value());
  ASSERT_EQ(beside->operations.size(), 1u);
  // A real folder called "link.d" would become "link.d 2"; the link is numbered before its
  // extension even though it leads to a folder.
  EXPECT_EQ(beside->operations[0].destination, temp / "link 2.d");
}

// Many items from one folder into a folder of many names: the planner reads
// each folder once instead of each name, and must answer as a status read of
// each name would, folders and links to folders included.
TEST_F(PastePlanTest, ManyItemsGiveTheSameAnswersAsOneByOne) {
  std::vector<fs::path> sources;
  for (int i = 0; i < 150; ++i) sources.push_back(temp.file("src/f" + std::to_string(i) + ".txt"));
  sources.push_back(temp.folder("src/box"));
  fs::create_directory_symlink(temp / "src/box", temp / "src/link-to-box");
  sources.push_back(temp / "src/link-to-box");
  const auto destination = temp.folder("dest");
  // Every third of the 150 file names is taken, from f0 to f147, which makes 50 conflicts. "box"
  // and "link-to-box" below add two more.
  for (int i = 0; i < 150; i += 3) temp.file("dest/f" + std::to_string(i) + ".txt");
  temp.folder("dest/box");
  temp.file("dest/link-to-box");

  auto analysis = analyze(sources, DropEffect::Copy, destination);
  ASSERT_TRUE(analysis.has_value()) << analysis.error().message();
  std::vector<fs::path> conflicts;
  for (const auto& conflict : analysis->conflicts) conflicts.push_back(conflict.destination);
  std::vector<fs::path> expected;
  for (int i = 0; i < 150; i += 3) expected.push_back(destination / ("f" + std::to_string(i) + ".txt"));
  expected.push_back(destination / "box");
  expected.push_back(destination / "link-to-box");
  // The conflicts must come in the order of the sources, whatever order a folder listing returns
  // its names in.
  EXPECT_EQ(conflicts, expected);
  // 150 files, the folder and the link make 152 sources; less the 52 conflicts, 100 remain.
  EXPECT_EQ(analysis->operations.size(), 100u);
  // Kept both, the folder is numbered whole and the link as a file-like item.
  EXPECT_EQ(analysis->conflicts[50].resolved_operation_avoiding(PasteConflictChoice::KeepBoth, {})->destination,
            destination / "box 2");
  // One missing source fails the whole analysis, although the other one exists.
  auto missing = analyze({sources[0], temp / "src/gone.txt"}, DropEffect::Copy, destination);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
}

// Cutting a name that is not UTF-8 plans the move of that very file, not of
// the file whose name is its lossy display form.
TEST_F(PastePlanTest, NamesThatAreNotUtf8TravelExactly) {
  // The byte 0xff cannot occur in UTF-8. The look-alike below is a real file, so a planner that
  // went through the display form would find a source and move the wrong one without an error.
  const auto raw = temp.file("src/\xff.txt", "raw");
  temp.file("src/\xef\xbf\xbd.txt", "look-alike");
  const auto destination = temp.folder("dest");
  auto analysis = analyze({raw}, DropEffect::Move, destination);
  ASSERT_TRUE(analysis.has_value()) << analysis.error().message();
  EXPECT_EQ(analysis->operations,
            (std::vector<FileOperation>{{raw, destination / "\xff.txt", FileOperationKind::Move}}));
}

TEST_F(PastePlanTest, ConflictResolution) {
  const auto source = temp.folder("src/photos.2024");
  temp.folder("dest/photos.2024");
  const PasteConflict conflict{source, temp / "dest/photos.2024", FileOperationKind::Move};
  // Replace keeps the destination and changes the kind from Move to MoveReplacing. KeepBoth does
  // the reverse: the kind stays and the name changes. Skip yields no operation at all.
  EXPECT_EQ(conflict.resolved_operation_avoiding(PasteConflictChoice::Replace, {}),
            (FileOperation{source, temp / "dest/photos.2024", FileOperationKind::MoveReplacing}));
  EXPECT_EQ(conflict.resolved_operation_avoiding(PasteConflictChoice::Skip, {}), std::nullopt);
  EXPECT_EQ(conflict.resolved_operation_avoiding(PasteConflictChoice::KeepBoth, {}),
            (FileOperation{source, temp / "dest/photos.2024 2", FileOperationKind::Move}));
  // "photos.2024 2" is not on disk, but being reserved is enough to push the number on to 3.
  const std::vector<fs::path> reserved{temp / "dest/photos.2024 2"};
  EXPECT_EQ(conflict.resolved_operation_avoiding(PasteConflictChoice::KeepBoth, reserved)->destination,
            temp / "dest/photos.2024 3");
}

TEST(FreeDestinationName, FilesFoldersAndReservations) {
  testing::TempFolder temp;
  for (const char* name : {"photos.2024", "report.pdf", "archive.tar.gz", ".profile"}) temp.file(name);
  temp.folder("box.d");
  DestinationReservations none;
  // The same kind of name is split or kept whole by the folder flag: the file becomes "photos
  // 2.2024", the folder below "box.d 2". Only the last dot starts an extension, hence "archive.tar
  // 2.gz", and a leading dot starts none, hence ".profile 2".
  EXPECT_EQ(unique_destination_path_avoiding(temp / "photos.2024", false, none), temp / "photos 2.2024");
  EXPECT_EQ(unique_destination_path_avoiding(temp / "box.d", true, none), temp / "box.d 2");
  EXPECT_EQ(unique_destination_path_avoiding(temp / "report.pdf", false, none), temp / "report 2.pdf");
  EXPECT_EQ(unique_destination_path_avoiding(temp / "archive.tar.gz", false, none), temp / "archive.tar 2.gz");
  EXPECT_EQ(unique_destination_path_avoiding(temp / ".profile", false, none), temp / ".profile 2");
  EXPECT_EQ(unique_destination_path_avoiding(temp / "free.txt", false, none), temp / "free.txt");
  // "FREE.txt" blocks the plain name through its ASCII case and "free 2.txt" blocks the first
  // number, so 3 is the first one free.
  auto reserved = DestinationReservations::from_paths(std::vector<fs::path>{temp / "FREE.txt", temp / "free 2.txt"});
  EXPECT_EQ(unique_destination_path_avoiding(temp / "free.txt", false, reserved), temp / "free 3.txt");
  EXPECT_EQ(unique_destination_path_avoiding(temp / "\xff.txt", false, none), temp / "\xff.txt");
}

// A name that is not UTF-8 keeps its bytes: only the number is added.
TEST(FreeDestinationName, NamesThatAreNotUtf8KeepTheirBytes) {
  testing::TempFolder temp;
  // The bytes are broken in the stem, as the whole name, in the extension and in a folder's name.
  // When adding a row, mind that a C++ hex escape takes in the hex digits that follow it: "\xe9"
  // directly before a letter such as "b" would be read as one longer escape.
  const struct {
    const char* name;
    bool is_folder;
    const char* free;
  } cases[] = {
      {"caf\xe9.txt", false, "caf\xe9 2.txt"},
      {"\xff", false, "\xff 2"},
      {"notes.\xfe\xfd", false, "notes 2.\xfe\xfd"},
      {"\xc3(photos", true, "\xc3(photos 2"},
  };
  for (const auto& c : cases) {
    if (c.is_folder) {
      temp.folder(c.name);
    } else {
      temp.file(c.name);
    }
    EXPECT_EQ(unique_destination_path_avoiding(temp / c.name, c.is_folder, DestinationReservations()), temp / c.free);
  }
  // With number 2 taken as well, the search has to recognise its own numbered name by its raw
  // bytes.
  temp.file("caf\xe9 2.txt");
  EXPECT_EQ(unique_destination_path_avoiding(temp / "caf\xe9.txt", false, DestinationReservations()),
            temp / "caf\xe9 3.txt");
}

// Paths are compared after tidying, so a doubled slash, a trailing slash or "/./" makes no
// difference. Case is folded for ASCII letters alone: "É" and "é" stay two names. A name that is
// not UTF-8 is compared byte for byte, so even its ".TXT" and ".txt" differ.
TEST(DestinationReservations, ExactAndAsciiFoldedOnly) {
  DestinationReservations reservations;
  reservations.insert("/x/Report.TXT");
  reservations.insert("/x/É.txt");
  reservations.insert("/x/\xff.TXT");
  EXPECT_TRUE(reservations.contains("/x/report.txt"));
  EXPECT_TRUE(reservations.contains("/x//Report.TXT/"));
  EXPECT_FALSE(reservations.contains("/x/é.txt"));
  EXPECT_TRUE(reservations.contains("/x/\xff.TXT"));
  EXPECT_FALSE(reservations.contains("/x/\xff.txt"));
  // Reserving answers the same question, then holds the name.
  EXPECT_FALSE(reservations.reserve_if_free("/x/REPORT.txt"));
  EXPECT_FALSE(reservations.reserve_if_free("/x/./Report.TXT"));
  EXPECT_FALSE(reservations.reserve_if_free("/x/\xff.TXT"));
  // Free although "\xff.TXT" is held, since such names are not folded. A true answer also means
  // the name is now taken, as the next check shows.
  EXPECT_TRUE(reservations.reserve_if_free("/x/\xff.txt"));
  EXPECT_TRUE(reservations.contains("/x/\xff.txt"));
  EXPECT_TRUE(reservations.reserve_if_free("/x/New.txt"));
  // Refused because of "New.txt" just above: a name held through reserve_if_free blocks its other
  // spellings just as an inserted one does.
  EXPECT_FALSE(reservations.reserve_if_free("/x/new.TXT"));
  EXPECT_TRUE(reservations.contains("/x/NEW.txt"));
}

}  // namespace
}  // namespace quillmere
