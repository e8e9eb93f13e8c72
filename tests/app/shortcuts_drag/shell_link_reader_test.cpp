/*
 * Builds Shell Link files byte by byte with the lnk helpers and checks which path, or which error,
 * the reader makes of them. Most tests pass the bytes straight to the parser with a made-up system
 * whose volumes and network mounts lie in a temporary folder, so drive letters and share names map
 * to known places. The later tests go through real files, where the name, type and size matter
 * before the content does. The last one mounts a real volume and therefore needs root.
 */
#include "native/shortcuts_drag/shell_link_reader.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app/shortcuts_drag/lnk_builder.h"
#include "app/shortcuts_drag/lnk_test_system.h"
#include "core/support/temp_folder.h"
#include "native/shortcuts_drag/lnk_id_list.h"
#include "native/shortcuts_drag/lnk_link_info.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
namespace lnk = testing::lnk;
using namespace std::string_literals;

// A link to `item` in the form the program writes: RELATIVE_PATH and
// WORKING_DIR, Unicode, a TerminalBlock.
std::string relative_link(const fs::path& item) {
  // The error cases patch this layout by offset: the header takes 76 bytes, the count of the first
  // string is at 76, its text starts at 78, and the last four bytes are the TerminalBlock. A
  // change of order or flags here shifts what those cases hit.
  return lnk::header(0x98) + lnk::counted_utf16(".\\" + item.filename().string()) +
         lnk::counted_utf16(item.parent_path().string()) + lnk::terminal();
}

// Goes straight to the parser, past the checks on file name, type and size that the ShortcutTarget
// tests cover.
Result<fs::path> resolve(const std::string& bytes, const testing::TestLnkSystem& system = {}) {
  return native_lnk_target_path_from_bytes(NativeLeBytes(bytes), system.make());
}

// The ASSERT leaves only this helper, which is enough to keep error() from being called on a
// result that holds a path. The calling test goes on with its next case.
void expect_error(const Result<fs::path>& result, ErrorKind kind, const std::string& message) {
  ASSERT_FALSE(result.has_value()) << "resolved to " << result->string();
  EXPECT_EQ(result.error().kind(), kind);
  EXPECT_EQ(result.error().message(), message);
}

// Bytes and message are owned strings because many are put together at run time, some from the
// temporary folder's path.
struct ErrorCase {
  const char* name;
  std::string bytes;
  ErrorKind kind;
  std::string message;
};

// One case per message, in the order the reader tests them.
TEST(ShellLinkReader, EachMalformedPartGivesItsOwnError) {
  testing::TempFolder temp;
  const fs::path file = temp.file("target.txt", "x");
  const std::string folder = temp.path().string();
  // A valid link to a file that exists, so a case that changes one part of it fails because of
  // that part and not for want of a target.
  const std::string good = relative_link(file);
  // The bytes come in by value, so each case patches its own copy and the shared link stays valid
  // for the next.
  const auto with_u32 = [](std::string bytes, std::size_t at, std::uint32_t value) {
    lnk::set_u32(bytes, at, value);
    return bytes;
  };
  const auto with_u16 = [](std::string bytes, std::size_t at, std::uint32_t value) {
    lnk::set_u16(bytes, at, value);
    return bytes;
  };
  const auto local = [&](const lnk::LocalLinkInfo& info, std::uint32_t flags = 0x2) {
    return lnk::header(flags) + lnk::local_link_info(info) + lnk::terminal();
  };
  // The path need not exist here, as the cases built on it are meant to fail while the structure
  // is read, before a target is looked up.
  const std::string drive = lnk::local_link_info({.base_path = "C:\\Users\\ann\\doc.txt"});
  // LinkInfo header 28: volume ID at 28 (size 16 + "Data\0" = 21 bytes).
  const auto with_drive = [&](std::size_t at_in_link_info, std::uint32_t value) {
    // Offsets count from the start of the LinkInfo, not of the file, so the patch is made before
    // the header goes in front. For example, 12 is the field that locates the VolumeID, while 28
    // is the VolumeID's own first field, its size.
    std::string info = drive;
    lnk::set_u32(info, at_in_link_info, value);
    return lnk::header(0x2) + info + lnk::terminal();
  };
  // The drive path is valid and short, which leaves the label as the only thing to refuse.
  const auto with_label = [&](const std::string& label) { return local({.base_path = "C:\\x", .label = label}); };
  const std::string network = lnk::network_link_info({.net_name = "\\\\nas\\media", .suffix = ""});
  const auto with_network = [&](std::size_t at_in_link_info, std::uint32_t value) {
    // The network block also starts at 28, right after the LinkInfo header, so patching 28 changes
    // that block's size and patching 20 changes the offset that leads to it.
    std::string info = network;
    lnk::set_u32(info, at_in_link_info, value);
    return lnk::header(0x2) + info + lnk::terminal();
  };
  // The cases append a raw IDList: two bytes of list size, then items that each begin with their
  // own two-byte size. With a list size of 4, an item size of 1 is too small to hold itself, 9
  // runs past the list, and 0 ends the list with two bytes left over. Those literals need the s
  // suffix, or they would stop at their first zero byte.
  const std::string id_list_head = lnk::header(0x1);
  const std::string unicode_text_item = lnk::utf16z(file.string());
  const std::string absent_item = lnk::utf16z("/no/such/quillmere/item");

  // Every case must get past the checks tested before it. The cut at 19 bytes still has a good
  // header size, and the cut at 23 is one byte short of the LinkFlags that start at 20. The last
  // case is well formed, so it gets as far as the lookup and gives NotFound.
  const ErrorCase cases[] = {
      {"three bytes", good.substr(0, 3), ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"header size", with_u32(good, 0, 0x4D), ErrorKind::InvalidData, "unsupported Shell Link header size"},
      {"nineteen bytes", good.substr(0, 19), ErrorKind::UnexpectedEof, "Shell Link header is truncated"},
      {"class identifier", with_u32(good, 8, 1), ErrorKind::InvalidData, "unsupported Shell Link class identifier"},
      {"no LinkFlags", good.substr(0, 23), ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"header only", good.substr(0, 76), ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"no IDListSize", id_list_head + "\x01", ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"IDList past the data", id_list_head + lnk::id_list({unicode_text_item}).substr(0, 10), ErrorKind::UnexpectedEof,
       "Shell Link IDList is truncated"},
      {"ItemID of one byte", id_list_head + "\x04\x00\x01\x00\x00\x00"s + lnk::terminal(), ErrorKind::InvalidData,
       "unsupported Shell Link ItemID size"},
      {"data after the TerminalID", id_list_head + "\x04\x00\x00\x00\x00\x00"s + lnk::terminal(),
       ErrorKind::InvalidData, "unsupported Shell Link IDList trailing data"},
      {"item past the list", id_list_head + "\x04\x00\x09\x00\x00\x00"s + lnk::terminal(), ErrorKind::UnexpectedEof,
       "Shell Link IDList is truncated"},
      {"IDList of no local path", id_list_head + lnk::id_list({absent_item}) + lnk::terminal(), ErrorKind::InvalidData,
       "unsupported Windows Shell namespace IDList target"},
      {"ForceNoLinkInfo with an IDList path", lnk::header(0x101) + lnk::id_list({unicode_text_item}) + lnk::terminal(),
       ErrorKind::InvalidData, "unsupported Shell Link flags"},
      {"no target at all", lnk::header(0) + lnk::terminal(), ErrorKind::InvalidData, "unsupported Shell Link flags"},
      {"no LinkInfoSize", lnk::header(0x2) + "\x1C", ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"LinkInfo below 28 bytes", with_drive(0, 20), ErrorKind::InvalidData, "unsupported Shell Link LinkInfo size"},
      {"LinkInfo past the data", with_drive(0, 4000), ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"LinkInfo header size", with_drive(4, 24), ErrorKind::InvalidData,
       "unsupported Shell Link LinkInfo header size"},
      {"LinkInfo flags", with_drive(8, 4), ErrorKind::InvalidData,
       "unsupported Shell Link LinkInfo without LocalBasePath"},
      {"no base path offset", with_drive(16, 0), ErrorKind::InvalidData, "Shell Link LinkInfo offset is missing"},
      {"base path offset past the LinkInfo", with_drive(16, 4000), ErrorKind::UnexpectedEof,
       "Shell Link data is truncated"},
      {"invalid UTF-16 base path",
       [&] {
         // Bytes 28 and 29 are the low half of the Unicode path's offset, which is enough for a
         // block this small. The casts to uint8_t keep a byte of 0x80 or more from turning
         // negative where char is signed.
         std::string info = lnk::local_link_info({.base_path = "/x", .unicode_paths = true});
         // The Unicode base path starts after the 8-bit strings; make its first unit a lone surrogate.
         const std::uint32_t at = static_cast<std::uint8_t>(info[28]) | (static_cast<std::uint8_t>(info[29]) << 8);
         lnk::set_u16(info, at, 0xDC00);
         return lnk::header(0x2) + info + lnk::terminal();
       }(),
       ErrorKind::InvalidData, "invalid UTF-16 Shell Link data"},
      {"drive path without VolumeID", with_drive(12, 0), ErrorKind::InvalidData,
       "Shell Link LinkInfo offset is missing"},
      {"VolumeID of 16 bytes", with_drive(28, 16), ErrorKind::InvalidData, "unsupported Shell Link VolumeID size"},
      {"VolumeID past the LinkInfo", with_drive(28, 400), ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"no volume label", with_drive(28 + 12, 0), ErrorKind::InvalidData,
       "shortcut Windows drive volume label is missing"},
      {"blank volume label", with_label("  "), ErrorKind::InvalidData,
       "shortcut Windows drive volume label is missing"},
      {"label of two dots", with_label(".."), ErrorKind::InvalidData, "shortcut Windows drive volume label is invalid"},
      {"label with a slash", with_label("a/b"), ErrorKind::InvalidData,
       "shortcut Windows drive volume label is invalid"},
      {"label with a backslash", with_label("a\\b"), ErrorKind::InvalidData,
       "shortcut Windows drive volume label is invalid"},
      {"drive path climbing out", local({.base_path = "C:\\Users\\..\\..\\etc"}), ErrorKind::InvalidData,
       "shortcut Windows drive path escapes mounted volume"},
      {"relative base path", local({.base_path = "Users\\ann"}), ErrorKind::InvalidData,
       "shortcut LinkInfo local base path must be absolute"},
      {"no CommonNetworkRelativeLink", with_network(20, 0), ErrorKind::InvalidData,
       "Shell Link LinkInfo offset is missing"},
      {"CommonNetworkRelativeLink of 12 bytes", with_network(28, 12), ErrorKind::InvalidData,
       "unsupported Shell Link CommonNetworkRelativeLink size"},
      {"CommonNetworkRelativeLink past the LinkInfo", with_network(28, 400), ErrorKind::UnexpectedEof,
       "Shell Link data is truncated"},
      {"server without share",
       lnk::header(0x2) + lnk::network_link_info({.net_name = "\\\\nas\\", .suffix = ""}) + lnk::terminal(),
       ErrorKind::InvalidData, "unsupported Shell Link UNC network path"},
      {"string past the data", good.substr(0, 80), ErrorKind::UnexpectedEof, "Shell Link string data is truncated"},
      {"relative link with other flags", with_u32(good, 20, 0x198), ErrorKind::InvalidData,
       "unsupported Shell Link flags"},
      {"invalid UTF-16 string", with_u16(good, 78, 0xD800), ErrorKind::InvalidData, "invalid UTF-16 Shell Link data"},
      {"relative working directory",
       lnk::header(0x98) + lnk::counted_utf16(".\\a") + lnk::counted_utf16("tmp") + lnk::terminal(),
       ErrorKind::InvalidData, "shortcut working directory must be absolute"},
      {"empty relative path",
       lnk::header(0x98) + lnk::counted_utf16(".\\") + lnk::counted_utf16(folder) + lnk::terminal(),
       ErrorKind::InvalidData, "shortcut relative path is invalid"},
      {"relative path climbing out",
       lnk::header(0x98) + lnk::counted_utf16("..\\x") + lnk::counted_utf16(folder) + lnk::terminal(),
       ErrorKind::InvalidData, "shortcut relative path escapes the working directory"},
      {"ends after the StringData", good.substr(0, good.size() - 4), ErrorKind::UnexpectedEof,
       "Shell Link data is truncated"},
      {"a byte after the TerminalBlock", good + "x", ErrorKind::InvalidData, "unsupported Shell Link extra data"},
      {"block of six bytes", good.substr(0, good.size() - 4) + std::string("\x06\0\0\0\0\0", 6) + lnk::terminal(),
       ErrorKind::InvalidData, "unsupported Shell Link extra data block size"},
      {"block past the data", good.substr(0, good.size() - 4) + lnk::tracker_block().substr(0, 50),
       ErrorKind::UnexpectedEof, "Shell Link extra data is truncated"},
      {"VistaAndAboveIDListDataBlock of 9 bytes",
       good.substr(0, good.size() - 4) + lnk::block(0xA000000C, "\0") + lnk::terminal(), ErrorKind::InvalidData,
       "unsupported Shell Link VistaAndAboveIDListDataBlock size"},
      {"TrackerDataBlock size",
       good.substr(0, good.size() - 4) + lnk::block(0xA0000003, std::string(92, '\0')) + lnk::terminal(),
       ErrorKind::InvalidData, "unsupported Shell Link TrackerDataBlock size"},
      {"TrackerDataBlock length", good.substr(0, good.size() - 4) + lnk::tracker_block(80) + lnk::terminal(),
       ErrorKind::InvalidData, "unsupported Shell Link TrackerDataBlock length"},
      {"TrackerDataBlock version", good.substr(0, good.size() - 4) + lnk::tracker_block(88, 1) + lnk::terminal(),
       ErrorKind::InvalidData, "unsupported Shell Link TrackerDataBlock version"},
      {"missing target", relative_link(temp / "gone.txt"), ErrorKind::NotFound,
       "shortcut target does not exist: " + (temp / "gone.txt").string()},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_error(resolve(c.bytes), c.kind, c.message);
  }
}

TEST(ShellLinkReader, EveryPrefixOfAValidLinkFailsCleanly) {
  testing::TempFolder temp;
  const fs::path file = temp.file("a b.txt", "x");
  // One link for each way of naming a target: strings, LinkInfo and IDList. The extra blocks
  // before the end make some cuts fall inside them, at a point where the target's text has already
  // been read.
  const std::string links[] = {
      relative_link(file),
      lnk::header(0x2) + lnk::local_link_info({.base_path = file.string(), .unicode_paths = true}) +
          lnk::tracker_block() + lnk::terminal(),
      lnk::header(0x1) + lnk::id_list({"\x1f\x50" + lnk::utf16z(file.string())}) + lnk::vista_id_list_block({"zz"}) +
          lnk::terminal(),
  };
  for (const std::string& bytes : links) {
    // The whole link has to resolve first, or the failures below would prove nothing about the
    // cut.
    ASSERT_EQ(resolve(bytes), file);
    // Starts at the empty input and stops one byte short of the full link. Even the longest prefix
    // lacks part of the TerminalBlock, so it must fail although its path is complete and the file
    // exists. NotFound is not accepted, since a cut link must be reported as bad data.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      auto prefix = resolve(bytes.substr(0, length));
      ASSERT_FALSE(prefix.has_value()) << length;
      EXPECT_TRUE(prefix.error().kind() == ErrorKind::UnexpectedEof || prefix.error().kind() == ErrorKind::InvalidData)
          << prefix.error().message();
    }
  }
}

TEST(ShellLinkReader, EachTargetFormResolvesToTheExistingItem) {
  testing::TempFolder temp;
  // The space in the name shows that text found inside an item is not cut at blanks.
  const fs::path file = temp.file("docs/report 1.txt", "x");
  const fs::path folder = file.parent_path();
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string path = file.string();
  // Flags and content vary, but the answer is the same file each time. 0xFC adds three more
  // strings to the 0x98 form, and they must be stepped over in their order. With 0x103 the IDList
  // holds no path, so the LinkInfo has to supply it. One leading byte instead of two puts UTF-16
  // text at an odd offset, which a search by even offsets alone would miss. With no flags set, the
  // target comes from the block after the strings.
  const Case cases[] = {
      {"relative path and working directory", relative_link(file)},
      {"with name, arguments and icon location", lnk::header(0xFC) + lnk::counted_utf16("Report") +
                                                     lnk::counted_utf16(".\\report 1.txt") +
                                                     lnk::counted_utf16(folder.string()) + lnk::counted_utf16("--x") +
                                                     lnk::counted_utf16("/i.ico,0") + lnk::terminal()},
      {"8-bit local base path", lnk::header(0x2) + lnk::local_link_info({.base_path = path}) + lnk::terminal()},
      {"base path and suffix", lnk::header(0x2) +
                                   lnk::local_link_info({.base_path = folder.string(), .suffix = "report 1.txt"}) +
                                   lnk::terminal()},
      {"Unicode base path",
       lnk::header(0x2) + lnk::local_link_info({.base_path = path, .unicode_paths = true}) + lnk::terminal()},
      {"LinkInfo with IDList and ForceNoLinkInfo bits",
       lnk::header(0x103) + lnk::id_list({"\x1f\x50" + std::string(10, '\x11')}) +
           lnk::local_link_info({.base_path = path}) + lnk::terminal()},
      {"UTF-16 text in an item", lnk::header(0x1) + lnk::id_list({"\x31\x00"s + lnk::utf16z(path)}) + lnk::terminal()},
      {"UTF-16 text at an odd offset, quoted",
       lnk::header(0x1) + lnk::id_list({"\x31" + lnk::utf16z(" \"" + path + "\" ")}) + lnk::terminal()},
      {"8-bit text in an item",
       lnk::header(0x1) + lnk::id_list({"\x32\x00\x01"s + path + "\x00\x05"s}) + lnk::terminal()},
      {"a later item",
       lnk::header(0x1) + lnk::id_list({"\x1f\x50nothing", "\x32" + path + std::string(1, '\0')}) + lnk::terminal()},
      {"VistaAndAboveIDListDataBlock",
       lnk::header(0) + lnk::tracker_block() + lnk::vista_id_list_block({lnk::utf16z(path)}) + lnk::terminal()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto target = resolve(c.bytes);
    ASSERT_TRUE(target.has_value()) << target.error().message();
    EXPECT_EQ(*target, file);
  }
}

// The target a broken shortcut names for the person reading its error: the
// Windows path the link was made with, not the place it maps to here.
TEST(ShellLinkReader, TheWrittenTargetIsTheOneTheLinkNames) {
  testing::TempFolder temp;
  // The volumes folder is never created, so no drive or share path can resolve. The written target
  // must come back all the same.
  const testing::TestLnkSystem system{.volumes_folder = temp / "default"};
  const fs::path gone = temp / "docs/gone.txt";
  // Base path and suffix are joined with exactly one backslash: "D:\" already ends in one, while
  // "C:\Users" needs one before "ann.txt". For a share the server and share names stay in front. A
  // link that cannot be read gives an empty text instead of an error.
  const struct {
    const char* name;
    std::string bytes;
    std::string written;
  } cases[] = {
      {"drive path", lnk::header(0x2) + lnk::local_link_info({.base_path = "D:\\x", .label = "Old"}) + lnk::terminal(),
       "D:\\x"},
      {"drive root and suffix",
       lnk::header(0x2) + lnk::local_link_info({.base_path = "D:\\", .suffix = "Reports\\q1.xlsx"}) + lnk::terminal(),
       "D:\\Reports\\q1.xlsx"},
      {"base path and suffix",
       lnk::header(0x2) + lnk::local_link_info({.base_path = "C:\\Users", .suffix = "ann.txt"}) + lnk::terminal(),
       "C:\\Users\\ann.txt"},
      {"share", lnk::header(0x2) + lnk::network_link_info({.net_name = "\\\\nas2\\Media", .suffix = "Films\\x.mkv"}) +
                    lnk::terminal(),
       "\\\\nas2\\Media\\Films\\x.mkv"},
      {"relative link", relative_link(gone), gone.string()},
      {"unreadable", lnk::header(0x2) + "\x1C", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The function takes a path and not bytes, so each case becomes a file, and its name must end
    // in ".lnk" to be read at all.
    const fs::path shortcut = temp.file(std::string(c.name) + ".lnk", c.bytes);
    EXPECT_EQ(native_shortcut_written_target(shortcut, system.make()), c.written);
  }
  // The bytes of the first case, which gave "D:\x" above, give nothing under another extension.
  EXPECT_EQ(native_shortcut_written_target(temp.file("plain.txt", cases[0].bytes), system.make()), "");
}

TEST(ShellLinkReader, ItemTextsThatAreNotLocalPathsAreNeverTaken) {
  testing::TempFolder temp;
  const fs::path file = temp.file("x.txt");
  const NativeLnkSystem system = testing::TestLnkSystem{}.make();
  // Blanks outside the quotes and the quotes themselves are taken off before the path is looked
  // up.
  EXPECT_EQ(native_lnk_existing_local_absolute_path_from_text(" \"" + file.string() + "\"\t", system), file);
  // A URL and a bare file name are not absolute paths. The root is absolute and exists, so
  // existence alone cannot be the test; it is refused in the quoted double-slash form as well.
  for (const std::string& text : {"file://" + file.string(), file.filename().string(), "/"s, " \"//\" "s, ""s}) {
    EXPECT_EQ(native_lnk_existing_local_absolute_path_from_text(text, system), std::nullopt) << text;
  }
  // Every UTF-16 text holds the byte run "/", and no item text names the root.
  expect_error(resolve(lnk::header(0x1) + lnk::id_list({lnk::utf16z("/no/such/quillmere/item")}) + lnk::terminal()),
               ErrorKind::InvalidData, "unsupported Windows Shell namespace IDList target");
}

TEST(ShellLinkReader, DrivePathsMapOntoTheVolumeOfTheSameLabel) {
  testing::TempFolder temp;
  const fs::path data = temp.folder("volumes/Data");
  const fs::path music = temp.folder("volumes/Musik Disk");
  temp.file("volumes/Data/Users/ann/doc.txt");
  temp.file("volumes/Musik Disk/a/b c.mp3");
  // The wanted volume of the first two cases is listed second, so taking the first root would
  // fail. The fallback folder is left uncreated, which makes a label without a volume end in
  // NotFound.
  testing::TestLnkSystem system{.volume_roots = {music, data}, .volumes_folder = temp / "default"};
  struct Case {
    lnk::LocalLinkInfo info;
    fs::path expected;
  };
  // The label picks the volume and the drive letter plays no part: C, d and E all occur here.
  // Empty and "." segments drop out, so "d:\" with "Users\.\ann\\doc.txt" ends at
  // Users/ann/doc.txt below the Data volume.
  const Case cases[] = {
      {{.base_path = "C:\\Users\\ann\\doc.txt"}, data / "Users/ann/doc.txt"},
      {{.base_path = "d:\\", .suffix = "Users\\.\\ann\\\\doc.txt", .label = "Data", .unicode_label = true},
       data / "Users/ann/doc.txt"},
      {{.base_path = "E:\\a", .suffix = "b c.mp3", .label = "Musik Disk", .unicode_paths = true}, music / "a/b c.mp3"},
  };
  for (const Case& c : cases) {
    auto target = resolve(lnk::header(0x2) + lnk::local_link_info(c.info) + lnk::terminal(), system);
    ASSERT_TRUE(target.has_value()) << target.error().message();
    EXPECT_EQ(*target, c.expected);
  }
  // No mounted volume of that label: the label's place in the volumes folder.
  expect_error(
      resolve(lnk::header(0x2) + lnk::local_link_info({.base_path = "C:\\x.txt", .label = "Other"}) + lnk::terminal(),
              system),
      ErrorKind::NotFound, "shortcut target does not exist: " + (temp / "default/Other/x.txt").string());
}

// A share is found by server and share name together, compared after both sides are normalized.
TEST(ShellLinkReader, UncPathsMapOntoTheMountedShareOfTheSameServer) {
  testing::TempFolder temp;
  const fs::path media = temp.folder("mnt/media");
  const fs::path other = temp.folder("mnt/other");
  temp.file("mnt/media/Films/x.mkv");
  // The first volume has another share name and must be passed over. The second identity carries a
  // leading blank, a scheme, a user, a final dot, a port, capitals and a closing slash; what
  // counts of it is server "nas.local" and share "media".
  testing::TestLnkSystem system{
      .network_volumes = {{other, "//nas/other"}, {media, " smb://ann@NAS.local.:445/MEDIA/"}},
      .volumes_folder = temp / "default",
  };
  testing::TestLnkSystem plain = system;
  // The same share in the host:/path form, with no scheme and no leading slashes.
  plain.network_volumes = {{media, "nas.local:/media"}};
  // Slash direction, user, port and case may all differ from the mounted identity. Port 139 here
  // still matches the volume listed with port 445.
  for (const char* net_name : {"\\\\NAS.local.\\Media", "\\\\nas.local:139\\media", "//ann@nas.local/MEDIA"}) {
    for (bool unicode : {false, true}) {
      SCOPED_TRACE(net_name);
      const std::string bytes =
          lnk::header(0x2) +
          lnk::network_link_info({.net_name = net_name, .suffix = "Films\\x.mkv", .unicode = unicode}) +
          lnk::terminal();
      EXPECT_EQ(resolve(bytes, system), media / "Films/x.mkv");
      EXPECT_EQ(resolve(bytes, plain), media / "Films/x.mkv");
    }
  }
  // The rest of the net name goes below the share's folder too.
  EXPECT_EQ(resolve(lnk::header(0x2) +
                        lnk::network_link_info({.net_name = "\\\\nas.local\\media\\Films", .suffix = "x.mkv"}) +
                        lnk::terminal(),
                    system),
            media / "Films/x.mkv");
  // A share named media is mounted, but from another server, so it must not be used. The path
  // falls back to the volumes folder under the share name as the link spells it, without the
  // server.
  expect_error(
      resolve(lnk::header(0x2) + lnk::network_link_info({.net_name = "\\\\nas2\\Media", .suffix = "Films\\x.mkv"}) +
                  lnk::terminal(),
              system),
      ErrorKind::NotFound, "shortcut target does not exist: " + (temp / "default/Media/Films/x.mkv").string());
}

TEST(ShellLinkReader, NetworkVolumesComeFromTheMountTableAndGio) {
  // The local ext4 disks are to be left out. /mnt/export appears twice, and as the later ext4
  // record hides the nfs4 one, that folder is no network volume any more.
  const std::vector<platform::MountRecord> mounts = {
      {"/", "ext4", "/dev/sda1"},
      {"/media/ann/Disk", "ext4", "/dev/sdb1"},
      {"/media/ann/Share", "cifs", "//nas/media"},
      {"/mnt/export", "nfs4", "nas:/export"},
      {"/mnt/export", "ext4", "/dev/sdc1"},  // mounted over it: the last record is in force
      {"/mnt/fuse", "fuse.sshfs", "ann@host:"},
  };
  const std::vector<platform::MountRecord> gio = {
      {"/run/user/1000/gvfs/smb-share:server=nas,share=films", "gvfs", "smb://nas/films/"},
      {"/run/user/1000/gvfs/mtp:host=phone", "gvfs", "mtp://phone/"},
  };
  // Mount table records count only for these roots. The GIO mounts are not listed here and are
  // still expected in the result, after those of the roots.
  const std::vector<fs::path> roots = {"/media/ann/Disk", "/media/ann/Share", "/mnt/export", "/mnt/fuse"};
  EXPECT_EQ(native_lnk_mounted_volume_identities(roots, mounts, gio),
            (std::vector<NativeLnkMountedVolumeIdentity>{
                {"/media/ann/Share", "//nas/media"},
                {"/mnt/fuse", "ann@host:"},
                {"/run/user/1000/gvfs/smb-share:server=nas,share=films", "smb://nas/films/"},
                {"/run/user/1000/gvfs/mtp:host=phone", "mtp://phone/"},  // a source with ":/" counts
            }));
}

TEST(ShellLinkReader, ServerNamesAndSegmentsNormalize) {
  // The user part, the port and the final dot go, and the rest is put in lower case.
  EXPECT_EQ(native_lnk_normalize_network_server("ann@NAS.:445"), "nas");
  // The user part runs to the last "@", so "a@b@" goes as a whole, and so do all three dots at the
  // end.
  EXPECT_EQ(native_lnk_normalize_network_server("a@b@Host..."), "host");
  // Empty and blank segments are dropped, but a segment with text keeps its own spaces: "a b "
  // stays four characters long.
  EXPECT_EQ(native_lnk_path_segments("\\\\srv\\ \\share\\\\a b \\"),
            (std::vector<std::string>{"srv", "share", "a b "}));
}

// The files themselves: which paths are parsed, and how big a file may be.
TEST(ShortcutTarget, OnlyFilesNamedLnkAreReadAsShellLinks) {
  testing::TempFolder temp;
  const fs::path file = temp.file("target.txt", "x");
  // Every name below gets the same valid link, apart from the folder and the missing file, so a
  // difference in the result can come only from the name.
  const std::string bytes = relative_link(file);
  // The extension is matched without regard to case.
  EXPECT_EQ(native_resolve_shortcut_target(temp.file("Report.LNK", bytes)), file);
  // These come back unchanged: the extension is not the last one, there is no name before it or no
  // dot, the path is a folder, or nothing exists there. A path that is no shortcut is not checked
  // for existence.
  const fs::path other_names[] = {temp.file("report.lnk.txt", bytes), temp.file("lnk", bytes), temp.file(".lnk", bytes),
                                  temp.folder("folder.lnk"), temp / "missing.txt"};
  for (const fs::path& path : other_names) EXPECT_EQ(native_resolve_shortcut_target(path), path);

  // Unlike missing.txt above, a missing .lnk is an error, because its content is needed to answer.
  expect_error(native_resolve_shortcut_target(temp / "missing.lnk"), ErrorKind::NotFound, "No such file or directory");
  // The extra zeros bring the file above 1 MiB. The size has to be checked before parsing, which
  // would complain about extra data instead.
  expect_error(native_resolve_shortcut_target(temp.file("big.lnk", bytes + std::string(1024 * 1024, '\0'))),
               ErrorKind::InvalidData, "Shell Link file is too large");
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A reader
  // that opened it that way before looking at its type would hang this test.
  const fs::path fifo = temp / "pipe.lnk";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  expect_error(native_resolve_shortcut_target(fifo), ErrorKind::InvalidData, "Shell Link file is not a regular file");
}

// A volume mounted where udisks mounts removable disks: the drive label of a
// Windows path finds it through the mount table.
TEST(ShortcutTarget, ADrivePathReachesTheMountedVolumeOfItsLabel) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a volume needs root";
  // The process ID makes the label unlike that of a real disk or of another test run at the same
  // time.
  const std::string label = "Data " + std::to_string(::getpid());
  const fs::path media = native_lnk_default_volumes_folder();
  const fs::path mount_point = media / label;
  std::error_code error;
  // True only if the folder was made just now, so the removal at the end leaves one that was
  // already there.
  const bool made_media = fs::create_directories(media, error);
  // create_directory also returns false for a folder that exists, so the test skips instead of
  // mounting over something it did not make.
  if (error || !fs::create_directory(mount_point, error)) GTEST_SKIP() << "cannot make " << mount_point;
  const bool mounted = ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") == 0;
  // Checks in this block must be EXPECT and not ASSERT: an early return would leave the volume
  // mounted and its folder behind.
  if (mounted) {
    testing::TempFolder temp;
    const fs::path target = mount_point / "Users/ann/doc.txt";
    fs::create_directories(target.parent_path());
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // link is resolved.
    std::ofstream(target) << "x";
    const fs::path link = temp.file(
        "doc.lnk", lnk::header(0x2) + lnk::local_link_info({.base_path = "C:\\Users\\ann\\doc.txt", .label = label}) +
                       lnk::terminal());
    // No system is passed in, so the label has to be found among the volumes really mounted on
    // this machine.
    EXPECT_EQ(native_resolve_shortcut_target(link), target);
    ::umount2(mount_point.c_str(), MNT_DETACH);
  }
  // fs::remove does not delete a folder with content, so if the unmount failed this reports into
  // error and the files stay.
  fs::remove(mount_point, error);
  if (made_media) fs::remove(media, error);
  // The skip returns from the test, so it waits until the folders have been removed.
  if (!mounted) GTEST_SKIP() << "could not mount a tmpfs at " << mount_point;
}

}  // namespace
}  // namespace quillmere::native
