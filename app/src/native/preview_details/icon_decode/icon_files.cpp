// [SECTION] Mapping the source file
// [SECTION] ICO
// [SECTION] PE: headers, sections and the resource tree
// [SECTION] PE: icon groups

#include "native/preview_details/icon_decode/icon_files.h"

#include <algorithm>
#include <limits>

#include "native/preview_details/icon_decode/dib_decode.h"
#include "platform_result.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Picks one image out of an ICO file or out of an icon group in a PE file and hands its bytes to
// the payload decoder, which returns a PNG. An ICO lookup reads one flat directory, while a PE
// lookup first builds a context of sections and resource root, then walks type, name and language
// directories down to a data entry. Both share the nearest-size choice. The path variants map the
// file and run the same byte-level code while the mapping is alive. Unchecked reads rely on a size
// or `fits` test made just before them, so the order of the tests matters.
constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();

// A side of 256 does not fit in one byte, so the directory stores 0 for it; 32 stays 32.
std::uint32_t entry_side(std::uint8_t stored) { return stored == 0 ? 256 : stored; }

// The entry of an icon directory (`count` entries of `stride` bytes from
// byte 6, already checked to fit) nearest to the size (0 asks for 1), then
// the deeper one, then the longer; entries of no bytes are passed over.
std::optional<std::size_t> nearest_icon_entry(const NativeLeBytes& directory, std::uint16_t count,
                                              std::uint64_t stride, std::uint32_t size) {
  // With a target of 1 the smallest image wins, as no side is below 1. Signed 64 bits hold any
  // 32-bit size, so the distance below can be taken in either direction without wrapping.
  const std::int64_t target = size == 0 ? 1 : size;
  // The best entry so far. `index` is the position in the directory with the skipped entries
  // counted, so a caller can turn it straight back into a byte offset.
  struct Best {
    std::size_t index;
    std::int64_t distance;
    std::uint16_t bits;
    std::uint32_t length;
  };
  std::optional<Best> best;
  for (std::size_t i = 0; i < count; ++i) {
    // ICO and PE group entries agree in their first twelve bytes: width at 0, height at 1, bit
    // depth at 6, length at 8. They differ only in what follows, which is why the stride (16 or
    // 14) is all this needs to know.
    const std::uint64_t at = 6 + stride * std::uint64_t{i};
    const std::uint32_t length = directory.u32_unchecked(at + 8);
    if (length == 0) continue;
    // The longer side stands for the image, so a 16 x 32 entry counts as 32.
    const std::int64_t side = std::max(entry_side(directory.all()[at]), entry_side(directory.all()[at + 1]));
    const Best entry{i, side > target ? side - target : target - side, directory.u16_unchecked(at + 6), length};
    // For size 40, entries of 32 and 48 are both 8 away, so the deeper one wins whichever side of
    // 40 it lies on. The comparisons are strict: on a full tie the earlier entry stays.
    if (!best || entry.distance < best->distance ||
        (entry.distance == best->distance &&
         (entry.bits > best->bits || (entry.bits == best->bits && entry.length > best->length)))) {
      best = entry;
    }
  }
  if (!best) return std::nullopt;
  return best->index;
}

}  // namespace

// [SECTION] Mapping the source file

Result<platform::MappedFile> native_map_icon_file(const fs::path& path) {
  // The size limit is applied while mapping, before any parsing. Two platform errors get a message
  // about icons; the rest are converted as they are.
  auto mapped = platform::map_regular_file(path, native_icon_file_limit);
  if (mapped) return std::move(*mapped);
  if (mapped.error() == platform::file_larger_than_limit) return native_fail_invalid("icon file is too large");
  if (mapped.error() == platform::not_a_regular_file) return native_fail_invalid("icon file is not a regular file");
  return std::unexpected(io_error_from_platform(mapped.error()));
}

// [SECTION] ICO

Result<std::string> native_ico_png_bytes_for_index(const NativeLeBytes& file, std::size_t index) {
  // One 32-bit read covers two fields, the reserved word (0) and the type (1 for icons). A cursor
  // file has type 2, reads as 0x00020000 and is refused here.
  if (file.size() < 4 || file.u32_unchecked(0) != 0x00010000) return native_fail_invalid("unsupported ICO header");
  if (file.size() < 6) return native_fail_truncated();
  const std::uint16_t count = file.u16_unchecked(4);
  if (index >= count) return native_fail_invalid("ICO image index is out of range");
  // The whole directory must be present, even when the wanted entry lies near its start: 3 entries
  // need 6 + 48 = 54 bytes.
  if (!file.fits(6, 16 * std::uint64_t{count})) return native_fail_eof("ICO directory is truncated");
  const std::uint64_t entry = 6 + 16 * std::uint64_t{index};
  const std::uint32_t length = file.u32_unchecked(entry + 8);
  const std::uint32_t offset = file.u32_unchecked(entry + 12);
  // The offset counts from the start of the file, not from the end of the directory. This test
  // must come before the slice.
  if (!file.fits(offset, length)) return native_fail_eof("ICO image data is truncated");
  return native_icon_resource_payload_png_bytes(file.slice(offset, length), entry_side(file.all()[entry]),
                                                entry_side(file.all()[entry + 1]));
}

// The result is meant for native_ico_png_bytes_for_index, which repeats the header checks because
// either can be called alone. Only the directory is read here, so an entry whose image data is cut
// off can still be picked; the error then comes from the decoding call.
Result<std::size_t> native_ico_image_index_for_size(const NativeLeBytes& file, std::uint32_t size) {
  if (file.size() < 4 || file.u32_unchecked(0) != 0x00010000) return native_fail_invalid("unsupported ICO header");
  if (file.size() < 6) return native_fail_truncated();
  const std::uint16_t count = file.u16_unchecked(4);
  if (!file.fits(6, 16 * std::uint64_t{count})) return native_fail_eof("ICO directory is truncated");
  const std::optional<std::size_t> picked = nearest_icon_entry(file, count, 16, size);
  // Nothing is picked when the directory has no entries or when all of them have length 0.
  if (!picked) return native_fail_invalid("ICO image index is out of range");
  return *picked;
}

// The mapping ends with this call and only the index leaves it. The index has meaning only for the
// same file contents.
Result<std::size_t> native_ico_image_index_for_size_from_path(const fs::path& path, std::uint32_t size) {
  auto mapped = native_map_icon_file(path);
  if (!mapped) return std::unexpected(mapped.error());
  return native_ico_image_index_for_size(NativeLeBytes(mapped->bytes()), size);
}

// The PNG is built as a string of its own before the mapping is released, so nothing returned
// points into the file.
Result<std::string> native_ico_png_bytes_for_index_from_path(const fs::path& path, std::size_t index) {
  auto mapped = native_map_icon_file(path);
  if (!mapped) return std::unexpected(mapped.error());
  return native_ico_png_bytes_for_index(NativeLeBytes(mapped->bytes()), index);
}

// [SECTION] PE: headers, sections and the resource tree

Result<NativePeResourceContext> native_pe_resource_context(const NativeLeBytes& file) {
  // The letters "MZ" read as a little-endian word.
  if (file.size() < 2 || file.u16_unchecked(0) != 0x5A4D) return native_fail_invalid("unsupported PE DOS header");
  if (file.size() < 64) return native_fail_truncated();
  // The DOS header is 64 bytes long and its last four, at 0x3C, give the file offset of the PE
  // signature. The size test above covers this read.
  const std::uint64_t pe = file.u32_unchecked(0x3C);
  if (!file.fits(pe, 4) || file.u32_unchecked(pe) != 0x00004550) return native_fail_invalid("unsupported PE signature");
  // 22 bytes are the 4-byte signature and the first 18 bytes of the file header, just enough to
  // reach the optional header size at +20.
  if (!file.fits(pe, 22)) return native_fail_truncated();
  const std::uint16_t section_count = file.u16_unchecked(pe + 6);
  const std::uint16_t optional_size = file.u16_unchecked(pe + 20);
  if (!file.fits(pe + 24, optional_size)) return native_fail_eof("PE optional header is truncated");
  // The test above covers only `optional_size` bytes, which may be as few as 0, so the fields from
  // here on use the reads that can fail.
  auto magic = file.u16(pe + 24);
  if (!magic) return std::unexpected(magic.error());
  if (*magic != 0x10B && *magic != 0x20B) return native_fail_invalid("unsupported PE optional header magic");
  // 0x20B marks the 64-bit format, in which four size fields before the directory count grow from
  // 4 to 8 bytes. The count thus moves from pe + 116 to pe + 132, and the directories behind it
  // move by the same 16.
  const std::uint64_t shift = *magic == 0x20B ? 16 : 0;
  auto directory_count = file.u32(pe + 116 + shift);
  if (!directory_count) return std::unexpected(directory_count.error());
  // The resource directory is the third in the table (index 2), so at least three must be
  // declared.
  if (*directory_count < 3) return native_fail_invalid("PE resource data directory is missing");
  auto resource_rva = file.u32(pe + 136 + shift);
  if (!resource_rva) return std::unexpected(resource_rva.error());
  auto resource_size = file.u32(pe + 140 + shift);
  if (!resource_size) return std::unexpected(resource_size.error());
  if (*resource_rva == 0 || *resource_size == 0) return native_fail_invalid("PE resource data directory is empty");

  // Section headers start where the declared optional header ends, so their place follows from
  // `optional_size` and not from the format.
  const std::uint64_t table = pe + 24 + optional_size;
  if (!file.fits(table, 40 * std::uint64_t{section_count})) return native_fail_eof("PE section header is truncated");
  NativePeResourceContext context;
  context.sections.reserve(section_count);
  for (std::uint64_t i = 0; i < section_count; ++i) {
    const std::uint64_t at = table + 40 * i;
    // The initialiser is positional and takes the address before the size, while the header stores
    // the size (+8) before the address (+12).
    context.sections.push_back(NativePeSection{file.u32_unchecked(at + 12), file.u32_unchecked(at + 8),
                                               file.u32_unchecked(at + 16), file.u32_unchecked(at + 20)});
  }
  // The whole resource range has to lie in one section and in the file. Directory offsets are
  // later counted from this root and checked against this size.
  auto root = native_pe_rva_to_file_offset(context.sections, *resource_rva, *resource_size);
  if (!root) return std::unexpected(root.error());
  if (!file.fits(*root, *resource_size)) return native_fail_eof("PE resource section is truncated");
  context.root = *root;
  context.resource_size = *resource_size;
  return context;
}

// The Part's arithmetic is 32-bit: a sum past 0xFFFFFFFF fails instead of
// wrapping into a small offset.
Result<std::uint64_t> native_pe_rva_to_file_offset(std::span<const NativePeSection> sections, std::uint32_t rva,
                                                   std::uint32_t size) {
  const auto unmapped = [] { return native_fail_invalid("PE resource RVA does not map to a section"); };
  // `last` is the final byte of the range, not one past it: 0x200 bytes at 0x1000 end at 0x11FF,
  // so a range may run right up to the section's end. For size 0 only the start is tested.
  const std::uint64_t last = size == 0 ? rva : std::uint64_t{rva} + (size - 1);
  if (last > u32_max) return unmapped();
  for (const NativePeSection& section : sections) {
    // Either size may be the larger, so the longer one bounds the section. A range beyond the raw
    // data can therefore map, and callers must still test the resulting offset against the file.
    const std::uint64_t end =
        std::uint64_t{section.virtual_address} + std::max(section.size_of_raw_data, section.virtual_size);
    // A section whose end overflows is passed over instead of failing the lookup, since another
    // one may hold the range.
    if (end > u32_max) continue;
    if (rva < section.virtual_address || rva >= end || last < section.virtual_address || last >= end) continue;
    // With a section at 0x3000 whose raw data starts at 0x1800, RVA 0x3120 becomes 0x1920. The
    // range test above keeps the subtraction from going below zero, and the first section that
    // fits decides.
    const std::uint64_t offset = std::uint64_t{section.pointer_to_raw_data} + (rva - section.virtual_address);
    if (offset > u32_max) continue;
    return offset;
  }
  return unmapped();
}

namespace {

std::unexpected<IoError> directory_truncated() { return native_fail_eof("PE resource directory is truncated"); }

// The file offset of a place in the resource section that `length` bytes
// from it fit in the section.
Result<std::uint64_t> resource_place(const NativePeResourceContext& context, std::uint64_t offset,
                                     std::uint64_t length) {
  // Offsets here are relative to the resource root. The sum is made in 64 bits, so a large stored
  // offset is caught instead of wrapping. Only the section's bounds are tested; callers test the
  // file itself before reading.
  if (offset + length > context.resource_size) return directory_truncated();
  if (context.root + offset > u32_max) return native_fail_eof("PE resource directory offset is invalid");
  return context.root + offset;
}

// Reads a counted string: a 16-bit number of UTF-16 units, then the units with no terminator.
Result<std::string> resource_name_string(const NativeLeBytes& file, const NativePeResourceContext& context,
                                         std::uint32_t offset) {
  auto at = resource_place(context, offset, 2);
  if (!at) return std::unexpected(at.error());
  const auto name_truncated = [] { return native_fail_eof("PE resource name string is truncated"); };
  if (!file.fits(*at, 2)) return name_truncated();
  const std::uint64_t length = 2 * std::uint64_t{file.u16_unchecked(*at)};
  // The first test covered only the 2-byte count. Now that the length is known, the text is tested
  // too: 4 units need 2 + 8 bytes from `offset`.
  if (std::uint64_t{offset} + 2 + length > context.resource_size) return directory_truncated();
  if (!file.fits(*at + 2, length)) return name_truncated();
  auto text = native_utf16_to_utf8(native_utf16le_units(file.slice(*at + 2, length)));
  // The error travels up through the directory reader, so one bad name fails the listing of its
  // whole directory.
  if (!text) return native_fail_invalid("PE resource name string is invalid UTF-16");
  return std::move(*text);
}

// The first id entry of a directory that points at data (the first
// language); its data entry gives the resource's bytes.
Result<std::span<const std::uint8_t>> first_language_data(const NativeLeBytes& file,
                                                          const NativePeResourceContext& context,
                                                          std::uint32_t directory_offset) {
  auto entries = native_pe_resource_directory_entries(file, context, directory_offset);
  if (!entries) return std::unexpected(entries.error());
  const auto data_entry = std::find_if(entries->begin(), entries->end(), [](const NativePeResourceDirectoryEntry& e) {
    return std::holds_alternative<std::uint32_t>(e.name) && !e.is_subdirectory;
  });
  if (data_entry == entries->end()) return native_fail_invalid("PE resource data entry is missing");
  // A data entry is 16 bytes long and must fit in the section as a whole, though only its first 8,
  // the RVA and the size, are read.
  auto at = resource_place(context, data_entry->offset, 16);
  if (!at) return std::unexpected(at.error());
  if (!file.fits(*at, 8)) return native_fail_truncated();
  const std::uint32_t rva = file.u32_unchecked(*at);
  const std::uint32_t size = file.u32_unchecked(*at + 4);
  // Unlike directory offsets, which count from the resource root, a data entry holds an RVA. It
  // has to go through the section table, and adding it to the root would give a wrong place.
  auto offset = native_pe_rva_to_file_offset(context.sections, rva, size);
  if (!offset) return std::unexpected(offset.error());
  if (!file.fits(*offset, size)) return native_fail_eof("PE resource data is truncated");
  // The span points into the bytes behind `file` and is valid only as long as they are.
  return file.slice(*offset, size);
}

}  // namespace

// Reads one directory level: a 16-byte header with the named count at +12 and the id count at +14,
// then 8-byte entries, named ones first. The order is kept, and any malformed entry fails the
// whole call.
Result<std::vector<NativePeResourceDirectoryEntry>> native_pe_resource_directory_entries(
    const NativeLeBytes& file, const NativePeResourceContext& context, std::uint32_t offset) {
  auto at = resource_place(context, offset, 16);
  if (!at) return std::unexpected(at.error());
  if (!file.fits(*at, 16)) return native_fail_truncated();
  const std::uint32_t named = file.u16_unchecked(*at + 12);
  const std::uint32_t total = named + file.u16_unchecked(*at + 14);
  // With 2 named and 3 id entries the directory takes 16 + 8 * 5 = 56 bytes. This bound also
  // limits the reservation below to what the section can hold.
  if (std::uint64_t{offset} + 16 + 8 * std::uint64_t{total} > context.resource_size) return directory_truncated();
  std::vector<NativePeResourceDirectoryEntry> entries;
  entries.reserve(total);
  for (std::uint32_t i = 0; i < total; ++i) {
    const std::uint64_t entry = *at + 16 + 8 * std::uint64_t{i};
    if (!file.fits(entry, 8)) return native_fail_truncated();
    const std::uint32_t name = file.u32_unchecked(entry);
    const std::uint32_t data = file.u32_unchecked(entry + 4);
    // The top bit tells a subdirectory from a data entry and the other 31 bits are the offset:
    // 0x80000030 is a subdirectory at 0x30, while 0x30 is a data entry there. The name starts as
    // id 0 and is replaced in both branches below.
    NativePeResourceDirectoryEntry parsed{std::uint32_t{0}, (data & 0x80000000u) != 0, data & 0x7FFFFFFFu};
    if (i < named) {
      // The top bit of the name must agree with the entry's position: set among the named entries,
      // where the rest is the string's offset, and clear among the ids, where the value is the id
      // itself.
      if ((name & 0x80000000u) == 0) return native_fail_invalid("PE named resource entry is invalid");
      auto text = resource_name_string(file, context, name & 0x7FFFFFFFu);
      if (!text) return std::unexpected(text.error());
      parsed.name = std::move(*text);
    } else {
      if (name & 0x80000000u) return native_fail_invalid("PE numeric resource entry is invalid");
      parsed.name = name;
    }
    entries.push_back(std::move(parsed));
  }
  return entries;
}

Result<std::uint32_t> native_pe_resource_subdirectory_for_name(const NativeLeBytes& file,
                                                               const NativePeResourceContext& context,
                                                               std::uint32_t directory_offset,
                                                               const NativePeResourceName& name) {
  auto entries = native_pe_resource_directory_entries(file, context, directory_offset);
  if (!entries) return std::unexpected(entries.error());
  for (const NativePeResourceDirectoryEntry& entry : *entries) {
    // Names are equal only if they are of the same kind, so id 3 does not match the text "3".
    // Entries that point at data are passed over even when the name agrees.
    if (entry.is_subdirectory && entry.name == name) return entry.offset;
  }
  return native_fail_invalid("PE resource directory entry is missing");
}

// Keeps the directory's order, on which the group index of the callers rests. Entries that point
// straight at data are left out and so do not count towards that index.
Result<std::vector<NativePeResourceName>> native_pe_resource_names(const NativeLeBytes& file,
                                                                   const NativePeResourceContext& context,
                                                                   std::uint32_t directory_offset) {
  auto entries = native_pe_resource_directory_entries(file, context, directory_offset);
  if (!entries) return std::unexpected(entries.error());
  std::vector<NativePeResourceName> names;
  for (NativePeResourceDirectoryEntry& entry : *entries) {
    if (entry.is_subdirectory) names.push_back(std::move(entry.name));
  }
  return names;
}

// [SECTION] PE: icon groups

Result<std::size_t> native_pe_group_icon_entry_for_size(const NativeLeBytes& directory, std::uint32_t size) {
  // The header is tested field by field, so a short directory is reported as truncated and a wrong
  // field as unsupported, whichever is met first.
  const auto unsupported = [] { return native_fail_invalid("unsupported PE group icon header"); };
  if (directory.size() <= 1) return native_fail_truncated();
  if (directory.u16_unchecked(0) != 0) return unsupported();
  if (directory.size() < 4) return native_fail_truncated();
  if (directory.u16_unchecked(2) != 1) return unsupported();
  if (directory.size() < 6) return native_fail_truncated();
  const std::uint16_t count = directory.u16_unchecked(4);
  if (count == 0) return native_fail_invalid("PE group icon directory is empty");
  // An entry here takes 14 bytes, not the 16 of an ICO file: two images need 6 + 28 = 34 bytes.
  if (!directory.fits(6, 14 * std::uint64_t{count})) return native_fail_eof("PE group icon directory is truncated");
  const std::optional<std::size_t> picked = nearest_icon_entry(directory, count, 14, size);
  if (!picked) return native_fail_invalid("PE group icon directory has no usable image");
  return *picked;
}

// Walks the tree twice from the root: first to the group's directory, which lists the sizes, then
// by the id found there to the image itself. `context` must have been built from the same `file`.
Result<std::string> native_pe_icon_png_bytes_for_group_name(const NativeLeBytes& file,
                                                            const NativePeResourceContext& context,
                                                            const NativePeResourceName& group, std::uint32_t size) {
  // Offset 0 is the root directory, whose entries are the resource types.
  auto groups = native_pe_resource_subdirectory_for_name(file, context, 0, native_pe_rt_group_icon);
  if (!groups) return std::unexpected(groups.error());
  auto group_directory = native_pe_resource_subdirectory_for_name(file, context, *groups, group);
  if (!group_directory) return std::unexpected(group_directory.error());
  auto group_data = first_language_data(file, context, *group_directory);
  if (!group_data) return std::unexpected(group_data.error());
  const NativeLeBytes directory(*group_data);
  auto picked = native_pe_group_icon_entry_for_size(directory, size);
  if (!picked) return std::unexpected(picked.error());
  // Entry 2 starts at 6 + 28 = 34. Where an ICO entry ends in a 32-bit file offset, this one ends
  // in a 16-bit id at +12, the name of the image under the icon type.
  const std::uint64_t at = 6 + 14 * std::uint64_t{*picked};
  const std::uint32_t length = directory.u32_unchecked(at + 8);
  const std::uint32_t image_id = directory.u16_unchecked(at + 12);

  auto icons = native_pe_resource_subdirectory_for_name(file, context, 0, native_pe_rt_icon);
  if (!icons) return std::unexpected(icons.error());
  auto icon_directory = native_pe_resource_subdirectory_for_name(file, context, *icons, image_id);
  if (!icon_directory) return std::unexpected(icon_directory.error());
  auto image = first_language_data(file, context, *icon_directory);
  if (!image) return std::unexpected(image.error());
  // The length in the group entry decides how much is decoded: a longer resource is cut to it, a
  // shorter one is refused. It is not 0 here, as the picker passes over such entries.
  if (image->size() < length) return native_fail_eof("PE icon resource data is truncated");
  return native_icon_resource_payload_png_bytes(image->first(length), entry_side(directory.all()[at]),
                                                entry_side(directory.all()[at + 1]));
}

// `index` is a position among the groups in directory order, starting at 0, and not a resource id.
// It is turned into the group's name, which may be a text or an id, and the lookup goes on by
// name.
Result<std::string> native_pe_icon_png_bytes_for_group_index(const NativeLeBytes& file, std::size_t index,
                                                             std::uint32_t size) {
  auto context = native_pe_resource_context(file);
  if (!context) return std::unexpected(context.error());
  auto groups = native_pe_resource_subdirectory_for_name(file, *context, 0, native_pe_rt_group_icon);
  if (!groups) return std::unexpected(groups.error());
  auto names = native_pe_resource_names(file, *context, *groups);
  if (!names) return std::unexpected(names.error());
  if (index >= names->size()) return native_fail_invalid("PE icon group index is out of range");
  return native_pe_icon_png_bytes_for_group_name(file, *context, (*names)[index], size);
}

Result<std::string> native_pe_icon_png_bytes_for_group_index_from_path(const fs::path& path, std::size_t index,
                                                                       std::uint32_t size) {
  auto mapped = native_map_icon_file(path);
  if (!mapped) return std::unexpected(mapped.error());
  return native_pe_icon_png_bytes_for_group_index(NativeLeBytes(mapped->bytes()), index, size);
}

// Takes the number stored as the group's name, such as 101, so no listing of the groups is needed.
// A group named by text is not found this way and has to be reached by its index.
Result<std::string> native_pe_icon_png_bytes_for_group_resource_id_from_path(const fs::path& path, std::uint32_t id,
                                                                             std::uint32_t size) {
  auto mapped = native_map_icon_file(path);
  if (!mapped) return std::unexpected(mapped.error());
  const NativeLeBytes file(mapped->bytes());
  auto context = native_pe_resource_context(file);
  if (!context) return std::unexpected(context.error());
  return native_pe_icon_png_bytes_for_group_name(file, *context, id, size);
}

}  // namespace quillmere::native
