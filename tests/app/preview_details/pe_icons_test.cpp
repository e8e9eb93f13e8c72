/*
 * Tests icon extraction from PE and ICO files, from whole programs down to single group
 * directories. The first test builds programs with windres and ld and compares each decoded image
 * with what wrestool and icotool extract; it skips when the tools are absent. The others need no
 * outside tool: they take small files from the icon fixtures, alter fields or cut the bytes short,
 * and check the picked image or the error. The last one runs the generators, which write to the
 * path held in the request.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "app/preview_details/icon_builder.h"
#include "app/preview_details/png_pixels.h"
#include "app/shortcuts_drag/outside_tool.h"
#include "core/support/file_fixtures.h"
#include "core/support/temp_folder.h"
#include "native/preview_details/icon_decode/icon_files.h"
#include "native/preview_details/icon_decode/icon_generation.h"
#include "native/preview_details/icon_decode/png_encode.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
namespace icon = testing::icon;
namespace lnk = testing::lnk;
using testing::decode_png;
using testing::read_file;
using testing::same_pixels;

// ASSERT_FALSE returns from this helper alone, so a result with a value never reaches error(), but
// the calling test goes on.
void expect_error(const Result<std::string>& result, ErrorKind kind, const std::string& message) {
  ASSERT_FALSE(result.has_value()) << "decoded";
  EXPECT_EQ(result.error().kind(), kind);
  EXPECT_EQ(result.error().message(), message);
}

// The width of a decoded icon; -1 for an error.
int width_of(const Result<std::string>& png) { return png ? decode_png(*png).width : -1; }

icon::IcoEntry bitmap_entry(std::uint32_t side, std::uint16_t bits) {
  // One bit can tell two colours apart and four bits sixteen, so the colour argument stays within
  // the smallest palettes used here.
  return {side, side, bits, icon::dib(icon::test_picture(side, side, bits == 1 ? 2 : 16, bits == 32), bits)};
}

icon::IcoEntry png_entry(std::uint32_t side) {
  const icon::Picture p = icon::test_picture(side, side, 16, true);
  return {side, side, 32, *native_encode_rgba_png(p.rgba, p.width, p.height)};
}

// [SECTION] PE files that windres and ld made

// The icon groups wrestool lists, in its order.
std::vector<std::string> wrestool_groups(const std::string& wrestool, const fs::path& file) {
  const auto run = testing::run_outside_tool({wrestool, "-l", file.string()});
  std::vector<std::string> groups;
  // Type 14 is the icon group, so the lines for single icons (type 3) do not match. Capture 2 is a
  // quoted name without its quotes and capture 3 a number: --name='APPICON' gives APPICON and
  // --name=7 gives 7.
  const std::regex line("--type=14 --name=('([^']*)'|([0-9]+))");
  std::istringstream lines(run.output);
  std::string text;
  while (std::getline(lines, text)) {
    std::smatch m;
    if (std::regex_search(text, m, line)) groups.push_back(m[2].matched ? m[2].str() : m[3].str());
  }
  return groups;
}

// One line of icotool's listing. The index goes back to icotool as -i to extract that image, so it
// must stay as printed; side is the greater of width and height.
struct IcotoolImage {
  int index;
  int side;
  int bits;
};

std::vector<IcotoolImage> icotool_images(const std::string& icotool, const fs::path& ico) {
  const auto run = testing::run_outside_tool({icotool, "-l", ico.string()});
  std::vector<IcotoolImage> images;
  const std::regex line("--index=([0-9]+) --width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+)");
  std::istringstream lines(run.output);
  std::string text;
  while (std::getline(lines, text)) {
    std::smatch m;
    if (std::regex_search(text, m, line)) {
      images.push_back({std::stoi(m[1]), std::max(std::stoi(m[2]), std::stoi(m[3])), std::stoi(m[4])});
    }
  }
  return images;
}

TEST(PeIcons, GroupsOfWindresMadeProgramsDecodeAsWrestoolAndIcotoolExtractThem) {
  const auto wrestool = testing::find_outside_tool("wrestool");
  const auto icotool = testing::find_outside_tool("icotool");
  if (!wrestool || !icotool) GTEST_SKIP() << "icoutils is not installed";
  testing::TempFolder temp;
  // Sizes chosen so that no two images of a group tie for the sizes asked.
  temp.file("a.ico", icon::ico({bitmap_entry(16, 8), bitmap_entry(32, 32), bitmap_entry(48, 24)}));
  // icotool extracts no image that follows a PNG image, so the PNG is last.
  temp.file("b.ico", icon::ico({bitmap_entry(32, 4), bitmap_entry(20, 1), png_entry(256)}));
  temp.file("c.ico", icon::ico({bitmap_entry(24, 32)}));
  const auto icon_line = [&](const std::string& name, const char* file) {
    return name + " ICON \"" + (temp / file).string() + "\"\n";
  };
  // The script's order differs from the one expected in the program: names come first, in upper
  // case, then ids ascending, so Zeta is found as ZETA and 3 comes before 7.
  temp.file("r.rc", icon_line("APPICON", "a.ico") + icon_line("7", "b.ico") + icon_line("Zeta", "c.ico") +
                        icon_line("3", "a.ico"));
  int built = 0;
  for (const std::string arch : {"x86_64-w64-mingw32", "i686-w64-mingw32"}) {
    const auto windres = testing::find_outside_tool(arch + "-windres");
    const auto ld = testing::find_outside_tool(arch + "-ld");
    if (!windres || !ld) continue;
    SCOPED_TRACE(arch);
    const fs::path object = temp / (arch + ".o");
    const fs::path program = temp / (arch + ".exe");
    const fs::path rc = temp / "r.rc";
    // The script has no directives, so cat can stand in for the C preprocessor.
    ASSERT_EQ(
        testing::run_outside_tool({*windres, "--preprocessor=cat", rc.string(), "-O", "coff", "-o", object.string()})
            .status,
        0);
    // The object holds resources and no code to start at, so the entry point is given as 0.
    ASSERT_EQ(testing::run_outside_tool({*ld, "-e", "0", "-o", program.string(), object.string()}).status, 0);
    ++built;

    const std::vector<std::string> groups = wrestool_groups(*wrestool, program);
    ASSERT_EQ(groups, (std::vector<std::string>{"APPICON", "ZETA", "3", "7"}));
    expect_error(native_pe_icon_png_bytes_for_group_index_from_path(program, groups.size(), 32), ErrorKind::InvalidData,
                 "PE icon group index is out of range");
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const fs::path group_ico = temp / (arch + "-group-" + groups[g] + ".ico");
      ASSERT_EQ(testing::run_outside_tool(
                    {*wrestool, "-x", "-t", "14", "-n", groups[g], "-o", group_ico.string(), program.string()})
                    .status,
                0);
      const std::vector<IcotoolImage> images = icotool_images(*icotool, group_ico);
      ASSERT_FALSE(images.empty());
      for (std::uint32_t size : {0u, 16u, 22u, 32u, 40u, 256u}) {
        SCOPED_TRACE(groups[g] + " at " + std::to_string(size));
        // The nearest side to the size (0 asks for 1), then the deeper image.
        const int target = size == 0 ? 1 : static_cast<int>(size);
        const IcotoolImage* best = nullptr;
        for (const IcotoolImage& image : images) {
          const int distance = std::abs(image.side - target);
          // With a.ico at 40, the sides 32 and 48 are both 8 away, and the 32-bit image wins over
          // the 24-bit one. With b.ico at 22, side 20 is 2 away and wins despite its single bit.
          if (best == nullptr || distance < std::abs(best->side - target) ||
              (distance == std::abs(best->side - target) && image.bits > best->bits)) {
            best = &image;
          }
        }
        const fs::path png = temp / "extracted.png";
        ASSERT_EQ(testing::run_outside_tool(
                      {*icotool, "-x", "-i", std::to_string(best->index), "-o", png.string(), group_ico.string()})
                      .status,
                  0);
        auto ours = native_pe_icon_png_bytes_for_group_index_from_path(program, g, size);
        ASSERT_TRUE(ours.has_value()) << ours.error().message();
        EXPECT_TRUE(same_pixels(decode_png(*ours), decode_png(read_file(png))));
        // Only b.ico has this side, and its entry is already a PNG, so the bytes must come through
        // without being encoded again.
        if (best->side == 256) {
          EXPECT_EQ(*ours, read_file(png));  // the PNG image itself
        }
        // Only numeric groups can also be asked for by id, as stoul throws on a name. The id is
        // not the index: 3 is at index 2 and 7 at index 3.
        if (groups[g] == "7" || groups[g] == "3") {
          const auto id = static_cast<std::uint32_t>(std::stoul(groups[g]));
          EXPECT_EQ(native_pe_icon_png_bytes_for_group_resource_id_from_path(program, id, size), ours);
        }
      }
    }
  }
  // One architecture is enough for the test to count; it skips only when neither could be built.
  if (built == 0) GTEST_SKIP() << "no MinGW windres and ld are installed";
}

// [SECTION] Hand-built PE files

std::vector<icon::ResourceLeaf> two_groups() {
  // Index 0 is the named group MAIN with sides 16 and 32; index 1 is the group with id 5 and one
  // image of side 24. The differing widths let a test tell from the decoded picture which group
  // was read.
  auto leaves = icon::icon_group_leaves({0, "MAIN"}, {bitmap_entry(16, 8), bitmap_entry(32, 32)}, 1);
  auto more = icon::icon_group_leaves({5, {}}, {bitmap_entry(24, 4)}, 3);
  leaves.insert(leaves.end(), more.begin(), more.end());
  return leaves;
}

TEST(PeIcons, NamedGroupsComeFirstAndBothFormsOfHeaderRead) {
  // PE32+ has a longer optional header than PE32, so the data directories and the section table
  // lie at other offsets.
  for (bool plus : {false, true}) {
    SCOPED_TRACE(plus);
    const std::string file = icon::pe_file(two_groups(), plus);
    const NativeLeBytes bytes(file);
    auto first = native_pe_icon_png_bytes_for_group_index(bytes, 0, 32);
    ASSERT_TRUE(first.has_value()) << first.error().message();
    EXPECT_EQ(decode_png(*first).width, 32);
    // This group has only side 24, so asking for 32 still gives 24: images are picked, not scaled.
    auto second = native_pe_icon_png_bytes_for_group_index(bytes, 1, 32);
    ASSERT_TRUE(second.has_value()) << second.error().message();
    EXPECT_EQ(decode_png(*second).width, 24);
    auto context = native_pe_resource_context(bytes);
    ASSERT_TRUE(context.has_value());
    EXPECT_EQ(width_of(native_pe_icon_png_bytes_for_group_name(bytes, *context, std::string("MAIN"), 16)), 16);
  }
}

TEST(PeIcons, TheNearestLargestImageOfAGroupIsPicked) {
  // A 16 x 16 at 32 bits, B 32 x 32 at 8 bits, C 32 x 32 at 32 bits with
  // more bytes than A: all 8 away from 24.
  const auto entry = [](std::uint32_t side, std::uint16_t bits, std::size_t bytes) {
    return icon::IcoEntry{side, side, bits, std::string(bytes, 'x')};
  };
  struct Case {
    std::vector<icon::IcoEntry> entries;
    std::uint32_t size;
    std::size_t picked;
  };
  // Distance decides first, then depth, then byte count, then the earlier place. In the first case
  // B loses on depth despite its 500 bytes, and C beats A by 200 bytes to 100; with equal bytes in
  // the third, A wins by coming first. In the fourth, 256 is 56 away from 200 and 48 is 152 away,
  // but a width read as 0 would be 200 away and lose.
  const Case cases[] = {
      {{entry(16, 32, 100), entry(32, 8, 500), entry(32, 32, 200)}, 24, 2},
      {{entry(16, 32, 100), entry(32, 8, 500), entry(32, 32, 200)}, 0, 0},
      {{entry(16, 32, 100), entry(32, 8, 500), entry(32, 32, 100)}, 24, 0},
      {{entry(256, 32, 100), entry(48, 32, 100)}, 200, 0},  // width byte 0 counts as 256
      {{entry(48, 32, 0), entry(16, 8, 10)}, 48, 1},        // images without bytes are passed over
  };
  for (const Case& c : cases) {
    auto picked = native_pe_group_icon_entry_for_size(NativeLeBytes(icon::group_directory(c.entries)), c.size);
    ASSERT_TRUE(picked.has_value()) << picked.error().message();
    EXPECT_EQ(*picked, c.picked) << c.size;
  }
}

TEST(PeIcons, EachMalformedPartGivesItsOwnError) {
  const std::string good = icon::pe_file(two_groups());
  const std::uint32_t pe = 0x40;
  // The 4-byte signature and the 20-byte file header come first.
  const std::uint32_t optional = pe + 24;
  // A PE32 optional header has 96 bytes of fixed fields and 16 data directories of 8 bytes: 96 +
  // 128 = 224.
  const std::uint32_t section = optional + 224;
  const std::uint32_t rsrc = 0x400;
  const auto with_u32 = [&](std::uint32_t at, std::uint32_t value) {
    std::string bytes = good;
    lnk::set_u32(bytes, at, value);
    return bytes;
  };
  const auto with_u16 = [&](std::uint32_t at, std::uint32_t value) {
    std::string bytes = good;
    lnk::set_u16(bytes, at, value);
    return bytes;
  };
  // The root directory: type 3, then type 14 (ids ascending); each type's
  // first entry at its directory + 16.
  const std::uint32_t root_entries = rsrc + 16;
  std::string no_groups = icon::pe_file(icon::icon_group_leaves({5, {}}, {bitmap_entry(16, 8)}, 1));
  {
    // Turn the group type (14) into 15.
    lnk::set_u32(no_groups, root_entries + 8, 15);
  }
  std::string data_for_group = good;
  // The RT_GROUP_ICON directory's entries point at data instead of subdirectories.
  {
    // The second root entry's offset field is at + 8 + 4. Reading only its low two bytes leaves
    // out the top bit, which marks a subdirectory, and gives the directory's place within the
    // section.
    const std::uint32_t group_type_dir = static_cast<std::uint8_t>(good[root_entries + 8 + 4]) |
                                         (static_cast<std::uint8_t>(good[root_entries + 8 + 5]) << 8);
    for (std::uint32_t k = 0; k < 2; ++k) {
      // Entries follow a 16-byte directory header, 8 bytes each, with the offset in the second
      // half. Writing back only the low 16 bits keeps the offset but clears the subdirectory bit.
      const std::uint32_t at = rsrc + group_type_dir + 16 + 8 * k + 4;
      lnk::set_u32(data_for_group, at,
                   static_cast<std::uint8_t>(good[at]) | (static_cast<std::uint8_t>(good[at + 1]) << 8));
    }
  }
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t index;
    ErrorKind kind;
    const char* message;
  };
  // Values are stored little-endian, so 0x4D5A becomes ZM and 0x4551 becomes QE. At optional + 92
  // is the number of data directories; resources are the third, so a count of 2 leaves them out,
  // and their RVA is at 96 + 2 * 8. 65535 section headers of 40 bytes need about 2.6 MB, far
  // beyond the file.
  const Case cases[] = {
      {"one byte", good.substr(0, 1), 0, ErrorKind::InvalidData, "unsupported PE DOS header"},
      {"not MZ", with_u16(0, 0x4D5A), 0, ErrorKind::InvalidData, "unsupported PE DOS header"},
      {"DOS header cut", good.substr(0, 63), 0, ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"e_lfanew past the data", with_u32(0x3C, 0x7FFFFFF0), 0, ErrorKind::InvalidData, "unsupported PE signature"},
      {"not PE", with_u32(pe, 0x00004551), 0, ErrorKind::InvalidData, "unsupported PE signature"},
      {"file header cut", good.substr(0, pe + 20), 0, ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"optional header cut", good.substr(0, optional + 100), 0, ErrorKind::UnexpectedEof,
       "PE optional header is truncated"},
      {"ROM image", with_u16(optional, 0x107), 0, ErrorKind::InvalidData, "unsupported PE optional header magic"},
      {"two data directories", with_u32(optional + 92, 2), 0, ErrorKind::InvalidData,
       "PE resource data directory is missing"},
      {"no resources", with_u32(optional + 96 + 16, 0), 0, ErrorKind::InvalidData,
       "PE resource data directory is empty"},
      {"65535 sections", with_u16(pe + 6, 65535), 0, ErrorKind::UnexpectedEof, "PE section header is truncated"},
      {"resources outside every section", with_u32(optional + 96 + 16, 0x9000), 0, ErrorKind::InvalidData,
       "PE resource RVA does not map to a section"},
      {"section past the data", with_u32(section + 20, 0x100000), 0, ErrorKind::UnexpectedEof,
       "PE resource section is truncated"},
      {"directory counts past the section", with_u16(rsrc + 14, 65535), 0, ErrorKind::UnexpectedEof,
       "PE resource directory is truncated"},
      {"a numeric entry with the name bit", with_u32(root_entries, 0x80000003), 0, ErrorKind::InvalidData,
       "PE numeric resource entry is invalid"},
      {"a named entry without it",
       [&] {
         // The total stays at two entries, but the first, type 3, now counts as named while its
         // name bit is clear.
         std::string bytes = good;
         lnk::set_u16(bytes, rsrc + 12, 1);
         lnk::set_u16(bytes, rsrc + 14, 1);
         return bytes;
       }(),
       0, ErrorKind::InvalidData, "PE named resource entry is invalid"},
      {"no icon groups", no_groups, 0, ErrorKind::InvalidData, "PE resource directory entry is missing"},
      {"groups that point at data", data_for_group, 0, ErrorKind::InvalidData, "PE icon group index is out of range"},
      {"group index past the groups", good, 2, ErrorKind::InvalidData, "PE icon group index is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_error(native_pe_icon_png_bytes_for_group_index(NativeLeBytes(c.bytes), c.index, 32), c.kind, c.message);
  }
  // Every cut short of the resource data's end (the section's padding follows).
  const std::size_t end = rsrc + (static_cast<std::uint8_t>(good[optional + 96 + 20]) |
                                  (static_cast<std::uint8_t>(good[optional + 96 + 21]) << 8));
  // Steps of 3 make the cuts fall on every alignment. Each length leaves out at least the last
  // byte of the resources, and only failure is checked, because the error depends on where the cut
  // lands.
  for (std::size_t length = 0; length < end; length += 3) {
    EXPECT_FALSE(native_pe_icon_png_bytes_for_group_index(NativeLeBytes(good.substr(0, length)), 0, 32).has_value());
  }
}

TEST(PeIcons, GroupDirectoriesFailWithTheirOwnErrors) {
  struct Case {
    std::string directory;
    ErrorKind kind;
    const char* message;
  };
  const std::string good = icon::group_directory({bitmap_entry(16, 8)});
  std::string empty = good.substr(0, 6);
  lnk::set_u16(empty, 4, 0);
  std::string no_bytes = good;
  // After the 6-byte header, entries are 14 bytes each, with the image's byte count at offset 8.
  // The cut at 19 below is thus one byte short of a single entry.
  lnk::set_u32(no_bytes, 6 + 8, 0);
  // The explicit length 6 is needed because the literals contain zero bytes. The first word must
  // be 0 and the second 1, which means icons; 2 would mean cursors.
  const Case cases[] = {
      {good.substr(0, 1), ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {std::string("\x01\x00\x01\x00\x01\x00", 6), ErrorKind::InvalidData, "unsupported PE group icon header"},
      {good.substr(0, 3), ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {std::string("\x00\x00\x02\x00\x01\x00", 6), ErrorKind::InvalidData, "unsupported PE group icon header"},
      {good.substr(0, 5), ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {empty, ErrorKind::InvalidData, "PE group icon directory is empty"},
      {good.substr(0, 19), ErrorKind::UnexpectedEof, "PE group icon directory is truncated"},
      {no_bytes, ErrorKind::InvalidData, "PE group icon directory has no usable image"},
  };
  for (const Case& c : cases) {
    auto picked = native_pe_group_icon_entry_for_size(NativeLeBytes(c.directory), 16);
    ASSERT_FALSE(picked.has_value());
    EXPECT_EQ(picked.error().kind(), c.kind);
    EXPECT_EQ(picked.error().message(), c.message);
  }
}

TEST(PeIcons, RvasMapThroughTheSectionsWithoutWrapping) {
  // Fields in order: virtual address, virtual size, raw size, raw offset. The second section would
  // end at 0x100001000, beyond 32 bits.
  const NativePeSection sections[] = {{0x1000, 0x800, 0x200, 0x400}, {0xFFFFF000, 0x2000, 0x2000, 0x1000}};
  EXPECT_EQ(native_pe_rva_to_file_offset(sections, 0x1010, 0x10), 0x410u);
  // 0x700 into the section is past its 0x200 raw bytes but within its virtual size, and the range
  // may end exactly at 0x1800.
  EXPECT_EQ(native_pe_rva_to_file_offset(sections, 0x1700, 0x100), 0xB00u);  // in the virtual tail
  // 0x1800 is the first address past the first section. If the second section's end wrapped to
  // 0x1000, a check against that end alone would accept 0x10.
  for (std::uint32_t rva : {0x1800u, 0xFFFFF100u, 0x10u}) {
    auto mapped = native_pe_rva_to_file_offset(sections, rva, 0x10);
    ASSERT_FALSE(mapped.has_value()) << rva;
    EXPECT_EQ(mapped.error().message(), "PE resource RVA does not map to a section");
  }
  // Here the range itself wraps: 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits.
  EXPECT_FALSE(native_pe_rva_to_file_offset(sections, 0xFFFFFFF0, 0x20).has_value());
}

// [SECTION] Generation into the thumbnail cache

TEST(PeIcons, GenerationWritesThePngIntoANewCacheFolder) {
  testing::TempFolder temp;
  const fs::path program = temp.file("app.exe", icon::pe_file(two_groups()));
  const fs::path ico = temp.file("a.ico", icon::ico({bitmap_entry(16, 8), bitmap_entry(32, 32)}));
  NativeThumbnailRequest request{.version = std::nullopt,
                                 .resource = NativeThumbnailPeIconIndex{1},
                                 .source = program,
                                 .output_dir = temp / "cache/icon-64",
                                 .output_path = temp / "cache/icon-64/app.exe.pe-icon-index-1.0000000000000001.png",
                                 .size = 64,
                                 .mode = NativeThumbnailMode::Icon};
  auto png = generate_pe_icon_group_png(request, 1);
  ASSERT_TRUE(png.has_value()) << png.error().message();
  EXPECT_EQ(read_file(request.output_path), *png);
  EXPECT_EQ(decode_png(*png).width, 24);
  // The second argument selects the group, while request.resource still says index 1. Id 5 is the
  // group at that index, so the results are equal.
  EXPECT_EQ(generate_pe_icon_group_resource_png(request, 5), png);
  request.source = ico;
  EXPECT_EQ(width_of(generate_ico_index_png(request, 1)), 32);
  // All three calls so far wrote to the same path, so a single entry means that each replaced the
  // file and left no temporary one behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(request.output_dir), fs::directory_iterator()), 1);
  // A failed decode writes nothing.
  const fs::path before = request.output_path;
  request.output_path = request.output_dir / "broken.png";
  EXPECT_FALSE(generate_ico_index_png(request, 7).has_value());
  EXPECT_FALSE(fs::exists(request.output_path));
  EXPECT_TRUE(fs::exists(before));
}

}  // namespace
}  // namespace quillmere::native
