// The ".trashinfo" record as every program of the desktop reads and writes
// it, and the names items take in a trash.

#include "trash/trash_info.h"

#include <gtest/gtest.h>

#include <ctime>

#include "core/support/scoped_environment.h"
#include "trash/trash_records.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fixed time zone for one test, so that written local times are known.
class ScopedTimeZone {
 public:
  // The member initializer sets TZ before the body runs, so tzset() already reads the new zone.
  explicit ScopedTimeZone(const char* zone) : variable_("TZ", zone) { ::tzset(); }
  ~ScopedTimeZone() { ::tzset(); }

 private:
  testing::ScopedEnvironment variable_;
};

TEST(TrashInfo, RecordsKeepEveryByteOfThePathAndTheLocalTime) {
  // POSIX zone strings count hours west of Greenwich, so "UTC-2" is two hours ahead of UTC:
  // 22:13:20Z on the 14th is written as 00:13:20 on the 15th.
  const ScopedTimeZone zone("UTC-2");
  const TrashTime deleted{std::chrono::seconds(1700000000)};  // 2023-11-14T22:13:20Z
  // The byte E9 followed by a space is not valid UTF-8, so the path must be handled as bytes and
  // not as text. The newline would end the Path line early if it were written as it is.
  const std::string path = std::string("/home/u/caf\xe9 100%/a b\n.txt");
  const std::string text = format_trash_info(path, deleted);
  EXPECT_EQ(text, "[Trash Info]\nPath=/home/u/caf%E9%20100%25/a%20b%0A.txt\nDeletionDate=2023-11-15T00:13:20\n");
  EXPECT_EQ(parse_trash_info(text), (TrashInfo{path, deleted}));
}

TEST(TrashInfo, OnlyAPathInTheTrashInfoGroupMakesARecord) {
  const ScopedTimeZone zone("UTC");
  const TrashTime noon{std::chrono::sys_days(std::chrono::year(2024) / 3 / 1) + 12h};
  struct Case {
    const char* name;
    std::string text;
    // Empty when the whole text is refused. A record whose date is nullopt was accepted without a
    // usable date.
    std::optional<TrashInfo> record;
  };
  // Only the path decides whether there is a record; a bad or absent date just leaves the date
  // empty. February 30 has the right form but is no calendar day. %00 decodes to a zero byte, at
  // which a C string would end, turning "/etc%00/passwd" into "/etc".
  const Case cases[] = {
      {"as other programs write it", "[Trash Info]\nPath=docs/a.txt\nDeletionDate=2024-03-01T12:00:00\n",
       TrashInfo{"docs/a.txt", noon}},
      {"comments, blank lines, CRLF and spaces",
       "# made elsewhere\r\n\r\n[Trash Info]\r\nPath = /a\r\nDeletionDate= 2024-03-01T12:00:00\r\n",
       TrashInfo{"/a", noon}},
      {"first of a repeated key", "[Trash Info]\nPath=/first\nPath=/second\n", TrashInfo{"/first", std::nullopt}},
      {"unreadable date", "[Trash Info]\nPath=/a\nDeletionDate=yesterday\n", TrashInfo{"/a", std::nullopt}},
      {"no such day", "[Trash Info]\nPath=/a\nDeletionDate=2024-02-30T12:00:00\n", TrashInfo{"/a", std::nullopt}},
      {"other groups ignored", "[Other]\nPath=/wrong\n[Trash Info]\nPath=/right\n", TrashInfo{"/right", std::nullopt}},
      {"no group", "Path=/a\nDeletionDate=2024-03-01T12:00:00\n", std::nullopt},
      {"path only in another group", "[Trash Info]\nDeletionDate=2024-03-01T12:00:00\n[X]\nPath=/a\n", std::nullopt},
      {"missing path", "[Trash Info]\nDeletionDate=2024-03-01T12:00:00\n", std::nullopt},
      {"empty path", "[Trash Info]\nPath=\n", std::nullopt},
      {"zero byte in the path", "[Trash Info]\nPath=/etc%00/passwd\n", std::nullopt},
      {"empty text", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_trash_info(c.text), c.record);
  }
}

// The record's name is the item's name with ".trashinfo": the item's name
// must leave room for it within the 255 bytes of a name.
TEST(TrashInfo, ItemNamesLeaveRoomForTheirRecord) {
  const std::string long_stem(250, 'L');
  struct Case {
    std::string name;
    bool is_folder;
    // The number tried for the name: 1 leaves it without a number, 2 and up are written into it.
    std::uint64_t n;
    std::string expected;
  };
  // ".trashinfo" takes 10 of the 255 bytes, leaving 245 for the item's name. A number or extension
  // is kept and the stem pays for it: " 2" leaves 243 bytes of stem, ".pdf" leaves 241. The number
  // goes before a file's extension, but after the whole name of a folder or of a file whose only
  // dot comes first.
  const Case cases[] = {
      {"report.txt", false, 1, "report.txt"},
      {"report.txt", false, 3, "report 3.txt"},
      {"photos.2024", true, 2, "photos.2024 2"},
      {".profile", false, 2, ".profile 2"},
      {long_stem + "aaaaa", false, 1, std::string(245, 'L')},
      {long_stem + "bbbbb", false, 2, std::string(243, 'L') + " 2"},
      {long_stem + ".pdf", false, 1, std::string(241, 'L') + ".pdf"},
      // Bytes that are no UTF-8 are cut as bytes, never to nothing.
      {std::string(255, '\xa0'), false, 1, std::string(245, '\xa0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string name = trash_item_name(c.name, c.is_folder, c.n);
    EXPECT_EQ(name, c.expected);
    EXPECT_LE(name.size() + trash_info_suffix.size(), 255u);
  }
}

TEST(TrashInfo, RecordPathsAreRelativeOnAVolumeAndStayThere) {
  const TrashDirectory home{"/home/u/.local/share/Trash", std::nullopt};
  const TrashDirectory volume{"/media/u/stick/.Trash-1000", fs::path("/media/u/stick")};
  const TrashDirectory root_volume{"/.Trash-1000", fs::path("/")};
  EXPECT_EQ(trash_record_value(home, "/home/u/a.txt"), "/home/u/a.txt");
  EXPECT_EQ(trash_record_value(volume, "/media/u/stick/docs/a.txt"), "docs/a.txt");
  // A path outside the volume's top cannot be made relative to it and stays absolute.
  EXPECT_EQ(trash_record_value(volume, "/elsewhere/a.txt"), "/elsewhere/a.txt");
  // With "/" as the top, the separator is part of the top itself, so just that one character is
  // dropped.
  EXPECT_EQ(trash_record_value(root_volume, "/srv/a.txt"), "srv/a.txt");

  struct Case {
    const char* name;
    const TrashDirectory* trash;
    std::string path;
    std::optional<fs::path> location;
  };
  // A relative path starts at the volume's top, or for the home trash at the folder that holds it.
  // Steps such as ".." and "." are refused even where an absolute path may lead anywhere, as in
  // the home trash.
  const Case cases[] = {
      {"absolute in the home trash", &home, "/srv/a.txt", fs::path("/srv/a.txt")},
      {"relative in the home trash", &home, "notes/a.txt", fs::path("/home/u/.local/share/notes/a.txt")},
      {"relative on a volume", &volume, "docs/a.txt", fs::path("/media/u/stick/docs/a.txt")},
      {"absolute on its volume", &volume, "/media/u/stick/a.txt", fs::path("/media/u/stick/a.txt")},
      {"absolute off its volume", &volume, "/home/u/.ssh/id_rsa", std::nullopt},
      {"relative escaping its volume", &volume, "../../../home/u/.bashrc", std::nullopt},
      {"escaping midway", &volume, "docs/../../x", std::nullopt},
      {"current folder", &volume, "./a.txt", std::nullopt},
      {"absolute with a parent step", &home, "/home/u/../../etc/passwd", std::nullopt},
      {"the volume itself", &volume, "/media/u/stick", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trash_record_location(*c.trash, TrashInfo{c.path, std::nullopt}), c.location);
  }
}

}  // namespace
}  // namespace quillmere
