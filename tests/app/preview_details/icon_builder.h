/*
 * Builds Windows icon data in memory, in layers that feed each other. A Picture of RGBA pixels
 * becomes a bitmap through dib, bitmaps become the payloads of IcoEntry, and these are packed
 * either into an ICO file or into a group directory with separate image resources. pe_file then
 * lays such resources out as a tree in a minimal PE file. Everything is returned as a byte string,
 * and the functions share no state.
 */
#pragma once
// Windows icon data built by hand for tests and fuzz seeds: bitmaps of every
// format the decoder reads, ICO files, group icon directories and small PE
// files whose resource tree holds icon groups.

#include <cstdint>
#include <string>
#include <vector>

#include "../shortcuts_drag/lnk_builder.h"

namespace quillmere::testing::icon {

using lnk::put_u16;
using lnk::put_u32;

// An RGBA picture, rows top first.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Holds four bytes per pixel, width * height * 4 in all. at() relies on that size and does not
  // check its arguments.
  std::vector<std::uint8_t> rgba;
  // With a width of 16, the pixel x = 2, y = 1 starts at byte 4 * (1 * 16 + 2) = 72. The row
  // product is widened to size_t first.
  std::uint8_t* at(std::uint32_t x, std::uint32_t y) { return rgba.data() + 4 * (std::size_t{y} * width + x); }
};

// A picture of a few colours (at most `colors`) with a transparent corner.
inline Picture test_picture(std::uint32_t width, std::uint32_t height, std::uint32_t colors, bool soft_alpha = false) {
  Picture p{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  const std::uint8_t palette[16][3] = {{0, 0, 0},      {255, 255, 255}, {200, 30, 40},  {20, 160, 60},
                                       {30, 60, 200},  {240, 200, 20},  {120, 0, 140},  {0, 140, 150},
                                       {90, 90, 90},   {180, 180, 180}, {250, 120, 10}, {10, 40, 80},
                                       {60, 200, 250}, {160, 100, 60},  {255, 0, 255},  {40, 200, 120}};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Mixes bands 3 pixels wide and 2 high with a product term, so neighbouring rows and columns
      // differ. For x = 4, y = 3 and 16 colours the sum is 1 + 5 + 12 = 18, which gives index 2.
      // `colors` must not be 0, and the last modulo keeps larger values inside the 16-entry
      // palette.
      const std::uint32_t index = ((x / 3) + (y / 2) * 5 + x * y) % colors % 16;
      std::uint8_t* px = p.at(x, y);
      px[0] = palette[index][0];
      px[1] = palette[index][1];
      px[2] = palette[index][2];
      px[3] = 255;
      // The remainder is at most 215, so the alpha runs from 40 to 255 and never reaches 0, which
      // the AND mask treats as transparent.
      if (soft_alpha) px[3] = static_cast<std::uint8_t>(40 + (x * 7 + y * 3) % 216);
      // Set last so that the corner also wins over soft alpha. A width of 32 clears the pixels
      // with x + y below 8, and a width under 4 has no corner.
      if (x + y < width / 4) px[3] = 0;  // transparent corner
    }
  }
  return p;
}

// Bytes in one mask row: one bit per pixel, rounded up to 32 bits. A width of 16 takes 4 bytes and
// a width of 48 takes 8.
inline std::uint32_t and_row(std::uint32_t width) { return (width + 31) / 32 * 4; }

// The AND mask of a picture: 1 where it is fully transparent.
inline std::string and_mask(const Picture& p) {
  std::string mask(std::size_t{and_row(p.width)} * p.height, '\0');
  for (std::uint32_t y = 0; y < p.height; ++y) {
    // Bitmap rows are stored bottom first, so the picture's top row goes to the end of the mask.
    const std::size_t row = std::size_t{p.height - 1 - y} * and_row(p.width);
    for (std::uint32_t x = 0; x < p.width; ++x) {
      // The leftmost pixel is the highest bit of its byte. For x = 10 this sets 0x20 in the row's
      // second byte.
      if (p.rgba[4 * (std::size_t{y} * p.width + x) + 3] == 0) mask[row + x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
  }
  return mask;
}

// The 40-byte BITMAPINFOHEADER that starts an icon image. A `colors_used` of 0 stands for the full
// table of the bit depth.
inline std::string bitmap_header(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                                 std::uint32_t compression = 0, std::uint32_t size_image = 0,
                                 std::uint32_t colors_used = 0) {
  std::string out;
  put_u32(out, 40);
  put_u32(out, width);
  // Icon bitmaps give the height of the colour rows and the AND mask together, so a picture 32
  // pixels high is written as 64.
  put_u32(out, height * 2);
  put_u16(out, 1);
  put_u16(out, bits);
  put_u32(out, compression);
  put_u32(out, size_image);
  put_u32(out, 0);
  put_u32(out, 0);
  put_u32(out, colors_used);
  put_u32(out, 0);
  return out;
}

// The picture's distinct opaque colours, in order of appearance.
inline std::vector<std::uint32_t> palette_of(const Picture& p) {
  std::vector<std::uint32_t> colors;
  for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
    // Red is the lowest byte, so (200, 30, 40) becomes 0x281EC8. Alpha is left out, so pixels that
    // differ only in transparency share one entry.
    const std::uint32_t c = p.rgba[i] | (p.rgba[i + 1] << 8) | (p.rgba[i + 2] << 16);
    bool found = false;
    for (std::uint32_t known : colors) found = found || known == c;
    if (!found) colors.push_back(c);
  }
  return colors;
}

// Packs the pixel exactly as palette_of does, and the two have to stay alike for the search to
// match. A colour that is not in the list gets index 0.
inline std::uint32_t palette_index(const std::vector<std::uint32_t>& colors, const std::uint8_t* px) {
  const std::uint32_t c = px[0] | (px[1] << 8) | (px[2] << 16);
  for (std::uint32_t i = 0; i < colors.size(); ++i) {
    if (colors[i] == c) return i;
  }
  return 0;
}

// Writes exactly `entries` colours of four bytes each, in the order blue, green, red, zero.
// Missing colours are filled with black, and colours past the end are left out, so the picture
// should have no more than fit.
inline std::string color_table(const std::vector<std::uint32_t>& colors, std::size_t entries) {
  std::string out;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint32_t c = i < colors.size() ? colors[i] : 0;
    out.push_back(static_cast<char>((c >> 16) & 0xFF));
    out.push_back(static_cast<char>((c >> 8) & 0xFF));
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back('\0');
  }
  return out;
}

// An uncompressed bitmap of 1, 4, 8, 24 or 32 bits with its AND mask.
inline std::string dib(Picture p, std::uint16_t bits) {
  // For 1, 4 and 8 bits the picture may hold at most 2, 16 and 256 distinct colours; a larger
  // index would not fit the bits of its pixel.
  const std::vector<std::uint32_t> colors = palette_of(p);
  std::string out = bitmap_header(p.width, p.height, bits);
  if (bits <= 8) out += color_table(colors, std::size_t{1} << bits);
  // Rows are padded to four bytes: 5 pixels of 24 bits need 15 bytes and take 16.
  const std::size_t row = (std::size_t{p.width} * bits + 31) / 32 * 4;
  for (std::uint32_t stored = 0; stored < p.height; ++stored) {
    const std::uint32_t y = p.height - 1 - stored;
    // Starts at zero because the 4-bit and 1-bit cases combine pixels into a byte with |=, and the
    // padding stays zero too.
    std::string line(row, '\0');
    for (std::uint32_t x = 0; x < p.width; ++x) {
      const std::uint8_t* px = p.at(x, y);
      switch (bits) {
        case 32:
          line[4 * x] = static_cast<char>(px[2]);
          line[4 * x + 1] = static_cast<char>(px[1]);
          line[4 * x + 2] = static_cast<char>(px[0]);
          line[4 * x + 3] = static_cast<char>(px[3]);
          break;
        case 24:
          line[3 * x] = static_cast<char>(px[2]);
          line[3 * x + 1] = static_cast<char>(px[1]);
          line[3 * x + 2] = static_cast<char>(px[0]);
          break;
        case 8: line[x] = static_cast<char>(palette_index(colors, px)); break;
        // The even pixel takes the high half of the byte, so indexes 2 and 5 side by side give
        // 0x25.
        case 4: line[x / 2] |= static_cast<char>(palette_index(colors, px) << (x % 2 == 0 ? 4 : 0)); break;
        case 1: line[x / 8] |= static_cast<char>(palette_index(colors, px) << (7 - x % 8)); break;
      }
    }
    out += line;
  }
  // The mask follows at every depth, even at 32 bits, where the pixels carry their own alpha.
  return out + and_mask(p);
}

// An ICO file: the header, one 16-byte entry per image, then the images.
struct IcoEntry {
  std::uint32_t width;  // 256 is written as 0
  std::uint32_t height;
  std::uint16_t bits;
  std::string payload;
};

// Writes the entries for both containers, which differ only in the last field: an ICO file has a
// 4-byte offset to the image, a group directory the 2-byte id of an image resource. An entry
// therefore takes 16 or 14 bytes.
inline std::string directory_entries(const std::vector<IcoEntry>& entries, std::uint32_t first_offset, bool group_ids) {
  std::string out;
  std::uint32_t offset = first_offset;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const IcoEntry& e = entries[i];
    out.push_back(static_cast<char>(e.width & 0xFF));
    out.push_back(static_cast<char>(e.height & 0xFF));
    // The number of palette colours: 16 for 4 bits, while 256 for 8 bits does not fit a byte and
    // wraps to 0, the same value as for images without a palette.
    out.push_back(static_cast<char>(e.bits <= 8 ? (1u << e.bits) & 0xFF : 0));
    out.push_back('\0');
    put_u16(out, 1);
    put_u16(out, e.bits);
    put_u32(out, static_cast<std::uint32_t>(e.payload.size()));
    if (group_ids) {
      put_u16(out, static_cast<std::uint32_t>(i + 1));
    } else {
      put_u32(out, offset);
      // Images lie back to back in entry order. Payloads of 100 and 50 bytes from offset 38 on are
      // found at 38 and 138.
      offset += static_cast<std::uint32_t>(e.payload.size());
    }
  }
  return out;
}

inline std::string ico(const std::vector<IcoEntry>& entries) {
  std::string out;
  put_u16(out, 0);
  put_u16(out, 1);
  put_u16(out, static_cast<std::uint32_t>(entries.size()));
  // The first image follows the 6-byte header and all entries, so with two images it starts at 6 +
  // 32 = 38. The payloads have to be appended in the same order as the entries.
  out += directory_entries(entries, static_cast<std::uint32_t>(6 + 16 * entries.size()), false);
  for (const IcoEntry& e : entries) out += e.payload;
  return out;
}

// A group icon directory whose entries name icon ids 1, 2, ... (or `ids`).
inline std::string group_directory(const std::vector<IcoEntry>& entries) {
  std::string out;
  put_u16(out, 0);
  put_u16(out, 1);
  put_u16(out, static_cast<std::uint32_t>(entries.size()));
  // The offset is passed as 0 because entries with ids do not use it.
  return out + directory_entries(entries, 0, true);
}

// [SECTION] PE files

// A resource name: a number, or a name when `text` is set.
struct ResourceName {
  std::uint32_t id = 0;
  std::string text = {};
};

// One piece of resource data with the two upper levels of its path in the tree. The language level
// is the same for all leaves and is added by pe_file.
struct ResourceLeaf {
  ResourceName type;
  ResourceName name;
  std::string data;
};

// A PE32 (or PE32+) file with one ".rsrc" section holding the leaves as
// type -> name -> language 1033 -> data.
inline std::string pe_file(const std::vector<ResourceLeaf>& leaves, bool pe32_plus = false) {
  // The section's address in memory differs from its place in the file, so a reader has to
  // translate: address 0x1090 is found at file offset 0x490.
  constexpr std::uint32_t section_rva = 0x1000;
  constexpr std::uint32_t section_file_offset = 0x400;
  // The tree: the root, one directory per type, one per (type, name), one
  // language directory per leaf, then name strings, data entries and data.
  struct Type {
    ResourceName name;
    // Indexes into the function's `leaves`, not copies of them.
    std::vector<std::size_t> leaves;
  };
  std::vector<Type> types;
  // Groups the leaves by type in order of first appearance. Leaves with equal type and name are
  // not merged; each gets its own entry.
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    bool placed = false;
    for (Type& t : types) {
      if (t.name.id == leaves[i].type.id && t.name.text == leaves[i].type.text) {
        t.leaves.push_back(i);
        placed = true;
      }
    }
    if (!placed) types.push_back({leaves[i].type, {i}});
  }
  const auto directory_size = [](std::size_t entries) { return 16 + 8 * entries; };
  // All offsets are worked out before anything is written, because directories point forward to
  // parts behind them. One type with two leaves puts the root at 0, the type directory at 24, the
  // name directories at 56 and 80, and the strings at 104.
  std::uint32_t offset = static_cast<std::uint32_t>(directory_size(types.size()));
  std::vector<std::uint32_t> type_dirs, name_dirs(leaves.size());
  for (const Type& t : types) {
    type_dirs.push_back(offset);
    offset += static_cast<std::uint32_t>(directory_size(t.leaves.size()));
  }
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    name_dirs[i] = offset;
    offset += static_cast<std::uint32_t>(directory_size(1));
  }
  std::string strings;
  const std::uint32_t strings_at = offset;
  // Appends a name and returns its offset from the start of the section. The count in front of the
  // text is in UTF-16 units, hence half the byte size.
  const auto string_offset = [&](const std::string& text) {
    const std::uint32_t at = strings_at + static_cast<std::uint32_t>(strings.size());
    const std::string units = lnk::utf16(text);
    put_u16(strings, static_cast<std::uint32_t>(units.size() / 2));
    strings += units;
    if (strings.size() % 2) strings.push_back('\0');
    return at;
  };
  std::vector<std::uint32_t> type_strings, name_strings(leaves.size());
  for (const Type& t : types) type_strings.push_back(t.name.text.empty() ? 0 : string_offset(t.name.text));
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    name_strings[i] = leaves[i].name.text.empty() ? 0 : string_offset(leaves[i].name.text);
  }
  offset = strings_at + static_cast<std::uint32_t>(strings.size());
  // Rounds up to four bytes for the data entries, so 106 becomes 108.
  offset = (offset + 3) / 4 * 4;
  const std::uint32_t data_entries_at = offset;
  offset += static_cast<std::uint32_t>(16 * leaves.size());
  std::vector<std::uint32_t> data_at(leaves.size());
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    data_at[i] = offset;
    // Data is padded to a multiple of 8 bytes, so 10 bytes take 16. The data entry written later
    // still records the exact 10.
    offset += static_cast<std::uint32_t>((leaves[i].data.size() + 7) / 8 * 8);
  }
  const std::uint32_t section_size = offset;

  // Filled with zeros at its final size, so the writers below only set fields in place and unset
  // fields read as 0.
  std::string section(section_size, '\0');
  // A directory header has 16 bytes, with the count of named entries at 12 and of numbered ones at
  // 14.
  const auto write_directory = [&](std::uint32_t at, std::uint32_t named, std::uint32_t ids) {
    lnk::set_u16(section, at + 12, named);
    lnk::set_u16(section, at + 14, ids);
  };
  // The high bit of the target tells a subdirectory from a data entry. Both kinds of target are
  // offsets from the start of the section.
  const auto write_entry = [&](std::uint32_t at, std::uint32_t name, std::uint32_t target, bool subdirectory) {
    lnk::set_u32(section, at, name);
    lnk::set_u32(section, at + 4, target | (subdirectory ? 0x80000000u : 0));
  };
  // Named entries come first in each directory.
  const auto order = [](const std::vector<ResourceName>& names) {
    // Returns indexes instead of names, so that callers can still reach the matching type or leaf.
    // Within each half the given order is kept.
    std::vector<std::size_t> sorted;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!names[i].text.empty()) sorted.push_back(i);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i].text.empty()) sorted.push_back(i);
    }
    return sorted;
  };
  std::vector<ResourceName> type_names;
  for (const Type& t : types) type_names.push_back(t.name);
  std::uint32_t named = 0;
  for (const ResourceName& n : type_names) named += !n.text.empty();
  write_directory(0, named, static_cast<std::uint32_t>(types.size()) - named);
  std::uint32_t slot = 16;
  for (std::size_t ti : order(type_names)) {
    // A high bit here means that the rest is the offset of a string; without it the value is the
    // numeric id.
    const std::uint32_t name = types[ti].name.text.empty() ? types[ti].name.id : (0x80000000u | type_strings[ti]);
    write_entry(slot, name, type_dirs[ti], true);
    slot += 8;
    std::vector<ResourceName> names;
    for (std::size_t li : types[ti].leaves) names.push_back(leaves[li].name);
    std::uint32_t leaf_named = 0;
    for (const ResourceName& n : names) leaf_named += !n.text.empty();
    write_directory(type_dirs[ti], leaf_named, static_cast<std::uint32_t>(names.size()) - leaf_named);
    std::uint32_t leaf_slot = type_dirs[ti] + 16;
    for (std::size_t k : order(names)) {
      // `k` counts within this type only, so it is mapped back to the index in `leaves`, by which
      // the directories, strings and data entries are numbered.
      const std::size_t li = types[ti].leaves[k];
      const std::uint32_t leaf_name =
          leaves[li].name.text.empty() ? leaves[li].name.id : (0x80000000u | name_strings[li]);
      write_entry(leaf_slot, leaf_name, name_dirs[li], true);
      leaf_slot += 8;
      write_directory(name_dirs[li], 0, 1);
      // The language level ends the tree: its target has no high bit and leads to the leaf's
      // 16-byte data entry.
      write_entry(name_dirs[li] + 16, 1033, data_entries_at + 16 * static_cast<std::uint32_t>(li), false);
    }
  }
  section.replace(strings_at, strings.size(), strings);
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    const std::uint32_t entry = data_entries_at + 16 * static_cast<std::uint32_t>(i);
    // Unlike the offsets in the directories, a data entry holds an address relative to the loaded
    // image, so the section's address is added.
    lnk::set_u32(section, entry, section_rva + data_at[i]);
    lnk::set_u32(section, entry + 4, static_cast<std::uint32_t>(leaves[i].data.size()));
    section.replace(data_at[i], leaves[i].data.size(), leaves[i].data);
  }

  std::string file(0x40, '\0');
  file[0] = 'M';
  file[1] = 'Z';
  // The field at 0x3C gives the place of the PE header, here directly behind the 64-byte DOS
  // header.
  lnk::set_u32(file, 0x3C, 0x40);
  // The length is given because the signature contains zero bytes, at which a plain conversion
  // from the literal would stop.
  file += std::string("PE\0\0", 4);
  put_u16(file, pe32_plus ? 0x8664 : 0x14C);  // Machine
  put_u16(file, 1);                           // NumberOfSections
  put_u32(file, 0);
  put_u32(file, 0);
  put_u32(file, 0);
  const std::uint32_t optional_size = pe32_plus ? 240 : 224;
  put_u16(file, optional_size);
  put_u16(file, 0x2102);  // Characteristics: executable, DLL
  std::string optional(optional_size, '\0');
  lnk::set_u16(optional, 0, pe32_plus ? 0x20B : 0x10B);
  // The offset of the directory count, which PE32+ has 16 bytes later because of its wider fields.
  // The 8-byte directories follow the count, and resources are the third, so for PE32 their
  // address is at 92 + 4 + 16 = 112.
  const std::uint32_t directories = pe32_plus ? 108 : 92;
  lnk::set_u32(optional, directories, 16);
  lnk::set_u32(optional, directories + 4 + 2 * 8, section_rva);
  lnk::set_u32(optional, directories + 4 + 2 * 8 + 4, section_size);
  file += optional;
  std::string header(40, '\0');
  // Replaces five of the eight name bytes and leaves the rest zero as padding.
  header.replace(0, 5, ".rsrc");
  lnk::set_u32(header, 8, section_size);
  lnk::set_u32(header, 12, section_rva);
  // The size in the file is rounded up to 0x200 while the size in memory stays exact: 0x234 is
  // stored as 0x400.
  lnk::set_u32(header, 16, (section_size + 0x1FF) / 0x200 * 0x200);
  lnk::set_u32(header, 20, section_file_offset);
  file += header;
  // The headers take at most 0x170 bytes, so this only pads them up to the place the section
  // header promises.
  file.resize(section_file_offset, '\0');
  section.resize((section_size + 0x1FF) / 0x200 * 0x200, '\0');
  return file + section;
}

// Built member by member: GCC 12 warns falsely about braced temporaries of
// strings here at -O3.
inline ResourceLeaf resource_leaf(std::uint32_t type_id, const ResourceName& name, const std::string& data) {
  ResourceLeaf leaf;
  leaf.type.id = type_id;
  leaf.name = name;
  leaf.data = data;
  return leaf;
}

// The leaves of icon groups: each group's directory and its images, the
// images numbered from `first_id` on.
inline std::vector<ResourceLeaf> icon_group_leaves(const ResourceName& group, const std::vector<IcoEntry>& images,
                                                   std::uint32_t first_id) {
  std::vector<ResourceLeaf> leaves;
  std::string directory;
  put_u16(directory, 0);
  put_u16(directory, 1);
  put_u16(directory, static_cast<std::uint32_t>(images.size()));
  for (std::size_t i = 0; i < images.size(); ++i) {
    // A list of one image always gets id 1, so the id at byte 12 of the entry is overwritten with
    // the real one. With a `first_id` of 5, two images become 5 and 6.
    std::string entry = directory_entries({images[i]}, 0, true);
    lnk::set_u16(entry, 12, first_id + static_cast<std::uint32_t>(i));
    directory += entry;
    // Type 3 is an icon image and type 14 a group directory. Groups that share one PE file need
    // separate id ranges, or their images would carry the same names.
    leaves.push_back(resource_leaf(3, ResourceName{first_id + static_cast<std::uint32_t>(i)}, images[i].payload));
  }
  leaves.push_back(resource_leaf(14, group, directory));
  return leaves;
}

}  // namespace quillmere::testing::icon
