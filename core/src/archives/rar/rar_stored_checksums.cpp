// Reading the data checksums of stored RAR 1.5-4.x and RAR5 members from their
// file headers; every read is bounds-checked against the source.
//
// Sections: RAR 1.5-4.x; RAR5.

#include "archives/rar/rar_stored_checksums.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "archives/rar/rar13_layout.h"

namespace quillmere {

// ---- RAR 1.5-4.x --------------------------------------------------------------

namespace {

// Differs from the RAR5 signature in the seventh byte (0x00 here, 0x01 there), so a RAR5 archive
// fails the comparison and gets no list from the RAR 1.5-4.x walk.
constexpr std::uint8_t rar4_signature[7] = {'R', 'a', 'r', '!', 0x1a, 0x07, 0x00};
constexpr std::size_t rar4_base_header_size = 7;   // CRC16, type, flags, size
// 4 + 4 + 1 + 4 + 4 + 1 + 1 + 2 + 4 = 25. The literal indexes into `fields` further down follow
// from this order: host at 8, CRC32 at 9, version at 17, method at 18, attributes at 21.
constexpr std::size_t rar4_file_fields_size = 25;  // after the base, up to the name

constexpr std::uint8_t rar4_type_main = 0x73;
constexpr std::uint8_t rar4_type_file = 0x74;
constexpr std::uint16_t rar4_main_flag_solid = 0x08;
constexpr std::uint8_t rar4_last_version15 = 15;
constexpr std::uint8_t rar4_method_best = 0x35;
constexpr std::uint8_t rar4_type_end = 0x7b;
constexpr std::uint16_t rar4_flag_long_block = 0x8000;
constexpr std::uint16_t rar4_file_flag_split = 0x01 | 0x02;
constexpr std::uint16_t rar4_file_flag_encrypted = 0x04;
constexpr std::uint16_t rar4_file_flag_large = 0x100;
// A directory has all three bits set. Other values of these bits give a file's dictionary size, so
// the tests compare with the whole mask instead of looking for any set bit.
constexpr std::uint16_t rar4_file_directory_mask = 0xe0;
constexpr std::uint8_t rar4_method_stored = 0x30;
constexpr std::uint8_t rar4_host_unix = 3;

}  // namespace

// Walks the chain of blocks from the signature to an end block or the end of the source, adding
// one item per file header to both lists. Any block that does not fit gives none for the whole
// archive, and `packed` is then left untouched.
std::optional<RarStoredChecksums> rar4_stored_member_checksums(const RandomAccessSource& in,
                                                               Rar15PackedMembers* packed) {
  std::array<std::uint8_t, sizeof rar4_signature> head{};
  if (!in.read_at(0, head) || std::memcmp(head.data(), rar4_signature, sizeof rar4_signature) != 0) {
    return std::nullopt;
  }

  RarStoredChecksums checksums;
  Rar15PackedMembers version15;
  bool solid = false;
  std::uint64_t position = sizeof rar4_signature;
  while (position < in.size()) {
    // Room for 7 + 25 + 8 = 40 bytes: everything read from a header, without its name. Near the
    // end of the source fewer bytes are filled and the rest stay zero, so each later use first
    // compares `available` with what it needs.
    std::array<std::uint8_t, rar4_base_header_size + rar4_file_fields_size + 8> header{};
    const std::size_t available =
        static_cast<std::size_t>(std::min<std::uint64_t>(header.size(), in.size() - position));
    if (available < rar4_base_header_size || !in.read_at(position, std::span(header.data(), available))) {
      return std::nullopt;
    }
    const std::uint8_t type = header[2];
    const std::uint16_t flags = rar13::read_u16(&header[3]);
    const std::uint16_t size = rar13::read_u16(&header[5]);
    // The size counts the 7 base bytes too. Refusing less also guarantees that every pass moves
    // `position` forward, so the loop ends.
    if (size < rar4_base_header_size) return std::nullopt;
    if (type == rar4_type_end) break;
    if (type == rar4_type_main) solid = solid || (flags & rar4_main_flag_solid) != 0;

    std::uint64_t data_size = 0;
    if (type == rar4_type_file) {
      // Two different limits: `size` is what the header claims, `available` is what the source
      // really held.
      if (size < rar4_base_header_size + rar4_file_fields_size ||
          available < rar4_base_header_size + rar4_file_fields_size) {
        return std::nullopt;
      }
      const std::uint8_t* fields = header.data() + rar4_base_header_size;
      data_size = rar13::read_u32(&fields[0]);
      // The high halves follow the fixed fields, packed at 25 and unpacked at 29. A low half of
      // 0x10 with a high half of 1 gives 0x100000010.
      if ((flags & rar4_file_flag_large) != 0) {
        if (available < header.size()) return std::nullopt;
        data_size |= static_cast<std::uint64_t>(rar13::read_u32(&fields[rar4_file_fields_size])) << 32;
      }
      // A link made on Unix stores its target as the data.
      const bool unix_link = fields[8] == rar4_host_unix && (rar13::read_u32(&fields[21]) & 0170000) == 0120000;
      const bool plain_stored = fields[18] == rar4_method_stored && !unix_link &&
                                (flags & rar4_file_directory_mask) != rar4_file_directory_mask &&
                                (flags & (rar4_file_flag_split | rar4_file_flag_encrypted)) == 0;
      // An unsuitable member still gets an empty item, because callers match items to archive
      // entries by their index.
      checksums.push_back(plain_stored ? std::optional(rar13::read_u32(&fields[9])) : std::nullopt);
      // Methods 0x31 to 0x35 only. Stored (0x30) is excluded, so a member has a checksum in one
      // list or a packed entry in the other, never both.
      const bool plain_version15 = fields[17] <= rar4_last_version15 && fields[18] > rar4_method_stored &&
                                   fields[18] <= rar4_method_best && !unix_link &&
                                   (flags & rar4_file_directory_mask) != rar4_file_directory_mask &&
                                   (flags & (rar4_file_flag_split | rar4_file_flag_encrypted)) == 0;
      std::optional<Rar15PackedMember> member;
      if (plain_version15) {
        member.emplace();
        // `size` covers the name and any optional fields, so the data begins right after it. The
        // range is checked against the source at the end of this pass, before the list can reach
        // the caller.
        member->data_offset = position + size;
        member->packed_size = data_size;
        member->unpacked_size = rar13::read_u32(&fields[4]);
        if ((flags & rar4_file_flag_large) != 0) {
          member->unpacked_size |= static_cast<std::uint64_t>(rar13::read_u32(&fields[rar4_file_fields_size + 4]))
                                   << 32;
        }
        member->crc = rar13::read_u32(&fields[9]);
      }
      version15.push_back(member);
    } else if ((flags & rar4_flag_long_block) != 0) {
      // In other blocks with this flag the data size sits directly after the base header. Without
      // the flag `data_size` stays 0 and only the header is stepped over.
      if (available < rar4_base_header_size + 4) return std::nullopt;
      data_size = rar13::read_u32(&header[rar4_base_header_size]);
    }
    // With a header at 7, a size of 45 and 100 bytes of data, the data starts at 52 and the next
    // block at 152.
    if (!in.contains(position, size) || !in.contains(position + size, data_size)) return std::nullopt;
    position += size + data_size;
  }
  // Handed over only once the whole walk has succeeded, since an archive header sets `solid`
  // during it.
  if (packed != nullptr && !solid) *packed = std::move(version15);
  return checksums;
}

// ---- RAR5 ---------------------------------------------------------------------

namespace {

constexpr std::uint8_t rar5_signature[8] = {'R', 'a', 'r', '!', 0x1a, 0x07, 0x01, 0x00};
// Headers are small; a larger one is damage (or not worth checking).
constexpr std::uint64_t rar5_max_header_size = 2u << 20;

constexpr std::uint64_t rar5_type_file = 2;
constexpr std::uint64_t rar5_type_service = 3;
constexpr std::uint64_t rar5_type_encryption = 4;
constexpr std::uint64_t rar5_type_end = 5;
constexpr std::uint64_t rar5_flag_extra = 0x01;
constexpr std::uint64_t rar5_flag_data = 0x02;
constexpr std::uint64_t rar5_flag_split = 0x08 | 0x10;
constexpr std::uint64_t rar5_file_directory = 0x01;
constexpr std::uint64_t rar5_file_time = 0x02;
constexpr std::uint64_t rar5_file_crc = 0x04;
constexpr std::uint64_t rar5_extra_encryption = 0x01;
constexpr std::uint64_t rar5_extra_redirection = 0x05;  // a link: no data of its own

// Reads base-128 numbers and fixed fields from bytes in memory.
class Fields {
 public:
  explicit Fields(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Each byte gives seven bits, lowest first, and a set high bit means another byte follows: 0x96
  // 0x01 is 22 + (1 << 7) = 150. None when the bytes run out or ten bytes pass without an end; the
  // position has moved by then, so callers give up instead of retrying.
  std::optional<std::uint64_t> vint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64 && at_ < bytes_.size(); shift += 7) {
      const std::uint8_t byte = bytes_[at_++];
      // Widened before the shift, which goes up to 63 and would not fit an int.
      value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
  }
  std::optional<std::uint32_t> u32() {
    if (bytes_.size() - at_ < 4) return std::nullopt;
    const std::uint32_t value = rar13::read_u32(bytes_.data() + at_);
    at_ += 4;
    return value;
  }
  bool skip(std::uint64_t count) {
    // Compares with what is left instead of adding `count` to the position, as a huge count from
    // the archive could wrap the sum.
    if (bytes_.size() - at_ < count) return false;
    at_ += static_cast<std::size_t>(count);
    return true;
  }
  std::size_t position() const { return at_; }

 private:
  std::span<const std::uint8_t> bytes_;
  // Never exceeds the size of `bytes_`, which keeps the subtractions above from wrapping.
  std::size_t at_ = 0;
};

// What the extra area of a file header holds: an encryption or a
// redirection (link) record, when the data is not checked here, and the
// redirection's type. None when a record runs past the area.
struct ExtraRecords {
  bool unchecked = false;
  std::uint64_t redirection = 0;
};

// Each record is a size, a type and its data. Types not handled here are stepped over by their
// size, and with several redirection records the last one counts.
std::optional<ExtraRecords> read_extra_records(std::span<const std::uint8_t> extra) {
  Fields records(extra);
  ExtraRecords found;
  while (records.position() < extra.size()) {
    const auto size = records.vint();
    if (!size) return std::nullopt;
    // Taken after the size was read, because a record's size does not count itself.
    const std::size_t start = records.position();
    const auto type = records.vint();
    if (!type) return std::nullopt;
    if (*type == rar5_extra_encryption || *type == rar5_extra_redirection) found.unchecked = true;
    if (*type == rar5_extra_redirection) {
      const auto redirection = records.vint();
      if (!redirection) return std::nullopt;
      found.redirection = *redirection;
    }
    // The first test keeps the unsigned subtraction from wrapping when the fields read exceed the
    // record. With size 3, type 5 and a one-byte redirection, 2 bytes are used and 1 is skipped;
    // with size 1 the same record is refused.
    if (*size < records.position() - start || !records.skip(*size - (records.position() - start))) {
      return std::nullopt;
    }
  }
  return found;
}

std::unexpected<IoError> damaged_header() { return fail(ErrorKind::InvalidData, "RAR archive header is damaged"); }

}  // namespace

// Has three outcomes: a list, none (no signature, encrypted headers, or a source that ends too
// early), or an error for a header that contradicts itself. `names` and `redirections` are
// appended to during the walk, so after none or an error they may hold the entries read so far.
Result<std::optional<RarStoredChecksums>> rar5_stored_member_checksums(const RandomAccessSource& in,
                                                                       std::vector<std::string>* names,
                                                                       std::vector<std::uint64_t>* redirections) {
  using Walk = std::optional<RarStoredChecksums>;
  std::array<std::uint8_t, sizeof rar5_signature> head{};
  if (!in.read_at(0, head) || std::memcmp(head.data(), rar5_signature, sizeof rar5_signature) != 0) {
    return Walk();
  }

  RarStoredChecksums checksums;
  std::uint64_t position = sizeof rar5_signature;
  std::vector<std::uint8_t> body;
  while (position < in.size()) {
    // CRC32 (4) and the header size, a vint of at most 3 bytes.
    std::array<std::uint8_t, 7> start{};
    const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(start.size(), in.size() - position));
    if (!in.read_at(position, std::span(start.data(), available))) return Walk();
    Fields prefix(std::span(start.data(), available));
    if (!prefix.u32()) return Walk();
    const auto header_size = prefix.vint();
    if (!header_size) return Walk();
    if (*header_size == 0 || *header_size > rar5_max_header_size) return damaged_header();
    // The header size counts from the byte after itself. A header at 8 with a one-byte size has
    // its body at 8 + 4 + 1 = 13.
    const std::uint64_t body_offset = position + prefix.position();
    // Checked before the buffer is resized and read. A header cut off by the end of the source
    // gives none, not the damage error.
    if (!in.contains(body_offset, *header_size)) return Walk();
    body.resize(static_cast<std::size_t>(*header_size));
    if (!in.read_at(body_offset, body)) return Walk();

    // From here on every field must lie inside the header's own size: one
    // that runs past it is damage, not a header to guess around.
    Fields fields(body);
    const auto type = fields.vint();
    const auto flags = fields.vint();
    if (!type || !flags) return damaged_header();
    std::uint64_t extra_size = 0;
    std::uint64_t data_size = 0;
    if ((*flags & rar5_flag_extra) != 0) {
      const auto value = fields.vint();
      if (!value) return damaged_header();
      extra_size = *value;
    }
    if ((*flags & rar5_flag_data) != 0) {
      const auto value = fields.vint();
      if (!value) return damaged_header();
      data_size = *value;
    }
    // Also ensures that `fields_end` is not before the current position, which the `subspan` below
    // relies on.
    if (extra_size > body.size() - fields.position()) return damaged_header();
    // The header's own fields end where its extra area begins.
    const std::size_t fields_end = body.size() - static_cast<std::size_t>(extra_size);
    if (*type == rar5_type_end) break;
    // After an archive encryption header the headers are encrypted.
    if (*type == rar5_type_encryption) return Walk();

    // Service headers share the file layout and are checked for damage in the same way, but add
    // nothing to the lists, which count file headers only.
    if (*type == rar5_type_file || *type == rar5_type_service) {
      // Cut off at the extra area, so a name that is too long fails instead of running into the
      // records. With a body of 40, an extra area of 10 and 4 bytes already read, 26 bytes remain.
      const std::span<const std::uint8_t> own_fields =
          std::span<const std::uint8_t>(body).first(fields_end).subspan(fields.position());
      Fields file(own_fields);
      const auto file_flags = file.vint();
      const auto unpacked_size = file.vint();
      const auto attributes = file.vint();
      if (!file_flags || !unpacked_size || !attributes) return damaged_header();
      if ((*file_flags & rar5_file_time) != 0 && !file.u32()) return damaged_header();
      std::optional<std::uint32_t> crc;
      if ((*file_flags & rar5_file_crc) != 0) {
        crc = file.u32();
        if (!crc) return damaged_header();
      }
      const auto compression = file.vint();
      const auto host = file.vint();
      const auto name_size = file.vint();
      // Must be taken before `skip` passes the name. `file` counts from where `fields` stopped, so
      // the sum of both is the offset within `body`.
      const std::size_t name_at = fields.position() + file.position();
      if (!compression || !host || !name_size || !file.skip(*name_size)) return damaged_header();
      const auto extra = read_extra_records(std::span(body).subspan(fields_end));
      if (!extra) return damaged_header();
      const bool unchecked = extra->unchecked;
      if (*type == rar5_type_file) {
        if (names != nullptr) {
          // Copies the bytes, since `body` is reused for the next header.
          names->emplace_back(reinterpret_cast<const char*>(body.data() + name_at),
                              static_cast<std::size_t>(*name_size));
        }
        if (redirections != nullptr) redirections->push_back(extra->redirection);
        // The method is in bits 7 to 9, with 0 for stored; a compression value of 0x180 gives 3, a
        // packed member.
        const bool stored = ((*compression >> 7) & 0x07) == 0;
        const bool plain_stored =
            crc && stored && (*file_flags & rar5_file_directory) == 0 && (*flags & rar5_flag_split) == 0 && !unchecked;
        checksums.push_back(plain_stored ? crc : std::nullopt);
      }
    }
    const std::uint64_t data_offset = body_offset + *header_size;
    if (!in.contains(data_offset, data_size)) return Walk();
    position = data_offset + data_size;
  }
  // An archive without files gives an empty list, which is distinct from none.
  return Walk(std::move(checksums));
}

}  // namespace quillmere
