/*
 * Tests for how a file entry becomes a thumbnail request: which entries get one, in which mode and
 * size, and under which cache folder and file name. Most entries are made up in memory with a
 * chosen time, so these rules are checked without touching the disk; real temporary files appear
 * where the code has to look at folder attributes or read a shortcut. The cache id ties the parts
 * together, as it is computed from path, resource and version and then ends up in the file name.
 * The last tests cover the cache key and the shortcut lookup that remembers its answers.
 */
#include "native/preview_details/thumbnail_requests.h"

#include <gtest/gtest.h>

#include "core/support/temp_folder.h"
#include "native/preview_details/shortcut_icon_sources.h"
#include "platform/extended_attributes.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using quillmere::testing::TempFolder;

const fs::path root = "/cache/v2";

// The path must be set first, because the name and kind are derived from it. Passing no seconds
// leaves the modified time empty, as in a quick listing, and a path of "/" gives an empty name.
FileEntry entry_at(fs::path path, bool folder = false, std::optional<std::int64_t> seconds = 1700000000) {
  FileEntry entry;
  entry.set_path(std::move(path));
  entry.name = entry.path().filename().string();
  entry.is_dir = folder;
  entry.kind = FileKind::from_path(entry.path(), folder);
  if (seconds) entry.modified = FileTime(std::chrono::seconds(*seconds));
  return entry;
}

// The ids are written out as constants because they are part of file names on disk: a change to
// the hashed text would leave existing cache files unfound, even if the code still agreed with
// itself.
TEST(ThumbnailCacheId, IsFnv1aOverPathResourceAndVersion) {
  struct Case {
    fs::path source;
    std::optional<NativeThumbnailResource> resource;
    std::optional<NativeThumbnailSourceVersion> version;
    std::string id;  // FNV-1a-64 of the text in the comment, computed elsewhere
  };
  // The rows cover each resource kind, a negative time from before 1970, and a path with an
  // invalid UTF-8 byte, which still has to give a stable id. Without resource and version the text
  // ends in "default".
  const Case cases[] = {
      {"/photos/a.jpg", std::nullopt, std::nullopt, "5045654d9b429813"},  // "/photos/a.jpg|default"
      {"/photos/a.jpg", std::nullopt, NativeThumbnailSourceVersion{1700000000, 5}, "bdd6eda3d42acec0"},
      {"/photos/a.jpg", NativeThumbnailPdfPage{2}, NativeThumbnailSourceVersion{-1, 500000000}, "cf69a4ea7c1f3003"},
      {"/icons/app.ico", NativeThumbnailIcoIndex{3}, std::nullopt, "bf93d3545bfebf91"},
      {"/bin/x.exe", NativeThumbnailPeIconIndex{1}, std::nullopt, "2082e0e4a356141d"},
      {"/bin/x.exe", NativeThumbnailPeIconResource{101}, std::nullopt, "b4908af17793d57a"},
      {fs::path(std::string("/r/\xFFx.png")), std::nullopt, std::nullopt, "7ce4921596faad7e"},  // U+FFFD in place
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_icon_thumbnail_cache_id(c.source, c.resource, c.version), c.id) << c.source;
  }
}

TEST(ThumbnailCacheNames, CarryTheResourceTheHtmlMarkAndTheId) {
  struct Case {
    fs::path source;
    std::optional<NativeThumbnailResource> resource;
    std::string name_without_id;  // the file name with "{id}" in place of the id
  };
  // The HTML mark is added for .htm and .html in either case, while the source name keeps its own
  // spelling. The resource part names its kind as well as its number, so an icon index and an icon
  // resource do not share a name.
  const Case cases[] = {
      {"/w/Report.HTML", std::nullopt, "Report.HTML.utf8.webkit-v1.{id}.png"},
      {"/w/page.htm", std::nullopt, "page.htm.utf8.webkit-v1.{id}.png"},
      {"/w/notes.md", std::nullopt, "notes.md.{id}.png"},
      {"/w/app.ico", NativeThumbnailIcoIndex{2}, "app.ico.index-2.{id}.png"},
      {"/w/x.exe", NativeThumbnailPeIconIndex{0}, "x.exe.pe-icon-index-0.{id}.png"},
      {"/w/x.dll", NativeThumbnailPeIconResource{7}, "x.dll.pe-icon-resource-7.{id}.png"},
      {"/w/book.pdf", NativeThumbnailPdfPage{4}, "book.pdf.pdf-page-4.{id}.png"},
  };
  for (const auto& c : cases) {
    auto path = native_versioned_thumbnail_output_path("/out", c.source, c.resource, std::nullopt);
    ASSERT_TRUE(path) << c.source;
    std::string expected = c.name_without_id;
    // The 4 is the length of "{id}". Taking the id from the function is enough here, since its
    // values are pinned by the test above.
    expected.replace(expected.find("{id}"), 4, native_icon_thumbnail_cache_id(c.source, c.resource, std::nullopt));
    EXPECT_EQ(*path, fs::path("/out") / expected);
  }
  EXPECT_EQ(native_thumbnail_folder_name(NativeThumbnailMode::Icon, 64), "icon-64");
  EXPECT_EQ(native_thumbnail_folder_name(NativeThumbnailMode::Preview, 320), "preview-320");
}

TEST(ThumbnailCacheNames, ALongNameIsCutAtACharacterBoundaryAndKeepsItsId) {
  // 100 Hangul syllables: 300 bytes, far past the limit with the suffixes.
  std::string long_name;
  // Each syllable takes three bytes, so a cut at a byte count that is not a multiple of three
  // would split one and leave invalid UTF-8.
  for (int i = 0; i < 100; ++i) long_name += "\xED\x95\x9C";
  const fs::path a = fs::path("/w") / (long_name + ".html");
  const fs::path b = fs::path("/v") / (long_name + ".html");
  for (const auto& source : {a, b}) {
    auto path = native_versioned_thumbnail_output_path("/out", source, NativeThumbnailPdfPage{12}, std::nullopt);
    ASSERT_TRUE(path);
    const std::string name = path->filename().string();
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(is_valid_utf8(name));
    // Only the source name may be shortened; the suffixes must survive whole. Here they take 12
    // bytes for the page, 16 for the HTML mark and its dots, 16 for the id and 4 for ".png", 48 in
    // all, which leaves at most 207 bytes or 69 syllables within 255.
    EXPECT_TRUE(name.ends_with(".pdf-page-12.utf8.webkit-v1." +
                               native_icon_thumbnail_cache_id(source, NativeThumbnailPdfPage{12}, std::nullopt) +
                               ".png"))
        << name;
  }
  // Both names are cut from the same text, so the id, which hashes the full path, is what keeps
  // the two files apart.
  EXPECT_NE(native_versioned_thumbnail_output_path("/out", a, std::nullopt, std::nullopt),
            native_versioned_thumbnail_output_path("/out", b, std::nullopt, std::nullopt));
  auto quick_look = native_quicklook_thumbnail_output_path("/tmp", fs::path("/w") / (long_name + "x"));
  ASSERT_TRUE(quick_look);
  EXPECT_LE(quick_look->filename().string().size(), 255u);
  EXPECT_TRUE(quick_look->filename().string().ends_with(".png"));
}

TEST(ThumbnailCacheNames, SameNameElsewhereOrAfterASaveGetsANewId) {
  // The two versions differ only in seconds, which is enough to move a saved file to a new cache
  // name instead of showing its old picture.
  const NativeThumbnailSourceVersion before{1700000000, 1}, after{1700000005, 1};
  EXPECT_NE(native_icon_thumbnail_cache_id("/a/x.png", std::nullopt, before),
            native_icon_thumbnail_cache_id("/b/x.png", std::nullopt, before));
  EXPECT_NE(native_icon_thumbnail_cache_id("/a/x.png", std::nullopt, before),
            native_icon_thumbnail_cache_id("/a/x.png", std::nullopt, after));
}

TEST(ThumbnailRequests, WithoutAFileNameNothingIsAsked) {
  // The filename of "/" is empty, so there is nothing to build a cache name from. It is tried both
  // as a folder and as a file because the two take different routes through the icon view's rules.
  const FileEntry slash = entry_at("/", true);
  const FileEntry slash_file = entry_at("/", false);
  NativeShortcutIconSources shortcuts;
  auto plain = native_thumbnail_request_for_entry(slash_file, root, NativeThumbnailMode::Icon, 64);
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(plain.error().message(), "selected file has no filename for icon thumbnail");
  EXPECT_FALSE(native_icon_thumbnail_request_for_entry(slash, root, 64, shortcuts));
  EXPECT_FALSE(native_icon_thumbnail_request_for_entry(slash_file, root, 64, shortcuts));
  EXPECT_FALSE(native_preview_thumbnail_request_for_entry_at_size(slash_file, root, 320));
  EXPECT_FALSE(native_html_preview_request_for_entry_at_size(slash_file, root, 320));
  EXPECT_FALSE(native_pdf_page_preview_request_for_entry(slash_file, root, 320, 0));
  auto quick_look = native_quicklook_thumbnail_output_path("/tmp", "/");
  ASSERT_FALSE(quick_look);
  EXPECT_EQ(quick_look.error().message(), "selected file has no filename for a thumbnail");
}

TEST(ThumbnailRequests, IconViewRequestsByKind) {
  TempFolder temp;
  const fs::path custom = temp.folder("Custom");
  // A file named "Icon" followed by a carriage return is how macOS marks a folder that has its own
  // icon. The carriage return is part of the name.
  temp.file("Custom/Icon\r");
  struct Case {
    FileEntry entry;
    std::uint32_t size;
    std::optional<NativeThumbnailMode> mode;  // none: no request
    std::uint32_t expected_size;
  };
  // Preview sizes are held between 16 and 320, so 8 becomes 16 and 500 becomes 320. A plain folder
  // gets no request at all, while a package or a folder with its own icon gets one in icon mode.
  const Case cases[] = {
      {entry_at("/p/a.png"), 8, NativeThumbnailMode::Preview, 16},
      {entry_at("/p/a.png"), 500, NativeThumbnailMode::Preview, 320},
      {entry_at("/p/report.docx"), 256, NativeThumbnailMode::Icon, 256},
      {entry_at("/p/main.cpp"), 64, NativeThumbnailMode::Icon, 64},
      {entry_at("/p/Photos.app", true), 256, NativeThumbnailMode::Icon, 256},
      {entry_at("/p/Plain", true), 256, std::nullopt, 0},
      {entry_at(custom, true), 48, NativeThumbnailMode::Icon, 48},
  };
  NativeShortcutIconSources shortcuts;
  for (const auto& c : cases) {
    auto request = native_icon_thumbnail_request_for_entry(c.entry, root, c.size, shortcuts);
    ASSERT_EQ(request.has_value(), c.mode.has_value()) << c.entry.path();
    if (!request) continue;
    EXPECT_EQ(request->mode, *c.mode) << c.entry.path();
    EXPECT_EQ(request->size, c.expected_size) << c.entry.path();
    EXPECT_EQ(request->source, c.entry.path());
    EXPECT_FALSE(request->resource);
    // The version comes from the time in the entry, not from the disk; the paths under /p need not
    // exist.
    EXPECT_EQ(request->version, NativeThumbnailSourceVersion::from_system_time(*c.entry.modified));
    EXPECT_EQ(request->output_dir, root / native_thumbnail_folder_name(*c.mode, c.expected_size));
    EXPECT_EQ(request->output_path.parent_path(), request->output_dir);
  }
}

TEST(ThumbnailRequests, PreviewHtmlAndPdfConstructors) {
  const FileEntry photo = entry_at("/p/a.JPG"), notes = entry_at("/p/notes.txt"), code = entry_at("/p/x.swift");
  const FileEntry page = entry_at("/p/Index.HTM"), pdf = entry_at("/p/Book.PDF"), archive = entry_at("/p/a.zip");
  // A folder whose name ends in .pdf: the extension alone must not make it a document.
  const FileEntry folder = entry_at("/p/Docs.pdf", true);
  EXPECT_TRUE(native_preview_thumbnail_request_for_entry_at_size(photo, root, 320));
  EXPECT_FALSE(native_preview_thumbnail_request_for_entry_at_size(notes, root, 320));  // has a text preview
  EXPECT_FALSE(native_preview_thumbnail_request_for_entry_at_size(code, root, 320));
  EXPECT_FALSE(native_preview_thumbnail_request_for_entry_at_size(archive, root, 320));
  EXPECT_TRUE(native_html_preview_request_for_entry_at_size(page, root, 640));
  EXPECT_FALSE(native_html_preview_request_for_entry_at_size(photo, root, 640));
  auto second_page = native_pdf_page_preview_request_for_entry(pdf, root, 1024, 1);
  ASSERT_TRUE(second_page);
  EXPECT_EQ(second_page->resource, NativeThumbnailResource(NativeThumbnailPdfPage{1}));
  EXPECT_EQ(second_page->mode, NativeThumbnailMode::Preview);
  // The size asked for is kept here, unlike in the icon view, where a preview stops at 320.
  EXPECT_EQ(second_page->output_dir, root / "preview-1024");
  EXPECT_FALSE(native_pdf_page_preview_request_for_entry(folder, root, 1024, 0));
  EXPECT_FALSE(native_pdf_page_preview_request_for_entry(photo, root, 1024, 0));
}

TEST(ThumbnailRequests, TypeTests) {
  EXPECT_TRUE(native_path_is_html("/a/b.HtMl"));
  EXPECT_TRUE(native_path_is_html("/a/b.htm"));
  EXPECT_FALSE(native_path_is_html("/a/b.xhtml"));
  // This name has no dot and so no extension. The case below it ends in an invalid byte, which
  // makes the extension something other than .htm.
  EXPECT_FALSE(native_path_is_html("/a/html"));
  EXPECT_FALSE(native_path_is_html(fs::path(std::string("/a/b.htm\xFF"))));

  EXPECT_TRUE(native_text_preview_supported_for_entry(entry_at("/a/README.MD")));
  EXPECT_TRUE(native_text_preview_supported_for_entry(entry_at("/a/data.csv")));
  EXPECT_TRUE(native_text_preview_supported_for_entry(entry_at("/a/x.rs")));  // source code by kind
  // The same name as a file would have a text preview; being a folder overrules the extension.
  EXPECT_FALSE(native_text_preview_supported_for_entry(entry_at("/a/notes.txt", true)));
  EXPECT_FALSE(native_text_preview_supported_for_entry(entry_at("/a/a.png")));

  EXPECT_TRUE(native_is_macos_package_entry(entry_at("/a/Tool.APP", true)));
  EXPECT_FALSE(native_is_macos_package_entry(entry_at("/a/Tool.app", false)));  // a plain file
  EXPECT_FALSE(native_is_macos_package_entry(entry_at("/a/Tool.apps", true)));
}

TEST(ThumbnailRequests, CustomFolderIconsAndQuickListingEntries) {
  TempFolder temp;
  const fs::path plain = temp.folder("plain");
  const fs::path flagged = temp.folder("flagged");
  const fs::path unflagged = temp.folder("unflagged");
  // FinderInfo is a 32-byte block whose bytes 8 and 9 hold the Finder flags in big-endian order,
  // so 0x04 in byte 8 is flag 0x0400.
  std::string finder_info(32, '\0');
  finder_info[8] = 0x04;  // custom icon
  // Not every file system accepts extended attributes. The result is kept so that the checks that
  // need the flag run only if it was really stored.
  const bool attributes = platform::write_attribute(flagged, "com.apple.FinderInfo", finder_info).has_value();
  std::string without_flag(32, '\0');
  // A different bit of the same byte, so testing merely for a nonzero byte would wrongly report a
  // custom icon.
  without_flag[8] = 0x40;
  (void)platform::write_attribute(unflagged, "com.apple.FinderInfo", without_flag);

  EXPECT_FALSE(native_directory_has_custom_icon(plain));
  if (attributes) {
    EXPECT_TRUE(native_directory_has_custom_icon(flagged));
  }
  EXPECT_FALSE(native_directory_has_custom_icon(unflagged));
  EXPECT_FALSE(native_directory_has_custom_icon(temp / "missing"));
  // The explicit length of 8 keeps the zero byte inside the path. A system call would stop at it
  // and look at "/tmp/a" instead, so such a path has to be answered with false.
  EXPECT_FALSE(native_directory_has_custom_icon(fs::path(std::string("/tmp/a\0b", 8))));

  // A quick listing carries no times: only packages and custom-icon folders ask.
  EXPECT_FALSE(native_should_request_visible_entry_thumbnail(entry_at("/p/a.png", false, std::nullopt)));
  EXPECT_TRUE(native_should_request_visible_entry_thumbnail(entry_at("/p/a.png", false, 5)));
  EXPECT_TRUE(native_should_request_visible_entry_thumbnail(entry_at("/p/X.app", true, std::nullopt)));
  EXPECT_FALSE(native_should_request_visible_entry_thumbnail(entry_at(plain, true, std::nullopt)));
  if (attributes) {
    EXPECT_TRUE(native_should_request_visible_entry_thumbnail(entry_at(flagged, true, std::nullopt)));
  }
}

TEST(ThumbnailCacheKey, PathsCompareByComponent) {
  auto a = native_thumbnail_request_for_source_path_with_resource_and_version("/a//b/c.png", root,
                                                                              NativeThumbnailMode::Icon, 64, {}, {});
  auto b = native_thumbnail_request_for_source_path_with_resource_and_version("/a/b/c.png", root,
                                                                              NativeThumbnailMode::Icon, 64, {}, {});
  auto other_size = native_thumbnail_request_for_source_path_with_resource_and_version(
      "/a/b/c.png", root, NativeThumbnailMode::Icon, 48, {}, {});
  auto other_page = native_thumbnail_request_for_source_path_with_resource_and_version(
      "/a/b/c.png", root, NativeThumbnailMode::Icon, 64, NativeThumbnailPdfPage{0}, {});
  auto other_kind = native_thumbnail_request_for_source_path_with_resource_and_version(
      "/a/b/c.png", root, NativeThumbnailMode::Icon, 64, NativeThumbnailIcoIndex{0}, {});
  // The request is dereferenced without a check, which relies on the sources above all having a
  // file name.
  const auto key = [](const auto& request) { return NativeThumbnailCacheKey::from_request(*request); };
  EXPECT_EQ(key(a), key(b));
  // Equal keys must also hash alike, or a lookup in a hash table would miss an entry stored under
  // the other spelling of the path.
  EXPECT_EQ(NativeThumbnailCacheKeyHash()(key(a)), NativeThumbnailCacheKeyHash()(key(b)));
  EXPECT_NE(key(b), key(other_size));
  EXPECT_NE(key(b), key(other_page));
  // Both resources hold 0, so comparing the numbers alone would hand a PDF page's thumbnail to an
  // icon.
  EXPECT_NE(key(other_page), key(other_kind));  // the same value in another variant
}

TEST(ShortcutIcons, AResolvedIconIsAskedForOncePerVersionOfTheLink) {
  TempFolder temp;
  const fs::path icon_file = temp.file("app.ico", "icon");
  const fs::path link = temp.file("Tool.lnk", "link bytes");
  int calls = 0;
  // The reader stands in for the costly step of resolving a link. It counts its calls and checks
  // that it receives the link's path, its file contents and the requested size.
  NativeShortcutIconSources shortcuts([&](const fs::path& shortcut, std::string_view bytes,
                                          std::uint32_t size) -> std::optional<NativeShortcutIconChoice> {
    ++calls;
    EXPECT_EQ(shortcut, link);
    EXPECT_EQ(bytes, "link bytes");
    EXPECT_EQ(size, 256u);
    return NativeShortcutIconChoice{icon_file, NativeThumbnailIcoIndex{1}};
  });
  FileEntry entry = entry_at(link);
  // The loop repeats the request as redrawing a view would. The answer has to be remembered after
  // the first pass, so the count stays at 1 while each request still points to the icon file.
  for (int frame = 0; frame < 50; ++frame) {
    auto request = native_icon_thumbnail_request_for_entry(entry, root, 256, shortcuts);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->source, icon_file);
    EXPECT_EQ(request->resource, NativeThumbnailResource(NativeThumbnailIcoIndex{1}));
    EXPECT_EQ(request->mode, NativeThumbnailMode::Icon);
    ASSERT_TRUE(request->version);  // the icon file's own time
  }
  EXPECT_EQ(calls, 1);
  // Only the entry's time moves; the file on disk is untouched. The remembered answer therefore
  // has to depend on the time in the entry, and a new time makes the reader run a second time.
  entry.modified = *entry.modified + std::chrono::seconds(1);  // the link was saved again
  native_icon_thumbnail_request_for_entry(entry, root, 256, shortcuts);
  EXPECT_EQ(calls, 2);
}

TEST(ShortcutIcons, WithoutAnIconTheLinkShowsAsAnyFile) {
  TempFolder temp;
  const fs::path link = temp.file("Missing.LNK", "link bytes");
  NativeShortcutIconSources none(
      [](const fs::path&, std::string_view, std::uint32_t) { return std::optional<NativeShortcutIconChoice>(); });
  NativeShortcutIconSources no_reader;
  // A reader that finds no icon and a lookup built with no reader must behave alike: the request
  // falls back to the link itself, in icon mode and without a resource. The upper-case extension
  // is deliberate input for both.
  for (NativeShortcutIconSources* shortcuts : {&none, &no_reader}) {
    auto request = native_icon_thumbnail_request_for_entry(entry_at(link), root, 64, *shortcuts);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->source, link);
    EXPECT_EQ(request->mode, NativeThumbnailMode::Icon);
    EXPECT_FALSE(request->resource);
  }
}

}  // namespace
}  // namespace quillmere::native
