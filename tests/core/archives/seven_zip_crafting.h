#pragma once
// Small 7z files assembled byte by byte: folders of stored, LZMA2 or LZMA
// data with a plain header that says whatever a test (or a hostile sender)
// wants it to say. The tests read them; the fuzz seeds start from them.

#include <lzma.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::testing {

struct CraftedFolder {
  std::string coder_id;    // "\x00" stored, "\x21" LZMA2, "\x03\x01\x01" LZMA
  std::string properties;  // the coder's properties
  std::string packed;      // its packed bytes, as written into the file
  std::uint64_t pack_size = 0;
  std::uint64_t unpacked = 0;
  // Every file's size in the folder (the header lists all but the last) and
  // its CRC.
  std::vector<std::uint64_t> sizes;
  std::vector<std::uint32_t> crcs;
};

struct CraftedFile {
  std::string name;
  bool has_data = true;  // else an empty file (the empty-stream and empty-file bits)
  bool is_dir = false;   // an empty-stream entry without the empty-file bit
};

// A 7z number in its longest form: 0xFF and eight bytes, low byte first.
inline std::string seven_zip_long_number(std::uint64_t value) {
  std::string bytes(1, '\xFF');
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

inline void put_little_endian(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

inline std::uint32_t crc32_of(std::string_view bytes) {
  return lzma_crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0);
}

// Flags of `count` entries, most significant bit first.
inline std::string seven_zip_bits(const std::vector<bool>& bits) {
  std::string bytes((bits.size() + 7) / 8, '\0');
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) bytes[i / 8] = static_cast<char>(bytes[i / 8] | (0x80 >> (i % 8)));
  }
  return bytes;
}

// The whole file: signature header, the folders' packed bytes one after
// another, and a plain header describing them and `files` in order.
inline std::string crafted_seven_zip(const std::vector<CraftedFolder>& folders, const std::vector<CraftedFile>& files) {
  using N = std::string (*)(std::uint64_t);
  const N number = &seven_zip_long_number;
  std::string data;
  std::string header("\x01", 1);
  if (!folders.empty()) {
    header += std::string("\x04\x06", 2) + number(0) + number(folders.size()) + "\x09";
    for (const CraftedFolder& folder : folders) header += number(folder.pack_size);
    header += std::string("\x00\x07\x0B", 3) + number(folders.size()) + std::string(1, '\0');
    for (const CraftedFolder& folder : folders) {
      const char flags = static_cast<char>(folder.coder_id.size() | (folder.properties.empty() ? 0 : 0x20));
      header += "\x01";
      header += flags;
      header += folder.coder_id;
      if (!folder.properties.empty()) header += number(folder.properties.size()) + folder.properties;
      data += folder.packed;
    }
    header += "\x0C";
    for (const CraftedFolder& folder : folders) header += number(folder.unpacked);
    header += std::string("\x00\x08\x0D", 3);
    for (const CraftedFolder& folder : folders) header += number(folder.sizes.size());
    header += "\x09";
    for (const CraftedFolder& folder : folders) {
      for (std::size_t i = 0; i + 1 < folder.sizes.size(); ++i) header += number(folder.sizes[i]);
    }
    header += "\x0A\x01";
    for (const CraftedFolder& folder : folders) {
      for (std::uint32_t crc : folder.crcs) {
        std::string le(4, '\0');
        put_little_endian(le, 0, crc, 4);
        header += le;
      }
    }
    header += std::string("\x00\x00", 2);
  }
  std::vector<bool> empty_stream;
  std::vector<bool> empty_file;
  std::string names(1, '\0');  // not external
  for (const CraftedFile& file : files) {
    empty_stream.push_back(!file.has_data);
    if (!file.has_data) empty_file.push_back(!file.is_dir);
    for (const char c : file.name) names += std::string{c, '\0'};
    names += std::string(2, '\0');
  }
  header += "\x05" + number(files.size());
  if (!empty_file.empty()) {
    const std::string stream_bits = seven_zip_bits(empty_stream);
    const std::string file_bits = seven_zip_bits(empty_file);
    header += "\x0E" + number(stream_bits.size()) + stream_bits + "\x0F" + number(file_bits.size()) + file_bits;
  }
  header += "\x11" + number(names.size()) + names + std::string("\x00\x00", 2);

  std::string bytes("7z\xBC\xAF\x27\x1C\x00\x04", 8);
  bytes.resize(32, '\0');
  put_little_endian(bytes, 12, data.size(), 8);
  put_little_endian(bytes, 20, header.size(), 8);
  put_little_endian(bytes, 28, crc32_of(header), 4);
  put_little_endian(bytes, 8, crc32_of(std::string_view(bytes).substr(12, 20)), 4);
  return bytes + data + header;
}

// A stored folder of `contents`, one file each, sizes and CRCs as they are.
inline CraftedFolder stored_folder(const std::vector<std::string>& contents) {
  CraftedFolder folder{std::string(1, '\0'), "", "", 0, 0, {}, {}};
  for (const std::string& content : contents) {
    folder.packed += content;
    folder.sizes.push_back(content.size());
    folder.crcs.push_back(crc32_of(content));
  }
  folder.pack_size = folder.unpacked = folder.packed.size();
  return folder;
}

// An LZMA2 folder of `contents` packed with a dictionary of `dictionary`
// bytes, as 7-Zip writes one; its property byte names that dictionary.
inline CraftedFolder lzma2_folder(const std::vector<std::string>& contents, std::uint32_t dictionary = 1u << 20) {
  CraftedFolder folder{"\x21", "", "", 0, 0, {}, {}};
  std::string all;
  for (const std::string& content : contents) {
    all += content;
    folder.sizes.push_back(content.size());
    folder.crcs.push_back(crc32_of(content));
  }
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 1);
  options.dict_size = dictionary;
  std::array<lzma_filter, 2> filters{lzma_filter{LZMA_FILTER_LZMA2, &options}, lzma_filter{LZMA_VLI_UNKNOWN, nullptr}};
  std::uint8_t property = 0;
  if (lzma_properties_encode(filters.data(), &property) != LZMA_OK) return folder;
  folder.properties = std::string(1, static_cast<char>(property));
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&stream, filters.data()) != LZMA_OK) return folder;
  std::string out(lzma_stream_buffer_bound(all.size()) + 1024, '\0');
  stream.next_in = reinterpret_cast<const std::uint8_t*>(all.data());
  stream.avail_in = all.size();
  stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
  stream.avail_out = out.size();
  while (lzma_code(&stream, LZMA_FINISH) == LZMA_OK) {
  }
  out.resize(out.size() - stream.avail_out);
  lzma_end(&stream);
  folder.packed = out;
  folder.pack_size = out.size();
  folder.unpacked = all.size();
  return folder;
}

// The hostile headers of the 7z reader's tests and fuzz seeds, each a file of
// a few hundred bytes that must be refused before anything is written.
struct HostileSevenZip {
  const char* name;
  std::string bytes;
};

inline std::vector<HostileSevenZip> hostile_seven_zips() {
  const std::vector<std::string> texts{"first file\n", "second file, a little longer\n", "third\n", "fourth and last\n"};
  const std::vector<CraftedFile> four{{"d/a.txt"}, {"d/b.txt"}, {"d/c.txt"}, {"d/e.txt"}};
  std::vector<CraftedFolder> one_each;
  for (const std::string& text : texts) one_each.push_back(stored_folder({text}));
  std::vector<HostileSevenZip> hostile;

  // Four streams, three files with data: b's bytes would land in c.
  std::vector<CraftedFile> one_marked_empty = four;
  one_marked_empty[1].has_data = false;
  hostile.push_back({"empty-stream-bit-on-a-file-with-data", crafted_seven_zip(one_each, one_marked_empty)});

  // A stored folder whose last pack size wraps the file's end around.
  std::vector<CraftedFolder> wrapping = one_each;
  wrapping.back().pack_size = UINT64_MAX;
  hostile.push_back({"pack-size-2-to-the-64-minus-1", crafted_seven_zip(wrapping, four)});

  // A stored folder one byte short of what it unpacks to.
  std::vector<CraftedFolder> short_stored = one_each;
  short_stored[1].pack_size -= 1;
  hostile.push_back({"stored-folder-one-byte-short", crafted_seven_zip(short_stored, four)});

  // A packed stream placed over the header.
  std::vector<CraftedFolder> over_header = one_each;
  over_header.back().pack_size += 64;
  over_header.back().unpacked += 64;
  over_header.back().sizes.back() += 64;
  hostile.push_back({"pack-stream-over-the-header", crafted_seven_zip(over_header, four)});

  // Substreams listed larger than their folder.
  CraftedFolder solid = stored_folder({texts[0], texts[1]});
  solid.sizes[0] = solid.unpacked + 1;
  hostile.push_back({"substreams-larger-than-the-folder", crafted_seven_zip({solid}, {four[0], four[1]})});

  // 4 GiB of dictionary (property 40) and 2^32 + 5 bytes declared from a few
  // hundred packed bytes of 6,250 real ones.
  CraftedFolder greedy = lzma2_folder({std::string(6250, 'z')});
  greedy.properties = std::string(1, '\x28');
  greedy.unpacked = (1ull << 32) + 5;
  greedy.sizes = {greedy.unpacked};
  hostile.push_back({"4-gib-dictionary-and-unpacked-size", crafted_seven_zip({greedy}, {four[0]})});
  return hostile;
}

}  // namespace quillmere::testing
