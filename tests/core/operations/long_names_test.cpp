// Names at the file system's limit of 255 bytes: every name the system makes
// up from them must still fit, or the operation fails with "File name too
// long".

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/support/file_fixtures.h"
#include "operations/destination_reservations.h"
#include "operations/execution/execute_operation.h"
#include "operations/execution/replace_destination.h"
#include "operations/execution/temporary_names.h"
#include "operations/trash_plan.h"
#include "paths/name_limit.h"
#include "paths/unique_destination.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

const CancelFlag never_cancelled{false};

// 125 two-byte characters and ".txt": 254 bytes, one short of the limit, so
// that any generated tail has to eat into the stem in mid-character.
std::string long_stem() {
  std::string stem;
  for (int i = 0; i < 125; ++i) stem += "\xC3\xA9";  // é
  return stem;
}

void expect_fitting_name(const fs::path& path) {
  const std::string name = path.filename().native();
  EXPECT_LE(name.size(), name_max_bytes) << name;
  EXPECT_TRUE(is_valid_utf8(name)) << name;
}

TEST(NameLimit, ShortensTheStemAtACharacterBoundaryKeepingTheTail) {
  struct Case {
    std::string prefix, stem, tail;
    std::string expected;
  };
  const std::string e = "\xC3\xA9";
  const Case cases[] = {
      {"", "short", " 2.txt", "short 2.txt"},
      {"", std::string(251, 'a'), " 2.txt", std::string(249, 'a') + " 2.txt"},
      // 250 bytes of é: cutting at 249 would split a character, so 248 remain.
      {"", long_stem().substr(0, 250), " 2.txt", long_stem().substr(0, 248) + " 2.txt"},
      {".", std::string(255, 'x'), ".zqm-replace-1", "." + std::string(240, 'x') + ".zqm-replace-1"},
      // A tail that alone is too long loses its own end.
      {"", "stem", " 2." + std::string(300, 'e'), " 2." + std::string(252, 'e')},
  };
  for (const auto& c : cases) {
    const std::string name = name_within_limit(c.prefix, c.stem, c.tail);
    EXPECT_EQ(name, c.expected);
    EXPECT_LE(name.size(), name_max_bytes);
  }
  EXPECT_EQ(utf8_prefix_within("a" + e + e, 2), "a");
  EXPECT_EQ(utf8_prefix_within("a" + e + e, 3), "a" + e);
}

TEST(LongNames, EveryGeneratedNameFitsAndCanBeMade) {
  TempFolder temp;
  const std::string name = long_stem() + ".txt";
  ASSERT_EQ(name.size(), 254u);
  write_file(temp / "dir" / name, "old");
  write_file(temp / "dir" / (name + "x"), "");  // 255 bytes: a folder-like name without a usable extension

  // Each name is made before the next is asked for, so that they differ.
  const std::vector<std::function<fs::path()>> generators = {
      [&] { return unique_destination_path_avoiding(temp / "dir" / name, false, DestinationReservations()); },
      [&] { return unique_destination_path_avoiding(temp / "dir" / (name + "x"), true, DestinationReservations()); },
      [&] { return unique_destination_path(temp / "dir" / name); },
      [&] { return unique_destination_path_with_suffix(temp / "dir", long_stem(), ".txt"); },
      [&] { return *replace_set_aside_path(temp / "dir" / name, new_operation_id()); },
  };
  for (const auto& generate : generators) {
    const fs::path path = generate();
    SCOPED_TRACE(path.filename().string());
    expect_fitting_name(path);
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    write_file(path, "made");
    EXPECT_EQ(read_file(path), "made");
  }
}

TEST(LongNames, ReplacingAndTrashingTwiceWork) {
  TempFolder temp;
  const std::string name = long_stem() + "x.txt";  // 255 bytes
  ASSERT_EQ(name.size(), name_max_bytes);
  write_file(temp / "new" / name, "new");
  write_file(temp / "here" / name, "old");
  auto replaced =
      execute_file_operation_with_outcome({temp / "new" / name, temp / "here" / name, FileOperationKind::CopyReplacing},
                                          temp / "trash", never_cancelled, {});
  ASSERT_TRUE(replaced) << replaced.error().message();
  EXPECT_EQ(read_file(temp / "here" / name), "new");

  // A second item of the same name goes into the trash beside the first.
  const fs::path sources[] = {temp / "here" / name};
  auto plan = TrashPlan::for_trash_dir(sources, temp / "trash");
  ASSERT_TRUE(plan);
  const fs::path second = plan->operations.front().destination;
  expect_fitting_name(second);
  auto trashed = execute_file_operation_with_outcome(plan->operations.front(), temp / "trash", never_cancelled, {});
  ASSERT_TRUE(trashed) << trashed.error().message();
  EXPECT_EQ(read_file(second), "new");
  // Within the trash a name leaves room for its record's ".trashinfo".
  EXPECT_EQ(read_file(*replaced->replaced_trash_path), "old");
  expect_fitting_name(fs::path(replaced->replaced_trash_path->native() + ".trashinfo"));
}

}  // namespace
}  // namespace quillmere
