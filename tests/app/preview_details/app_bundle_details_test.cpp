/*
 * Checks how details of a folder, an application bundle or a desktop entry are gathered for
 * display. The small readers (executable header, permissions, category, plist value, kind of
 * target) are tested on plain text first. Then bundles are written to a temporary folder and read
 * back through native_app_bundle_details, and last through native_folder_basic_details, which puts
 * the application's details beside the owner and permissions. Input that cannot be read is
 * expected to leave fields unset.
 */
#include "native/preview_details/folder_info/app_bundle_details.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/support/temp_folder.h"
#include "platform/process_runner.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// Appending value by value keeps zero bytes, which would end a string built from a plain literal.
std::string bytes(std::initializer_list<unsigned> values) {
  std::string text;
  for (unsigned v : values) text.push_back(static_cast<char>(v));
  return text;
}

std::string be32(std::uint32_t v) { return bytes({v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF}); }

// A universal header with the given processor types in 20-byte entries.
std::string fat_header(std::uint32_t claimed, std::vector<std::uint32_t> types) {
  // The claimed count is separate from the entries really written, so a header can promise more
  // than it holds.
  std::string header = be32(0xCAFEBABE) + be32(claimed);
  // Four bytes of type and 16 zero bytes make up the 20-byte entry.
  for (auto type : types) header += be32(type) + std::string(16, '\0');
  return header;
}

TEST(AppBundleDetails, ArchitecturesFromTheExecutableHeader) {
  const std::uint32_t arm64 = 0x0100000C, x86_64 = 0x01000007;
  const struct {
    std::string header;
    std::vector<std::string> names;
  } cases[] = {
      {fat_header(2, {x86_64, arm64}), {"x86_64", "arm64"}},
      {fat_header(3, {arm64, arm64, 7}), {"arm64", "i386"}},
      {fat_header(40, std::vector<std::uint32_t>(40, 18)), {"ppc"}},
      {fat_header(2, {x86_64, 0x12345}), {"x86_64"}},  // an unknown type is skipped
      {fat_header(0, {}), {}},
      {fat_header(3, {arm64}), {"arm64"}},  // entries past the bytes read
      {be32(0xCAFEBABF) + be32(1) + be32(x86_64) + std::string(28, '\0'), {"x86_64"}},
      {bytes({0xCF, 0xFA, 0xED, 0xFE, 0x0C, 0x00, 0x00, 0x01}), {"arm64"}},
      {bytes({0xCE, 0xFA, 0xED, 0xFE, 0x07, 0x00, 0x00, 0x00}), {"i386"}},
      {bytes({0xCF, 0xFA, 0xED, 0xFE}), {}},  // 4 bytes only
      {"\x7f"
       "ELF\x02\x01\x01",
       {}},
      {"", {}},
  };
  // Names come in header order without repeats: {arm64, arm64, 7} gives arm64, i386. The
  // 0xCAFEBABF header has 32-byte entries (4 + 28). After CF FA ED FE the type is little-endian,
  // so 0C 00 00 01 reads as 0x0100000C, arm64.
  for (const auto& c : cases) EXPECT_EQ(native_mach_o_architectures(c.header), c.names);
  // At most 16 entries are looked at.
  std::vector<std::uint32_t> many(15, arm64);
  // x86_64 takes the 16th and last place looked at. The 7 after it is the 17th and would add
  // "i386" if it were read.
  many.push_back(x86_64);
  many.push_back(7);
  EXPECT_EQ(native_mach_o_architectures(fat_header(17, many)), (std::vector<std::string>{"arm64", "x86_64"}));
}

TEST(AppBundleDetails, TextRules) {
  // The file type bits above the low twelve are left out, so 040755 shows as 0755. Special bits
  // appear in the number alone: 01777 still ends in "x" rather than "t", and 04711 keeps a plain
  // "rwx".
  EXPECT_EQ(native_permissions_text(040755), "rwxr-xr-x (0755)");
  EXPECT_EQ(native_permissions_text(041777), "rwxrwxrwx (1777)");
  EXPECT_EQ(native_permissions_text(0100644), "rw-r--r-- (0644)");
  EXPECT_EQ(native_permissions_text(04711), "rwx--x--x (4711)");

  const struct {
    const char* identifier;
    const char* label;
  } categories[] = {
      {"public.app-category.developer-tools", "Developer Tools"},
      {"public.app-category.games", "Games"},
      {"public.app-category.--role-playing--games", "Role Playing Games"},
      {"public.app-category.ßtudio", "SStudio"},  // full upper-casing
      {"public.app-category.", ""},
      {"com.example.other", "com.example.other"},
  };
  // The known prefix is cut off, the rest is split at hyphens with empty parts skipped, and the
  // first letter of each word is raised. An identifier without that prefix is shown as it stands.
  for (const auto& c : categories) EXPECT_EQ(native_app_category_label(c.identifier), c.label);

  const std::string xml =
      "<dict><key>A</key>\n\t<string>  Tom &amp;amp; Jerry &lt;3  </string>"
      "<key>Count</key><integer>4</integer><key>Empty</key><string> </string>"
      "<key>Open</key><string>no end"
      "<key>Hangul</key><string>\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab</string>";
  // Blanks between the key and its value are skipped, the value is trimmed, and entities are
  // decoded once: "&amp;amp;" becomes "&amp;" and not "&".
  EXPECT_EQ(native_info_plist_string_value(xml, "A"), "Tom &amp; Jerry <3");
  // A value of another type, a blank string and an absent key give the same answer, so a caller
  // has just one case to handle.
  EXPECT_EQ(native_info_plist_string_value(xml, "Count"), std::nullopt);
  EXPECT_EQ(native_info_plist_string_value(xml, "Empty"), std::nullopt);
  EXPECT_EQ(native_info_plist_string_value(xml, "Missing"), std::nullopt);
  EXPECT_EQ(native_info_plist_string_value("<key>Open</key><string>no end", "Open"), std::nullopt);
  // The three separate jamo U+1112, U+1161 and U+11AB come back composed as the one syllable
  // U+D55C.
  EXPECT_EQ(native_info_plist_string_value(xml, "Hangul"), "\xed\x95\x9c");

  // The extension is matched without regard to letter case.
  EXPECT_EQ(native_folder_details_target("/Applications/Tool.APP"), NativeFolderDetailsTarget::AppBundle);
  EXPECT_EQ(native_folder_details_target("/usr/share/applications/x.desktop"), NativeFolderDetailsTarget::DesktopEntry);
  // A leading dot starts a hidden name and not an extension, so ".app" alone is a plain folder.
  EXPECT_EQ(native_folder_details_target("/data/.app"), NativeFolderDetailsTarget::Folder);
  EXPECT_EQ(native_folder_details_target("/data/app"), NativeFolderDetailsTarget::Folder);
}

// The display name differs from the bundle name, and the short version from the build, so a mix-up
// between two keys shows in the results.
constexpr const char* kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>CFBundleDisplayName</key><string>Sketch &amp; Paint</string>
	<key>CFBundleName</key><string>Sketch</string>
	<key>CFBundleShortVersionString</key><string>2.1</string>
	<key>CFBundleVersion</key><string>450</string>
	<key>CFBundleIdentifier</key><string>com.example.sketch</string>
	<key>CFBundleExecutable</key><string>Sketch</string>
	<key>LSMinimumSystemVersion</key><string>11.0</string>
	<key>LSApplicationCategoryType</key><string>public.app-category.graphics-design</string>
	<key>NSHumanReadableCopyright</key><string>© 2024 Example</string>
</dict>
</plist>
)";

// Writes a bundle whose executable is just a universal header. With binary set, the same plist is
// converted first, so both forms must give equal details.
fs::path make_bundle(const testing::TempFolder& temp, const std::string& name, bool binary) {
  const fs::path bundle = temp.folder(name);
  const fs::path plist = temp.file(name + "/Contents/Info.plist", kInfoPlist);
  if (binary) {
    // The conversion needs the plistutil program. The check is an EXPECT because the ASSERT macros
    // work only in functions returning void; after a failed conversion the rename below throws.
    auto made = platform::run_process(platform::ProcessRequest{
        .arguments = {"plistutil", "-i", plist.string(), "-o", plist.string() + ".bin", "-f", "bin"}});
    EXPECT_TRUE(made && made->succeeded());
    fs::rename(plist.string() + ".bin", plist);
  }
  // The file name must equal CFBundleExecutable in the plist, or no architectures would be found.
  temp.file(name + "/Contents/MacOS/Sketch", fat_header(2, {0x01000007, 0x0100000C}));
  return bundle;
}

TEST(AppBundleDetails, BundlesWithXmlAndBinaryInfoPlists) {
  testing::TempFolder temp;
  for (bool binary : {false, true}) {
    const fs::path bundle = make_bundle(temp, binary ? "Binary.app" : "Xml.app", binary);
    const auto app = native_app_bundle_details(bundle);
    EXPECT_EQ(app.kind, NativeApplicationKind::Bundle);
    // The display name wins over CFBundleName, "Sketch", when both are present.
    EXPECT_EQ(app.name, "Sketch & Paint");
    EXPECT_EQ(app.version, "2.1");
    EXPECT_EQ(app.build, "450");
    EXPECT_EQ(app.bundle_identifier, "com.example.sketch");
    EXPECT_EQ(app.executable, "Sketch");
    EXPECT_EQ(app.minimum_system_version, "11.0");
    EXPECT_EQ(app.category, "Graphics Design");
    EXPECT_EQ(app.copyright, "© 2024 Example");
    EXPECT_EQ(app.architectures, (std::vector<std::string>{"x86_64", "arm64"}));
  }
}

TEST(AppBundleDetails, BrokenBundlesGiveEmptyDetails) {
  testing::TempFolder temp;
  const NativeAppBundleDetails empty;
  EXPECT_EQ(native_app_bundle_details(temp.folder("NoPlist.app")), empty);
  // The text starts with the signature of a binary plist but holds none, so the binary reader has
  // to fail without leaving half-filled details.
  temp.file("Broken.app/Contents/Info.plist", "bplist00 not really");
  EXPECT_EQ(native_app_bundle_details(temp / "Broken.app"), empty);
  // Larger than an Info.plist can be: not read at all.
  temp.file("Huge.app/Contents/Info.plist", "<key>CFBundleName</key><string>Huge</string>" + std::string(2 << 20, ' '));
  // The key stands at the very start, before 2 MiB of spaces. A reader that merely cut the file
  // short would still find "Huge".
  EXPECT_EQ(native_app_bundle_details(temp / "Huge.app").name, std::nullopt);
  // An executable name that leaves the bundle is not read.
  temp.file("Escape.app/Contents/Info.plist", "<key>CFBundleExecutable</key><string>../../outside</string>");
  temp.file("outside", fat_header(1, {7}));
  EXPECT_TRUE(native_app_bundle_details(temp / "Escape.app").architectures.empty());
  // A named pipe in place of the executable is never opened for reading.
  temp.file("Pipe.app/Contents/Info.plist", "<key>CFBundleExecutable</key><string>Tool</string>");
  temp.folder("Pipe.app/Contents/MacOS");
  // Opening a pipe for reading blocks until a writer comes, so a plain open would hang this test.
  ASSERT_EQ(::mkfifo((temp / "Pipe.app/Contents/MacOS/Tool").c_str(), 0700), 0);
  // The name comes from the plist, so it is reported although the pipe gives no header.
  EXPECT_EQ(native_app_bundle_details(temp / "Pipe.app").executable, "Tool");
}

TEST(AppBundleDetails, BasicDetailsOfFoldersBundlesAndDesktopEntries) {
  testing::TempFolder temp;
  const fs::path folder = temp.folder("shared");
  fs::permissions(folder, static_cast<fs::perms>(01777));
  // Giving a folder to another user needs root rights, so this test stops here for an ordinary
  // user. The number lies above the signed 32-bit range.
  ASSERT_EQ(::chown(folder.c_str(), 3999999999u, 0), 0);
  const auto basic = native_folder_basic_details(folder, NativeFolderDetailsTarget::Folder);
  EXPECT_EQ(basic.permissions, "rwxrwxrwx (1777)");
  // A user id without an account name is shown as its number, while group 0 has the name root.
  EXPECT_EQ(basic.owner, "3999999999:root");
  EXPECT_TRUE(basic.is_folder);
  EXPECT_FALSE(basic.app);
  EXPECT_FALSE(basic.last_opened);
  EXPECT_TRUE(basic.date_added);  // the birth time, where the file system keeps one

  const auto bundle =
      native_folder_basic_details(make_bundle(temp, "Sketch.app", false), NativeFolderDetailsTarget::AppBundle);
  ASSERT_TRUE(bundle.app);
  EXPECT_EQ(bundle.app->name, "Sketch & Paint");

  const fs::path entry = temp.file("org.example.Paint.desktop",
                                   "[Desktop Entry]\nType=Application\nName=Paint\nExec=sh %F\nCategories=Graphics;\n");
  // The identifier is the file's name, the executable is Exec without its "%F" field code, and the
  // category loses its closing semicolon.
  const auto desktop = native_folder_basic_details(entry, NativeFolderDetailsTarget::DesktopEntry);
  ASSERT_TRUE(desktop.app);
  EXPECT_FALSE(desktop.is_folder);
  EXPECT_EQ(desktop.app->kind, NativeApplicationKind::DesktopEntry);
  EXPECT_EQ(desktop.app->name, "Paint");
  EXPECT_EQ(desktop.app->bundle_identifier, "org.example.Paint.desktop");
  EXPECT_EQ(desktop.app->executable, "sh");
  EXPECT_EQ(desktop.app->category, "Graphics");
  // Text without a desktop entry group leaves the application unset rather than present and empty.
  EXPECT_FALSE(
      native_folder_basic_details(temp.file("plain.desktop", "hello"), NativeFolderDetailsTarget::DesktopEntry).app);

  // A path that does not exist leaves the fields unset instead of throwing.
  const auto missing = native_folder_basic_details(temp / "missing", NativeFolderDetailsTarget::Folder);
  EXPECT_FALSE(missing.permissions);
  EXPECT_FALSE(missing.owner);
}

}  // namespace
}  // namespace quillmere::native
