/*
 * Drives the creation, naming and resolving of shortcuts on real files in temporary folders. One
 * chosen name stands for three items: a symbolic link at that path, a shell link at the path plus
 * ".lnk" and an alias at the path plus ".alias". Most tests first ask for a free name, then create
 * the three and read them back from disk or through the resolver. The failure tests compare a
 * snapshot of the folder from before with one from after, so both a leftover and a lost file would
 * show.
 */
#include "native/shortcuts_drag/shortcut_creation.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app/shortcuts_drag/outside_tool.h"
#include "core/support/file_fixtures.h"
#include "core/support/temp_folder.h"
#include "native/shortcuts_drag/finder_alias.h"
#include "native/shortcuts_drag/shell_link_reader.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

// Returns the first match. A missing key gives a readable text instead of an exception, so the
// comparison in the caller fails and names the key.
std::string field(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& key) {
  for (const auto& [name, value] : fields) {
    if (name == key) return value;
  }
  return "(missing " + key + ")";
}

// The language is fixed to English so that the expected " - Alias" suffix does not depend on the
// machine's settings. On failure the test is marked failed and goes on with an empty path.
fs::path next_shortcut(const fs::path& item) {
  auto path = native_next_shortcut_path_for_language(item, NativeLanguage::English);
  EXPECT_TRUE(path.has_value()) << path.error().message();
  return path.value_or(fs::path());
}

TEST(ShortcutCreation, MakesTheLinkTheShellLinkAndTheAliasThatAllLeadToTheItem) {
  testing::TempFolder temp;
  const fs::path file = temp.file("한글 notes/x.txt", "hello");
  const fs::path folder = temp.folder("한글 notes/Reports");
  for (const fs::path& item : {file, folder}) {
    SCOPED_TRACE(item);
    const fs::path shortcut = next_shortcut(item);
    EXPECT_EQ(shortcut, item.parent_path() / (item.filename().string() + " - Alias"));
    ASSERT_TRUE(create_native_shortcut(item, shortcut).has_value());
    const fs::path lnk = shortcut.string() + ".lnk";
    const fs::path alias = shortcut.string() + ".alias";
    EXPECT_EQ(native_shortcut_created_paths(shortcut), (std::vector<fs::path>{shortcut, lnk, alias}));
    EXPECT_EQ(fs::read_symlink(shortcut), item);

    const std::string bytes = read_file(lnk);
    // Both names are ASCII, so their lengths in characters and in UTF-16 units agree: 5 for
    // "x.txt", 7 for "Reports". The parent folder holds Korean letters, which take three bytes
    // each in UTF-8 but one unit in UTF-16, so its length has to be converted below.
    const std::size_t name_units = item.filename().string() == "x.txt" ? 5 : 7;
    // The sum is a 76-byte header, two strings with a 2-byte count each, and 4 closing bytes. The
    // first string is ".\" plus the name, hence the 2 extra units: for "x.txt" it takes 2 + 2 * 7
    // = 16 bytes. An exact size also shows that no other block was written.
    EXPECT_EQ(bytes.size(),
              76 + 2 + 2 * (2 + name_units) + 2 + 2 * native_utf8_to_utf16(item.parent_path().string()).size() + 4);
    EXPECT_EQ(native_resolve_shortcut_target(lnk), item);
    EXPECT_TRUE(native_is_finder_alias_path(alias));
    EXPECT_EQ(native_resolve_shortcut_target(alias), item);
    EXPECT_FALSE(native_shortcut_destination_available(shortcut));
  }
}

TEST(ShortcutCreation, TheShellLinkReadsTheSameInLnkinfo) {
  const auto lnkinfo = testing::find_outside_tool("lnkinfo");
  if (!lnkinfo) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
  testing::TempFolder temp;
  const fs::path file = temp.file("Sub Folder/report é.txt", std::string(1234, 'x'));
  const fs::path folder = temp.folder("Sub Folder/Inner");
  struct Case {
    fs::path item;
    std::string attributes;
    std::string size;
  };
  // A directory's own size depends on the file system, so the expected value is read with stat
  // instead of being written down.
  struct stat folder_status {};
  ASSERT_EQ(::stat(folder.c_str(), &folder_status), 0);
  const Case cases[] = {{file, "0x00000020", "1234 bytes"},
                        {folder, "0x00000010", std::to_string(folder_status.st_size) + " bytes"}};
  for (const Case& c : cases) {
    const fs::path shortcut = next_shortcut(c.item);
    ASSERT_TRUE(create_native_shortcut(c.item, shortcut).has_value());
    const auto run = testing::run_outside_tool({*lnkinfo, shortcut.string() + ".lnk"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto fields = testing::report_fields(run.output);
    EXPECT_EQ(field(fields, "Relative path"), ".\\" + c.item.filename().string());
    EXPECT_EQ(field(fields, "Working directory"), c.item.parent_path().string());
    EXPECT_EQ(field(fields, "File attribute flags"), c.attributes);
    EXPECT_EQ(field(fields, "File size"), c.size);
  }
}

TEST(ShortcutCreation, FileSizeStopsAtTheLargestValueTheFieldHolds) {
  testing::TempFolder temp;
  struct Case {
    std::uint64_t size;
    std::uint32_t written;
  };
  // 5 GiB does not fit in 32 bits. Keeping just the low bits would give 1 GiB, a plausible but
  // false size, so the writer has to stop at 0xFFFFFFFF. The two values around the limit pin down
  // where that begins.
  const Case cases[] = {{5ull << 30, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF}, {0xFFFFFFFE, 0xFFFFFFFE}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const fs::path file = temp.file("sparse-" + std::to_string(c.size));
    fs::resize_file(file, c.size);  // sparse: nothing is written
    const fs::path shortcut = next_shortcut(file);
    ASSERT_TRUE(create_native_shortcut(file, shortcut).has_value());
    const std::string bytes = read_file(shortcut.string() + ".lnk");
    std::uint32_t size = 0;
    // The size is stored at offset 52, lowest byte first, so 0xFFFFFFFE lies there as FE FF FF FF.
    // The cast to an unsigned byte matters because a signed char of FF would widen to a negative
    // number and spoil the higher bits.
    for (int k = 0; k < 4; ++k) size |= std::uint32_t{static_cast<std::uint8_t>(bytes[52 + k])} << (8 * k);
    EXPECT_EQ(size, c.written);
  }
}

TEST(ShortcutCreation, AnyTakenNameOfTheThreeMovesTheChoiceOn) {
  struct Case {
    const char* taken;  // besides the item, in its folder
    bool dangling_link;
    const char* expected;
  };
  // A name is free when none of its three paths is taken. The dangling link checks that the link
  // itself counts, since a test that follows links would see nothing there. The last case differs
  // in letter case alone and leaves the first name free.
  const Case cases[] = {
      {"x.txt - Alias", false, "x.txt - Alias (2)"},       {"x.txt - Alias.lnk", false, "x.txt - Alias (2)"},
      {"x.txt - Alias.alias", false, "x.txt - Alias (2)"}, {"x.txt - Alias", true, "x.txt - Alias (2)"},
      {"x.txt - alias.lnk", false, "x.txt - Alias"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    // A new folder for each case keeps the names taken by earlier cases from adding up.
    testing::TempFolder temp;
    const fs::path item = temp.file("x.txt");
    if (c.dangling_link) {
      fs::create_symlink(temp / "gone", temp / c.taken);
    } else {
      temp.file(c.taken);
    }
    EXPECT_EQ(next_shortcut(item), temp / c.expected);
  }
}

TEST(ShortcutCreation, PastNumber9999ThereIsNoName) {
  testing::TempFolder temp;
  const fs::path item = temp.file("x.txt");
  temp.file("x.txt - Alias.alias");
  // Together with the ".alias" file above, this blocks the plain name and numbers 2 to 9999 with
  // one file each, so a single taken companion is enough at every number. Each stream is a
  // temporary that closes at once, so open descriptors do not pile up.
  for (int n = 2; n <= 9999; ++n) std::ofstream(temp / ("x.txt - Alias (" + std::to_string(n) + ").lnk"));
  auto path = native_next_shortcut_path_for_language(item, NativeLanguage::English);
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error().kind(), ErrorKind::AlreadyExists);
  EXPECT_EQ(path.error().message(), "no available shortcut name");
}

TEST(ShortcutCreation, NamesThatCannotBeWrittenFailBeforeAnythingExists) {
  testing::TempFolder temp;
  // The bytes FF and FE never occur in valid UTF-8, so these paths exist on disk but cannot be
  // turned into the UTF-16 text a shell link needs.
  const fs::path bad_name = temp.file("bad\xff.txt");
  const fs::path bad_folder = temp.file("bad\xfe folder/x.txt");
  struct Case {
    fs::path item;
    fs::path shortcut;
    ErrorKind kind;
    const char* message;
  };
  // For std::filesystem the parent of "/" is "/" itself and ".." is a file name, so testing those
  // parts for emptiness would not produce the last two errors.
  const Case cases[] = {
      {bad_name, temp / "s1", ErrorKind::InvalidInput, "create shortcut source has no file name"},
      {bad_folder, temp / "s2", ErrorKind::InvalidInput, "create shortcut source has no parent folder"},
      {temp / "missing.txt", temp / "s3", ErrorKind::NotFound, "No such file or directory"},
      {temp.file("y.txt"), "/", ErrorKind::InvalidInput, "create shortcut destination has no parent folder"},
      {temp.file("z.txt"), temp / "..", ErrorKind::InvalidInput, "create shortcut destination has no file name"},
  };
  // Must come after the table, whose initializers create y.txt and z.txt.
  const auto before = testing::tree_snapshot(temp.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto created = create_native_shortcut(c.item, c.shortcut);
    ASSERT_FALSE(created.has_value());
    EXPECT_EQ(created.error().kind(), c.kind);
    EXPECT_EQ(created.error().message(), c.message);
  }
  EXPECT_EQ(testing::tree_snapshot(temp.path()), before);
  EXPECT_EQ(native_next_shortcut_path_for_language(bad_name, NativeLanguage::English).error().message(),
            "create shortcut source has no file name");
}

TEST(ShortcutCreation, AFailingLaterStepRemovesWhatTheEarlierOnesMade) {
  testing::TempFolder temp;
  const fs::path item = temp.file("x.txt", "x");
  struct Case {
    const char* taken;  // made after the name was chosen
    ErrorKind kind;
    std::string message;
  };
  const fs::path shortcut = temp / "x.txt - Alias";
  const Case cases[] = {
      {"x.txt - Alias.lnk", ErrorKind::AlreadyExists, "File exists"},
      {"x.txt - Alias.alias", ErrorKind::Other,
       "alias file could not be written for " + shortcut.string() + ".alias: File exists"},
      {"x.txt - Alias", ErrorKind::AlreadyExists, "File exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    // Shows that the name was free when chosen, as it would be if another program took it just
    // afterwards. From the second round on it also proves that the failed attempt left none of its
    // three items behind.
    ASSERT_EQ(next_shortcut(item), shortcut);
    temp.file(c.taken, "someone else's");
    // Taken with the foreign file in place, so the later comparison demands two things: the items
    // made before the failure are gone, and the file that was in the way is still there.
    const auto before = testing::tree_snapshot(temp.path());
    auto created = create_native_shortcut(item, shortcut);
    ASSERT_FALSE(created.has_value());
    EXPECT_EQ(created.error().kind(), c.kind);
    EXPECT_EQ(created.error().message(), c.message);
    EXPECT_EQ(testing::tree_snapshot(temp.path()), before);
    // Without this the next round would be offered "x.txt - Alias (2)" and stop at its first
    // assertion.
    fs::remove(temp / c.taken);
  }
}

TEST(ShortcutCreation, AReadOnlyFolderGetsNothing) {
  testing::TempFolder temp;
  const fs::path folder = temp.folder("locked");
  const fs::path item = temp.file("locked/x.txt", "x");
  bool mounted = false;
  if (::geteuid() == 0) {
    // Permission bits do not stop root: a read-only bind mount does.
    mounted = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
              ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (!mounted) GTEST_SKIP() << "a read-only bind mount could not be made";
  } else {
    // Read and execute still let the owner list the folder and reach x.txt, but no entry can be
    // added.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const auto before = testing::tree_snapshot(folder);
  auto created = create_native_shortcut(item, folder / "x.txt - Alias");
  const auto after = testing::tree_snapshot(folder);
  // Unmounting comes before the assertions because a failing ASSERT returns from the test and
  // would leave the mount behind. The second snapshot is already taken by then.
  if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
  ASSERT_FALSE(created.has_value());
  // The two setups fail differently: missing write permission is a permission error, while a
  // read-only mount reports EROFS.
  EXPECT_TRUE(created.error().kind() == ErrorKind::PermissionDenied || created.error().raw_os_error() == EROFS)
      << created.error().message();
  EXPECT_EQ(after, before);
}

TEST(ShortcutCreation, StringsTooLongForTheFieldAreRefused) {
  std::string buffer = "kept";
  // The length is kept in a 16-bit count, so 65535 units is the most a string can have and 65536
  // is the first length refused. A refusal must leave the buffer as it was, without a stray count
  // or half a string.
  auto pushed = native_push_lnk_utf16_string(buffer, std::string(65536, 'a'));
  ASSERT_FALSE(pushed.has_value());
  EXPECT_EQ(pushed.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(pushed.error().message(), "shortcut string is too long for MS-SHLLINK StringData");
  EXPECT_EQ(buffer, "kept");
  // Characters outside the BMP take two units each.
  std::string faces;
  // 32768 characters at two units each make 65536 units, one too many, although the character
  // count alone would fit.
  for (int i = 0; i < 32768; ++i) faces += "\xF0\x9F\x98\x80";
  EXPECT_FALSE(native_push_lnk_utf16_string(buffer, faces).has_value());
  EXPECT_EQ(buffer, "kept");
  ASSERT_TRUE(native_push_lnk_utf16_string(buffer, std::string(65535, 'a')).has_value());
  // The 4 bytes of "kept", the 2-byte count and 131070 bytes of text: the string is appended, and
  // the longest allowed length passes.
  EXPECT_EQ(buffer.size(), 4 + 2 + 2 * 65535u);
  // The folder has 70001 units, so the refusal of one string has to fail the whole shell link.
  EXPECT_FALSE(native_shell_link_bytes_for_item("x", "/" + std::string(70000, 'a'), false, 0).has_value());
}

TEST(ShortcutCreation, AfterTheItemIsGoneTheThreeItemsStillCount) {
  testing::TempFolder temp;
  const fs::path item = temp.file("x.txt", "x");
  const fs::path shortcut = next_shortcut(item);
  ASSERT_TRUE(create_native_shortcut(item, shortcut).has_value());
  fs::remove(item);
  // The symbolic link now dangles, so counting it requires looking at the link and not at its
  // target.
  EXPECT_EQ(native_shortcut_created_paths(shortcut).size(), 3u);
  auto target = native_resolve_shortcut_target(shortcut.string() + ".lnk");
  ASSERT_FALSE(target.has_value());
  EXPECT_EQ(target.error().kind(), ErrorKind::NotFound);
  EXPECT_EQ(target.error().message(), "shortcut target does not exist: " + item.string());
  EXPECT_EQ(native_resolve_shortcut_target(shortcut.string() + ".alias").error().message(),
            "alias target does not exist: " + item.string());
}

}  // namespace
}  // namespace quillmere::native
