// Items that earlier builds left in ~/.Trash and a volume's ".Trashes/<uid>",
// with their record in an attribute or, for links, a companion file beside
// them: still listed, restorable and emptied, nothing lost.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "core/support/file_fixtures.h"
#include "operations/execution/execute_operation.h"
#include "operations/extended_attributes.h"
#include "trash/trash_companion.h"
#include "trash/trash_item.h"
#include "trash/trash_origin.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::TempFolder;
using testing::write_file;

const CancelFlag never{false};

std::uint64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A companion as earlier builds wrote it: the item's name, a zero byte, the
// attribute's value.
void write_companion(const fs::path& item, const std::string& named, const fs::path& original) {
  write_file(trash_companion_path(item), named + std::string(1, '\0') + encode_trash_origin(original, now_seconds()));
}

TEST(EarlierTrash, ValueIsPathZeroByteAndDecimalSeconds) {
  EXPECT_EQ(encode_trash_origin("/home/u/a.txt", 1700000000), std::string("/home/u/a.txt\0"
                                                                          "1700000000",
                                                                          24));
  struct Case {
    std::string value;
    std::optional<std::uint64_t> seconds;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"/a\0001700000000"s, 1700000000},
      {"/a\0+42"s, 42},
      {"/a\00018446744073709551615"s, 18446744073709551615ull},
      {"\0"
       "7"s,
       7},  // an empty path still parses; it is not restorable
      {"/a 1700000000", std::nullopt},
      {"/a\0"s, std::nullopt},
      {"/a\0+"s, std::nullopt},
      {"/a\0-5"s, std::nullopt},
      {"/a\00012x"s, std::nullopt},
      {"/a\00018446744073709551616"s, std::nullopt},
      {"/a\0001\0002"s, std::nullopt},
  };
  for (const auto& c : cases) {
    auto parsed = parse_trash_origin(c.value);
    ASSERT_EQ(parsed.has_value(), c.seconds.has_value()) << c.value;
    if (parsed) {
      EXPECT_EQ(parsed->recorded_seconds, *c.seconds);
    }
  }
}

TEST(EarlierTrash, ItemsStayListedAndGoBackWithoutTheirRecords) {
  TempFolder temp;
  const fs::path home_folder = temp / "home" / ".Trash";
  const fs::path volume_folder = temp / "vol" / ".Trashes" / std::to_string(::getuid());
  write_file(home_folder / "a.txt", "a");
  ASSERT_TRUE(write_xattr(home_folder / "a.txt", trash_origin_attribute,
                          encode_trash_origin(temp / "docs" / "a.txt", now_seconds())));
  write_file(volume_folder / "b.txt", "b");
  ASSERT_TRUE(write_xattr(volume_folder / "b.txt", trash_origin_attribute,
                          encode_trash_origin(temp / "vol" / "b.txt", now_seconds())));
  fs::create_symlink("nowhere", home_folder / "link");
  write_companion(home_folder / "link", "link", temp / "docs" / "link");
  write_file(home_folder / ".DS_Store", "");
  fs::create_directories(temp / "docs");

  const fs::path folders[] = {home_folder, volume_folder};
  const auto listed = list_trash_items({}, folders);
  ASSERT_EQ(listed.size(), 3u);  // no companion, no .DS_Store
  for (const TrashItem& item : listed) {
    SCOPED_TRACE(item.path);
    ASSERT_TRUE(item.original_location);
    EXPECT_EQ(item.volume_top, item.path == volume_folder / "b.txt" ? std::optional(temp / "vol") : std::nullopt);
    ASSERT_TRUE(execute_operation({item.path, *item.original_location, FileOperationKind::Move}, never));
    auto value = read_xattr(*item.original_location, trash_origin_attribute);
    if (value) {
      EXPECT_FALSE(value->has_value());
    }
  }
  EXPECT_EQ(names_in(home_folder), std::vector<std::string>{".DS_Store"});
  EXPECT_TRUE(fs::is_empty(volume_folder));
  EXPECT_EQ(fs::read_symlink(temp / "docs" / "link"), "nowhere");
}

// Earlier builds cut a companion's name to fit 255 bytes, so two long names
// that differ only past the cut shared one companion, which held the record
// of the link trashed last. It speaks only for that one: the other has no
// record, and restoring or deleting the other leaves it alone.
TEST(EarlierTrash, ACompanionSharedByTwoLongNamesBelongsToTheOneItNames) {
  TempFolder temp;
  const fs::path folder = temp / "home" / ".Trash";
  fs::create_directories(folder);
  const std::string stem(250, 'L');
  const fs::path first = folder / (stem + "aaaaa");
  const fs::path second = folder / (stem + "bbbbb");
  fs::create_symlink("one", first);
  fs::create_symlink("two", second);
  ASSERT_EQ(trash_companion_path(first), trash_companion_path(second));
  write_companion(second, second.filename(), temp / "docs" / second.filename());

  EXPECT_FALSE(earlier_trash_item(first).original_location);
  EXPECT_EQ(earlier_trash_item(second).original_location, temp / "docs" / second.filename());
  fs::create_directories(temp / "elsewhere");
  ASSERT_TRUE(execute_operation({first, temp / "elsewhere" / first.filename(), FileOperationKind::Move}, never));
  ASSERT_TRUE(fs::exists(trash_companion_path(second)));
  fs::create_symlink("three", first);
  ASSERT_TRUE(execute_operation({first, first, FileOperationKind::Delete}, never));
  EXPECT_EQ(earlier_trash_item(second).original_location, temp / "docs" / second.filename());

  fs::create_directories(temp / "docs");
  ASSERT_TRUE(execute_operation({second, temp / "docs" / second.filename(), FileOperationKind::Move}, never));
  EXPECT_TRUE(fs::is_empty(folder));
}

// A record of the earlier kind is outside input like any other, and it
// travels with its item: the same freshness and location checks apply to
// attributes and companions.
TEST(EarlierTrash, UntrustedOrUnsafeRecordsGiveNoOriginalLocation) {
  TempFolder temp;
  const std::uint64_t now = now_seconds();
  struct Case {
    const char* name;
    std::string original;
    std::uint64_t recorded;
    bool trusted;
  };
  const Case cases[] = {
      {"fresh record", "/home/u/a.txt", now, true},
      {"changed within a minute", "/home/u/a.txt", now - 30, true},
      {"changed over a minute later", "/home/u/a.txt", now - 120, false},
      {"relative path", "home/u/a.txt", now, false},
      {"parent component", "/home/u/../../etc/passwd", now, false},
      {"current component", "/home/./u/a.txt", now, false},
      {"empty path", "", now, false},
      {"root only", "/", now, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path item = temp / ".Trash" / "item";
    write_file(item, "x");
    ASSERT_TRUE(write_xattr(item, trash_origin_attribute, encode_trash_origin(c.original, c.recorded)));
    const fs::path link = temp / ".Trash" / "link";
    fs::create_symlink("nowhere", link);
    write_file(trash_companion_path(link), "link" + std::string(1, '\0') + encode_trash_origin(c.original, c.recorded));
    for (const fs::path& path : {item, link}) {
      const TrashItem listed = earlier_trash_item(path);
      ASSERT_TRUE(listed.date_deleted);
      if (c.trusted) {
        EXPECT_EQ(listed.original_location, fs::path(c.original));
        EXPECT_EQ(listed.date_deleted->time_since_epoch().count(), static_cast<std::int64_t>(c.recorded));
      } else {
        EXPECT_FALSE(listed.original_location);
        EXPECT_GE(listed.date_deleted->time_since_epoch().count(), static_cast<std::int64_t>(now));
      }
    }
    fs::remove(item);
    fs::remove(link);
  }
}

}  // namespace
}  // namespace quillmere
