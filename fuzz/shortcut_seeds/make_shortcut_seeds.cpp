// Writes seed inputs for the shell-link and icon fuzz targets into
// <folder>/<target name>/: links written by the program's own shortcut
// writer and by the test builders, icons and PE files of every image format,
// and a few PNG pictures in <folder>/png/ for icotool to turn into icons.
//
//   make_shortcut_seeds build-fuzz/seeds

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/preview_details/icon_builder.h"
#include "app/shortcuts_drag/lnk_builder.h"
#include "native/preview_details/icon_decode/png_encode.h"
#include "native/shortcuts_drag/shortcut_creation.h"

namespace {

namespace fs = std::filesystem;
namespace lnk = quillmere::testing::lnk;
namespace icon = quillmere::testing::icon;

// Replaces a file of the same name, so names within one target's folder have to be unique.
void write(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Builds the four bytes in front of a dib_payload input: the two values given, here a picture's
// width and height, then two zeros. 16 by 16 gives 10 10 00 00 in hex. The brace list keeps the
// zeros as characters.
std::string prefix(std::uint8_t a, std::uint8_t b, const std::string& rest) {
  return std::string{static_cast<char>(a), static_cast<char>(b), '\0', '\0'} + rest;
}

}  // namespace

// Writes the links first, then the icon locations, bitmaps, ICO files and PE files; the last two
// reuse the entries gathered along the way. If the first link or the 20 by 20 PNG cannot be built,
// the run ends with 1 and the seeds written so far stay.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_shortcut_seeds <folder>\n");
    return 2;
  }
  const fs::path out = argv[1];

  const fs::path links = out / "lnk_reader";
  auto written = quillmere::native::native_shell_link_bytes_for_item("target.txt", "/fuzz", false, 5);
  if (!written) return 1;
  write(links, "written", *written);
  // The number given to header has to match the parts behind it: 0x2 goes with link info, 0x1 with
  // an ID list, and 0x3 with both, the ID list first. The path is one that fuzz_lnk_system reports
  // as existing.
  write(links, "local", lnk::header(0x2) + lnk::local_link_info({.base_path = "/fuzz/target.txt"}) + lnk::terminal());
  // The label matches the last name of the fuzz machine's volume root, /fuzz/Data, under which
  // Users/doc.txt exists.
  write(links, "drive",
        lnk::header(0x2) + lnk::local_link_info({.base_path = "C:\\Users", .suffix = "doc.txt", .label = "Data"}) +
            lnk::tracker_block() + lnk::terminal());
  write(links, "drive-unicode",
        lnk::header(0x3) + lnk::id_list({"\x1f\x50zz"}) +
            lnk::local_link_info(
                {.base_path = "D:\\Users\\doc.txt", .label = "Data", .unicode_label = true, .unicode_paths = true}) +
            lnk::terminal());
  // The share differs only in case and slashes from the fuzz machine's //nas/media, which is
  // mounted at /fuzz/share and holds Films.mkv.
  write(links, "network",
        lnk::header(0x2) + lnk::network_link_info({.net_name = "\\\\NAS\\Media", .suffix = "Films.mkv"}) +
            lnk::terminal());
  write(links, "network-unicode",
        lnk::header(0x82) +
            lnk::network_link_info({.net_name = "\\\\nas\\media", .suffix = "Films.mkv", .unicode = true}) +
            lnk::counted_utf16("args") + lnk::terminal());
  write(links, "id-list",
        lnk::header(0x1) + lnk::id_list({lnk::utf16z("/fuzz/target.txt"), "x/fuzz"}) + lnk::terminal());
  // The path has 16 characters; the length 17 keeps its closing zero in the item.
  write(links, "vista",
        lnk::header(0x80) + lnk::vista_id_list_block({std::string("/fuzz/target.txt\0", 17)}) + lnk::terminal());

  const fs::path icons = out / "lnk_icon_location";
  write(icons, "location", lnk::header(0xC0) + lnk::counted_utf16("/fuzz/app.exe,-1") + lnk::terminal());
  // The strings follow in the order of their flag bits, 0x8 before 0x40, so the icon location has
  // to be the second one.
  write(icons, "ansi-location",
        lnk::header(0x48) + lnk::counted_ansi(".\\x") + lnk::counted_ansi("\"/fuzz/icon.ico\", 0") + lnk::terminal());
  // The fuzz machine defines HOME but neither TEMP nor TMP; its temporary folder is /fuzz/tmp,
  // where t.ico exists.
  write(icons, "environment",
        lnk::header(0x80) + lnk::environment_block("%HOME%") +
            lnk::icon_environment_block("%TEMP%\\t.ico", "%TMP%\\t.ico") + lnk::terminal());
  // The icon location lies behind an ID list and link info, so a reader has to step over both to
  // reach it.
  write(icons, "after-link-info",
        lnk::header(0xC3) + lnk::id_list({"zz"}) + lnk::local_link_info({.base_path = "C:\\x"}) +
            lnk::counted_utf16("C:\\x.exe,2") + lnk::icon_environment_block("", "%USERPROFILE%\\app.exe") +
            lnk::terminal());

  const fs::path ico = out / "ico_decode";
  const fs::path payloads = out / "dib_payload";
  const fs::path pngs = out / "png";
  std::vector<icon::IcoEntry> entries;
  // The order fixes the indexes that the PE groups use below: entry 0 has 1 bit, entry 2 has 8 and
  // entry 4 has 32. One bit can tell only two colours apart, hence the smaller count for it.
  for (std::uint16_t bits : {1, 4, 8, 24, 32}) {
    const icon::Picture p = icon::test_picture(16, 16, bits == 1 ? 2 : 16, bits == 32);
    const std::string bitmap = icon::dib(p, bits);
    entries.push_back({16, 16, bits, bitmap});
    write(payloads, "dib-" + std::to_string(bits), prefix(16, 16, bitmap));
  }
  const icon::Picture picture = icon::test_picture(20, 20, 16, true);
  auto png = quillmere::native::native_encode_rgba_png(picture.rgba, picture.width, picture.height);
  if (!png) return 1;
  write(pngs, "20.png", *png);
  const icon::Picture small = icon::test_picture(16, 16, 2);
  write(pngs, "16.png", *quillmere::native::native_encode_rgba_png(small.rgba, small.width, small.height));
  write(payloads, "png", prefix(20, 20, *png));
  // RLE8, RLE4 and the 16-bit forms, 4 x 2 with two colours.
  const std::string rle8 = std::string("\x02\x01\x00\x00\x00\x03\x00\x01\x01\x00\x00\x01", 12);
  const std::string rle4 = std::string("\x04\x10\x00\x00\x00\x03\x11\x10\x00\x01", 10);
  for (const auto& [name, bits, compression, data] : {std::tuple{"rle8", 8, 1, rle8}, std::tuple{"rle4", 4, 2, rle4}}) {
    std::string bitmap =
        icon::bitmap_header(4, 2, static_cast<std::uint16_t>(bits), static_cast<std::uint32_t>(compression),
                            static_cast<std::uint32_t>(data.size()), 2);
    // The eight zeros at the end fit a one-bit mask for two rows, each padded to four bytes.
    bitmap += icon::color_table({0x102030, 0xA0B0C0}, 2) + data + std::string(8, '\0');
    write(payloads, name, prefix(4, 2, bitmap));
  }
  // The three masks go between the header and the pixels and share out all 16 bits: five high, six
  // middle, five low. Two pixels of two bytes make a four-byte row, so two rows take the 8 bytes
  // of 0x5A.
  std::string rgb565 = icon::bitmap_header(2, 2, 16, 3);
  lnk::put_u32(rgb565, 0xF800);
  lnk::put_u32(rgb565, 0x07E0);
  lnk::put_u32(rgb565, 0x001F);
  rgb565 += std::string(8, '\x5A') + std::string(8, '\0');
  write(payloads, "rgb565", prefix(2, 2, rgb565));
  write(payloads, "rgb555",
        prefix(2, 2, icon::bitmap_header(2, 2, 16) + std::string(8, '\x33') + std::string(8, '\0')));

  // Becomes entry 5, the only one holding a PNG instead of a bitmap. The loop below counts on six
  // entries in all.
  entries.push_back({20, 20, 32, *png});
  const std::string ico_file = icon::ico(entries);
  for (int index = 0; index < 6; ++index)
    write(ico, "ico-" + std::to_string(index), std::string(1, static_cast<char>(index)) + ico_file);

  const fs::path pe = out / "pe_icon";
  auto leaves = icon::icon_group_leaves({0, "MAIN"}, {entries[2], entries[4]}, 1);
  // entries.back() is the PNG only because it was appended last. The closing arguments, 1 above
  // and 3 here, are two apart, as many as the entries in the first group.
  auto numbered = icon::icon_group_leaves({1, {}}, {entries[0], entries.back()}, 3);
  leaves.insert(leaves.end(), numbered.begin(), numbered.end());
  write(pe, "pe32", icon::pe_file(leaves, false));
  write(pe, "pe32-plus", icon::pe_file(leaves, true));
  return 0;
}
