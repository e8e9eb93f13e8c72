/*
 * Checks how the icon location of a Windows shortcut becomes a path to an existing local file plus
 * a choice of image inside it. The tests climb through three layers: plain location text, text
 * with %NAME% references, and whole link bytes in which a location string and environment blocks
 * compete. Each test creates its own IconFixture, whose files lie in a temporary folder and whose
 * system supplies the environment, so expected paths can be compared exactly. An empty optional
 * means that nothing usable was named, while malformed link bytes must come back as an error. The
 * last test compares the result with what lnkinfo reports for the same bytes.
 */
#include "native/shortcuts_drag/lnk_icon_location.h"

#include <gtest/gtest.h>

#include "app/shortcuts_drag/lnk_builder.h"
#include "app/shortcuts_drag/lnk_test_system.h"
#include "app/shortcuts_drag/outside_tool.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
namespace lnk = testing::lnk;

// Member order matters: temp is declared first because the other initializers create their files
// through it, and system comes last because it reads home and temp. The files hold a few stub
// bytes, so these lookups cannot depend on real icon data.
struct IconFixture {
  testing::TempFolder temp;
  fs::path exe = temp.file("icons/app.exe", "MZ");
  fs::path dll = temp.file("icons/Lib.DLL", "MZ");
  fs::path ico = temp.file("icons/a.ico", "ico");
  // The comma belongs to the file name, so this path must not be cut at the comma and read as a
  // file with an image index.
  fs::path png = temp.file("icons/x,1.png", "png");
  fs::path home = temp.folder("home");
  fs::path picture = temp.file("home/Pictures/i.ico", "ico");
  fs::path tmp_icon = temp.file("tmp/t.ico", "ico");
  fs::path windows_icon = temp.file("windows/w.ico", "ico");
  // HOME and windir are the only variables set. A reference such as %USERPROFILE% or %TEMP%
  // therefore resolves through the code under test, to the home folder or temporary_folder, and
  // not through a variable of that name.
  testing::TestLnkSystem system{.environment = {{"HOME", home.string()}, {"windir", (temp / "windows").string()}},
                                .temporary_folder = temp / "tmp"};
};

// Builds an expected value. At most one selector is given in these tests: ico is an index into an
// .ico file, group is an index into a program or library, and id is a resource number. With none
// given, the file is named without choosing an image.
NativeLnkIconSource source(const fs::path& path, std::optional<std::size_t> ico = {},
                           std::optional<std::size_t> group = {}, std::optional<std::uint32_t> id = {}) {
  return NativeLnkIconSource{path, ico, group, id};
}

TEST(ShortcutIconLocation, TheTextNamesAnExistingLocalFileAndItsImage) {
  IconFixture f;
  const NativeLnkSystem system = f.system.make();
  const std::string exe = f.exe.string();
  struct Case {
    std::string text;
    std::optional<NativeLnkIconSource> expected;
  };
  // The number after the comma picks the selector by sign and file type. For app.exe, ",2" is
  // group 2, ",-101" is id 101 and no number is group 0; for a.ico, ",1" is image 1 and a negative
  // number gives nothing; for the PNG the number is ignored. The limits are those of a signed
  // 32-bit value: 2147483648 rejects the whole text, while -2147483648, which has no positive
  // counterpart in that range, keeps the file without a selector. Relative paths, folders and
  // paths starting with two slashes are refused even where the target exists.
  const Case cases[] = {
      {exe + ",-101", source(f.exe, {}, {}, 101)},
      {exe + ", 2", source(f.exe, {}, 2)},
      {exe, source(f.exe, {}, 0)},
      {" \"" + exe + "\" , +7 ", source(f.exe, {}, 7)},
      {f.dll.string() + ",0", source(f.dll, {}, 0)},
      {exe + ",-2147483648", source(f.exe)},
      {exe + ",2147483648", std::nullopt},
      {exe + ",1x", std::nullopt},
      {f.ico.string() + ",1", source(f.ico, 1)},
      {f.ico.string() + ",-1", std::nullopt},
      {f.ico.string(), source(f.ico)},
      {f.png.string(), source(f.png)},
      {f.png.string() + ",4", source(f.png)},
      {"C:\\Tools\\app.exe,3", std::nullopt},
      {"\\\\server\\share\\app.exe", std::nullopt},
      {"//" + exe.substr(1), std::nullopt},
      {"icons/app.exe", std::nullopt},
      {(f.temp / "icons").string(), std::nullopt},
      {f.temp.path().string() + "/icons/missing.exe,1", std::nullopt},
      {"\"\"", std::nullopt},
  };
  for (const Case& c : cases) {
    // The text is printed on failure because the cases have no names.
    EXPECT_EQ(native_lnk_icon_location_existing_local_source(c.text, system), c.expected) << c.text;
  }
}

TEST(ShortcutIconLocation, EnvironmentReferencesExpandToTheirLocalFolders) {
  IconFixture f;
  const NativeLnkSystem system = f.system.make();
  struct Case {
    std::string text;
    std::optional<NativeLnkIconSource> expected;
  };
  // Names match regardless of case and of spaces inside the percent signs, as "% home %" shows,
  // and backslashes after the reference become folder separators. An empty name, an unclosed
  // percent sign or an unknown variable gives nothing. An explicit ",0" yields image 0, while
  // leaving it out yields no image choice.
  const Case cases[] = {
      {"%USERPROFILE%\\Pictures\\i.ico", source(f.picture)},
      {"\"% home %/Pictures/i.ico\",0", source(f.picture, 0)},
      {"%TEMP%\\t.ico", source(f.tmp_icon)},
      {"%tmp%\\t.ico", source(f.tmp_icon)},
      {"%SystemRoot%\\w.ico", std::nullopt},  // neither SYSTEMROOT nor SystemRoot is set
      {"%windir%\\w.ico", source(f.windows_icon)},
      {"%ProgramFiles%\\x.ico", std::nullopt},
      {"%%\\x.ico", std::nullopt},
      {"%HOME\\Pictures\\i.ico", std::nullopt},
      {f.picture.string(), source(f.picture)},  // no reference: taken as it is
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native_lnk_icon_environment_existing_local_source_with_environment_provider(c.text, system), c.expected)
        << c.text;
  }
  // Works on a copy and changes HOME before make(), because make() captures the environment by
  // value. With HOME set to "home" the expansion is a relative path, which must be refused and not
  // looked up from the current folder.
  testing::TestLnkSystem relative_home = f.system;
  relative_home.environment["HOME"] = "home";
  EXPECT_EQ(native_lnk_icon_environment_existing_local_source_with_environment_provider("%HOME%\\Pictures\\i.ico",
                                                                                        relative_home.make()),
            std::nullopt);
}

// The two layers of the result differ: the outer error means the bytes are malformed, the empty
// inner optional means a well-formed link that names no usable local file.
Result<std::optional<NativeLnkIconSource>> link_source(const std::string& bytes, const testing::TestLnkSystem& system) {
  return native_windows_lnk_icon_location_source_from_bytes(NativeLeBytes(bytes), system.make());
}

TEST(ShortcutIconLocation, ALinkGivesItsIconLocationOrItsEnvironmentBlock) {
  IconFixture f;
  const std::string exe = f.exe.string();
  const std::string windows_icon = "C:\\Tools\\app.exe,3";
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<NativeLnkIconSource> expected;
  };
  // The header flags must agree with the parts appended after it. 0xC0 announces a Unicode icon
  // location; 0x7C announces five strings without the Unicode bit, so four 8-bit strings have to
  // be skipped before the location; 0xC3 adds the IDList and the LinkInfo. In an environment block
  // the second argument is the Unicode target and is tried first; the 8-bit one is used when that
  // gives nothing. If neither resolves, the next block is tried.
  const Case cases[] = {
      {"Unicode icon location", lnk::header(0xC0) + lnk::counted_utf16(exe + ",-101") + lnk::terminal(),
       source(f.exe, {}, {}, 101)},
      {"8-bit icon location after the other strings",
       lnk::header(0x7C) + lnk::counted_ansi("name") + lnk::counted_ansi(".\\x") + lnk::counted_ansi("/w") +
           lnk::counted_ansi("-a") + lnk::counted_ansi(f.ico.string() + ",1") + lnk::terminal(),
       source(f.ico, 1)},
      {"after an IDList and a LinkInfo",
       lnk::header(0xC3) + lnk::id_list({"\x1f\x50zzzz"}) + lnk::local_link_info({.base_path = "C:\\x"}) +
           lnk::counted_utf16(f.png.string()) + lnk::terminal(),
       source(f.png)},
      {"a Windows path gives nothing", lnk::header(0xC0) + lnk::counted_utf16(windows_icon) + lnk::terminal(),
       std::nullopt},
      {"a Windows path, then the environment block",
       lnk::header(0xC0) + lnk::counted_utf16(windows_icon) + lnk::tracker_block() +
           lnk::icon_environment_block("%HOME%\\Pictures\\i.ico", "C:\\x.ico") + lnk::terminal(),
       source(f.picture)},
      {"the local location wins over the block",
       lnk::header(0xC0) + lnk::counted_utf16(f.ico.string()) +
           lnk::icon_environment_block("", "%USERPROFILE%\\Pictures\\i.ico") + lnk::terminal(),
       source(f.ico)},
      {"no location, Unicode target first",
       lnk::header(0x80) + lnk::icon_environment_block("%TEMP%\\t.ico", "%USERPROFILE%\\Pictures\\i.ico") +
           lnk::terminal(),
       source(f.picture)},
      {"the first block that names a file",
       lnk::header(0) + lnk::icon_environment_block("%X%", "C:\\a.ico") +
           lnk::icon_environment_block("", "%TMP%\\t.ico") + lnk::terminal(),
       source(f.tmp_icon)},
      {"no block", lnk::header(0) + lnk::terminal(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = link_source(c.bytes, f.system);
    // Has to stop the test on an error, since the next line dereferences the result.
    ASSERT_TRUE(found.has_value()) << found.error().message();
    EXPECT_EQ(*found, c.expected);
  }
}

TEST(ShortcutIconLocation, MalformedBlocksAreErrorsEvenWhenTheLocationGaveASource) {
  IconFixture f;
  std::string unterminated = lnk::icon_environment_block("", "");
  // The Unicode target starts after the 8 leading bytes and the 260-byte 8-bit target, at offset
  // 268. Filling everything from there to the end leaves no zero unit to terminate it.
  for (std::size_t at = 8 + 260; at < unterminated.size(); ++at) unterminated[at] = 'a';
  std::string invalid = lnk::icon_environment_block("", "x");
  // Replaces the first unit of the target with a low surrogate that has no high surrogate before
  // it, which is invalid UTF-16.
  lnk::set_u16(invalid, 8 + 260, 0xDC00);
  std::string short_block = lnk::icon_environment_block("", f.ico.string()).substr(0, 700);
  // The size field is rewritten to match the 700 bytes that are left. Otherwise the block would
  // claim more bytes than it has, and the case would no longer test the refusal of an unsupported
  // size.
  lnk::set_u32(short_block, 0, 700);
  const std::string location = lnk::counted_utf16(f.ico.string());
  struct Case {
    const char* name;
    std::string bytes;
    ErrorKind kind;
    const char* message;
  };
  // Several cases carry a location that resolves by itself, yet the error must win: the blocks are
  // read through to the TerminalBlock before a source is returned. The unterminated target fails
  // although more bytes follow its block, so the search for the terminator may not run past the
  // block.
  const Case cases[] = {
      {"header", lnk::header(0xC0).substr(0, 19), ErrorKind::UnexpectedEof, "Shell Link header is truncated"},
      {"IDList", lnk::header(0xC1) + "\x10", ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"LinkInfo", lnk::header(0xC2) + lnk::local_link_info({.base_path = "C:\\x"}).substr(0, 20),
       ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"block of 700 bytes", lnk::header(0xC0) + location + short_block + lnk::terminal(), ErrorKind::InvalidData,
       "unsupported Shell Link IconEnvironmentDataBlock size"},
      {"unterminated target", lnk::header(0xC0) + location + unterminated + lnk::terminal(), ErrorKind::UnexpectedEof,
       "Shell Link data is truncated"},
      {"invalid UTF-16 target", lnk::header(0x80) + invalid + lnk::terminal(), ErrorKind::InvalidData,
       "invalid UTF-16 Shell Link data"},
      {"other blocks are checked too", lnk::header(0xC0) + location + lnk::tracker_block(88, 2) + lnk::terminal(),
       ErrorKind::InvalidData, "unsupported Shell Link TrackerDataBlock version"},
      {"no TerminalBlock", lnk::header(0xC0) + location, ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = link_source(c.bytes, f.system);
    ASSERT_FALSE(found.has_value());
    EXPECT_EQ(found.error().kind(), c.kind);
    EXPECT_EQ(found.error().message(), c.message);
  }
}

// lnkinfo reads the same icon location out of hand-built links.
TEST(ShortcutIconLocation, LnkinfoReadsTheLocationThatIsUsed) {
  const auto lnkinfo = testing::find_outside_tool("lnkinfo");
  if (!lnkinfo) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
  IconFixture f;
  // One link for each place a location can come from: the string after a LinkInfo, and the
  // environment block behind an unrelated block.
  const std::string links[] = {
      lnk::header(0xC2) + lnk::local_link_info({.base_path = "C:\\x"}) + lnk::counted_utf16(f.exe.string() + ",-7") +
          lnk::terminal(),
      lnk::header(0x80) + lnk::tracker_block() + lnk::icon_environment_block("", f.ico.string()) + lnk::terminal(),
  };
  for (const std::string& bytes : links) {
    const fs::path path = f.temp.file("probe.lnk", bytes);
    const auto run = testing::run_outside_tool({*lnkinfo, path.string()});
    // This also catches a program that could not be started or was killed, as both leave the
    // status at -1.
    ASSERT_EQ(run.status, 0);
    std::string location;
    for (const auto& [key, value] : testing::report_fields(run.output)) {
      if (key == "Icon location") location = value;
    }
    ASSERT_FALSE(location.empty()) << run.output;
    auto found = link_source(bytes, f.system);
    ASSERT_TRUE(found.has_value());
    // The environment variant suits both links, because text without a reference is taken as it
    // is.
    EXPECT_EQ(*found,
              native_lnk_icon_environment_existing_local_source_with_environment_provider(location, f.system.make()));
    // Equality alone would also hold if both sides found nothing.
    EXPECT_TRUE(found->has_value());
  }
}

}  // namespace
}  // namespace quillmere::native
