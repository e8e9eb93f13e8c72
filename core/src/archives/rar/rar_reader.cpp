// Reading RAR archives: the 1.3 family parsed here, later generations through
// libarchive. Both give the same member list and the same extraction loop.
//
// Sections: signatures; the 1.3 family; libarchive; extraction.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "archives/libarchive_support.h"
#include "archives/rar/rar13_layout.h"
#include "archives/rar/rar13_unpack.h"
#include "archives/rar/rar_archive.h"
#include "archives/rar/rar_stored_checksums.h"
#include "text/utf8.h"

namespace quillmere {

struct RarArchive::Rar13Member {
  std::uint64_t data_offset = 0;
  std::uint32_t packed_size = 0;
  std::uint32_t unpacked_size = 0;
  std::uint16_t checksum = 0;
  std::uint8_t flags = 0;
  std::uint8_t method = 0;
};

RarArchive::RarArchive(RarArchive&&) noexcept = default;
RarArchive& RarArchive::operator=(RarArchive&&) noexcept = default;
RarArchive::~RarArchive() = default;

IoError rar_error_to_io(const RarError& error) { return IoError::make(ErrorKind::Other, error.message); }

namespace {

// A hostile file made only of minimal headers must not take unbounded memory.
constexpr std::size_t max_members = 1u << 20;
constexpr std::size_t copy_buffer_size = 64 * 1024;

std::unexpected<RarError> rar_fail(std::string message) { return std::unexpected(RarError{std::move(message)}); }
std::unexpected<RarError> rar_fail(const IoError& error) { return std::unexpected(RarError{error.display_text()}); }

constexpr std::array<std::uint8_t, 7> rar4_signature = {'R', 'a', 'r', '!', 0x1a, 0x07, 0x00};
constexpr std::array<std::uint8_t, 8> rar5_signature = {'R', 'a', 'r', '!', 0x1a, 0x07, 0x01, 0x00};

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> head, const std::array<std::uint8_t, N>& signature) {
  return head.size() >= N && std::equal(signature.begin(), signature.end(), head.begin());
}

}  // namespace

// ---- Signatures -------------------------------------------------------------

std::optional<RarGeneration> rar_generation_of_signature(std::span<const std::uint8_t> head) {
  if (head.size() >= 4 && std::equal(std::begin(rar13::signature), std::end(rar13::signature), head.begin())) {
    return RarGeneration::Rar13;
  }
  if (starts_with(head, rar5_signature)) return RarGeneration::Rar5;
  if (starts_with(head, rar4_signature)) return RarGeneration::Rar15To4;
  return std::nullopt;
}

// ---- The 1.3 family ---------------------------------------------------------

RarResult<RarArchive> RarArchive::open_rar13(std::unique_ptr<RandomAccessSource> source) {
  RarArchive archive;
  archive.generation_ = RarGeneration::Rar13;
  const RandomAccessSource& in = *source;

  std::array<std::uint8_t, rar13::main_header_size> main{};
  if (!in.read_at(0, main)) return rar_fail("RAR archive is truncated");
  if (!std::equal(std::begin(rar13::signature), std::end(rar13::signature), main.begin())) {
    return rar_fail("not a RAR archive");
  }
  const std::uint16_t main_size = rar13::read_u16(&main[4]);
  if (main_size < rar13::main_header_size) return rar_fail("RAR archive header is damaged");
  if ((main[6] & rar13::main_flag_volume) != 0) return rar_fail("RAR multi-volume archives are not supported");
  if (!in.contains(0, main_size)) return rar_fail("RAR archive is truncated");
  archive.rar13_solid_ = (main[6] & rar13::main_flag_solid) != 0;

  std::uint64_t position = main_size;
  while (position < in.size()) {
    std::array<std::uint8_t, rar13::file_header_size> header{};
    if (!in.read_at(position, header)) return rar_fail("RAR archive is truncated");
    Rar13Member member;
    member.packed_size = rar13::read_u32(&header[0]);
    member.unpacked_size = rar13::read_u32(&header[4]);
    member.checksum = rar13::read_u16(&header[8]);
    const std::uint16_t header_size = rar13::read_u16(&header[10]);
    const std::uint8_t attributes = header[16];
    member.flags = header[17];
    const std::uint8_t name_size = header[19];
    member.method = header[20];

    if (header_size < rar13::file_header_size + name_size) return rar_fail("RAR member header is damaged");
    if (!in.contains(position, header_size)) return rar_fail("RAR archive is truncated");
    std::string name(name_size, '\0');
    if (!in.read_at(position + rar13::file_header_size,
                    std::span(reinterpret_cast<std::uint8_t*>(name.data()), name.size()))) {
      return rar_fail("RAR archive is truncated");
    }
    member.data_offset = position + header_size;
    if (!in.contains(member.data_offset, member.packed_size)) return rar_fail("RAR archive is truncated");
    if (archive.members_.size() >= max_members) return rar_fail("RAR archive has too many members");

    std::replace(name.begin(), name.end(), '\\', '/');
    RarMember listed;
    listed.name = std::move(name);
    listed.is_dir = (attributes & rar_folder_attributes) != 0;
    listed.encrypted = (member.flags & rar13::file_flag_encrypted) != 0;
    if (!listed.is_dir) listed.size = member.unpacked_size;
    archive.members_.push_back(std::move(listed));
    archive.rar13_members_.push_back(member);
    position = member.data_offset + member.packed_size;
  }
  archive.source_ = std::move(source);
  return archive;
}

// ---- libarchive -------------------------------------------------------------

namespace {

RarError libarchive_error(struct archive* reader, const char* fallback) {
  const char* text = archive_error_string(reader);
  return RarError{text != nullptr ? text : fallback};
}

RarResult<ArchiveReader> open_libarchive_rar(const fs::path& path) {
  ArchiveReader reader(archive_read_new());
  if (!reader) return rar_fail("RAR reader could not be created");
  archive_read_support_format_rar(reader.get());
  archive_read_support_format_rar5(reader.get());
  if (archive_read_open_filename(reader.get(), path.c_str(), copy_buffer_size) != ARCHIVE_OK) {
    return std::unexpected(libarchive_error(reader.get(), "RAR archive could not be opened"));
  }
  return reader;
}

RarMember member_of_entry(struct archive_entry* entry) {
  RarMember member;
  const char* name = archive_entry_pathname_utf8(entry);
  if (name == nullptr) name = archive_entry_pathname(entry);
  member.name = name != nullptr ? name : "";
  member.is_dir = archive_entry_filetype(entry) == AE_IFDIR;
  if (!member.is_dir && archive_entry_size_is_set(entry) != 0 && archive_entry_size(entry) >= 0) {
    member.size = static_cast<std::uint64_t>(archive_entry_size(entry));
  }
  // A link becomes a file holding its target: that text is its size, whatever
  // (or however unknown) the header's size.
  const char* link =
      archive_entry_filetype(entry) == AE_IFLNK ? archive_entry_symlink(entry) : archive_entry_hardlink(entry);
  if (!member.is_dir && link != nullptr) member.size = std::strlen(link);
  member.encrypted = archive_entry_is_encrypted(entry) != 0;
  return member;
}

// ARCHIVE_WARN (an unconvertible name, for example) still gives a usable header.
bool header_ok(int status) { return status == ARCHIVE_OK || status == ARCHIVE_WARN; }

}  // namespace

RarResult<RarArchive> RarArchive::open(const fs::path& path) {
  auto source = open_file_source(path);
  if (!source) return rar_fail(source.error());
  std::array<std::uint8_t, 8> head{};
  const std::size_t head_size = static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), (*source)->size()));
  if (!(*source)->read_at(0, std::span(head.data(), head_size))) return rar_fail("RAR archive is truncated");
  auto generation = rar_generation_of_signature(std::span(head.data(), head_size));
  if (generation == RarGeneration::Rar13) return open_rar13(std::move(*source));

  // Everything else goes to libarchive, which also finds archives behind a
  // self-extracting stub.
  Rar15PackedMembers rar15_members;
  std::vector<std::string> rar5_names;
  std::vector<std::uint64_t> rar5_redirections;
  std::optional<RarStoredChecksums> stored_checksums;
  if (generation == RarGeneration::Rar15To4) {
    stored_checksums = rar4_stored_member_checksums(**source, &rar15_members);
  } else if (generation == RarGeneration::Rar5) {
    auto walked = rar5_stored_member_checksums(**source, &rar5_names, &rar5_redirections);
    // libarchive passes over such a header and reports an empty archive.
    if (!walked) return rar_fail("RAR archive is damaged");
    stored_checksums = std::move(*walked);
  }
  ScopedUtf8Locale locale;
  auto reader = open_libarchive_rar(path);
  if (!reader) return std::unexpected(reader.error());
  RarArchive archive;
  archive.path_ = path;
  archive.generation_ = generation.value_or(RarGeneration::Rar15To4);
  while (true) {
    struct archive_entry* entry = nullptr;
    int status = archive_read_next_header(reader->get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (!header_ok(status)) return std::unexpected(libarchive_error(reader->get(), "RAR archive is damaged"));
    if (archive.members_.size() >= max_members) return rar_fail("RAR archive has too many members");
    archive.members_.push_back(member_of_entry(entry));
    if (archive_format(reader->get()) == ARCHIVE_FORMAT_RAR_V5) archive.generation_ = RarGeneration::Rar5;
  }
  if (stored_checksums && stored_checksums->size() == archive.members_.size()) {
    // RAR5 names as stored: libarchive's are normalised, which would make
    // two names that only look alike one.
    if (rar5_names.size() == archive.members_.size()) {
      for (std::size_t i = 0; i < rar5_names.size(); ++i) archive.members_[i].name = std::move(rar5_names[i]);
    }
    if (rar5_redirections.size() == archive.members_.size()) {
      for (std::size_t i = 0; i < rar5_redirections.size(); ++i) archive.members_[i].redirection = rar5_redirections[i];
    }
    archive.stored_checksums_ = std::move(*stored_checksums);
    if (rar15_members.size() == archive.members_.size()) {
      archive.rar15_members_ = std::move(rar15_members);
      archive.source_ = std::move(*source);
    }
  }
  return archive;
}

// ---- Extraction -------------------------------------------------------------

namespace {

Status write_all(RarArchive::DataTarget& target, const void* data, std::size_t size) {
  if (!target.file || size == 0) return {};
  // Data beyond the declared size is damage; none of it is written.
  if (target.declared_size && size > *target.declared_size - target.written) {
    return std::unexpected(rar_error_to_io(RarError{"RAR member data is longer than its declared size"}));
  }
  target.written += size;
  if (auto written = target.file->write_all(data, size); !written) return written;
  return target.progress != nullptr ? target.progress->advance(size) : Status{};
}

Status close_target(RarArchive::DataTarget& target) {
  if (!target.file) return {};
  Status closed = target.file->close();
  target.file.reset();
  if (closed && target.progress != nullptr) target.progress->end_item();
  return closed;
}

// Damaged data must not stay behind looking like a good file.
void discard_target(RarArchive::DataTarget& target) {
  target.file.reset();
  if (!target.path.empty()) {
    std::error_code ignored;
    fs::remove(target.path, ignored);
  }
}

Status copy_stored(const RandomAccessSource& source, std::uint64_t offset, std::uint64_t size,
                   const rar13::UnpackedSink& sink) {
  std::vector<std::uint8_t> buffer(copy_buffer_size);
  for (std::uint64_t done = 0; done < size;) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
    std::span<std::uint8_t> piece(buffer.data(), chunk);
    if (!source.read_at(offset + done, piece)) return fail(ErrorKind::InvalidData, "RAR archive is truncated");
    if (auto written = sink(piece); !written) return written;
    done += chunk;
  }
  return {};
}

// Damaged data is the reader's error (kind Other, its own text); the sink's
// errors are the file system's and pass unchanged.
IoError member_data_error(const IoError& error) {
  if (error.kind() == ErrorKind::InvalidData) return rar_error_to_io(RarError{error.display_text()});
  return error;
}

// Decodes one member packed by the RAR 1.5 method into the target and checks
// its CRC32; damaged data is removed again and ends the extraction.
Status extract_rar15_member(const RandomAccessSource& source, const Rar15PackedMember& member,
                            RarArchive::DataTarget& target) {
  rar13::Unpacker unpacker;
  uLong crc = crc32(0, nullptr, 0);
  const rar13::UnpackedSink sink = [&](std::span<const std::uint8_t> bytes) -> Status {
    crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
    return write_all(target, bytes.data(), bytes.size());
  };
  Status data = unpacker.unpack(source, member.data_offset, member.packed_size, member.unpacked_size, false, sink);
  if (!data) {
    discard_target(target);
    return std::unexpected(member_data_error(data.error()));
  }
  if (crc != member.crc) {
    discard_target(target);
    return std::unexpected(rar_error_to_io(RarError{"RAR member checksum mismatch"}));
  }
  return close_target(target);
}

}  // namespace

std::optional<std::string> rar_unextracted_link_kind(std::uint64_t redirection) {
  switch (redirection) {
    case 0:
    case 1:
    case 2:
    case 4: return std::nullopt;
    case 3: return "a Windows junction";
    case 5: return "a file copy link";
    default: return "a link of an unknown kind (" + std::to_string(redirection) + ")";
  }
}

RarResult<void> RarArchive::check_extractable() const {
  for (const RarMember& member : members_) {
    if (member.encrypted) return rar_fail("RAR member is encrypted");
    // Its data is a place to point to, which libarchive leaves without a size.
    if (auto kind = rar_unextracted_link_kind(member.redirection)) {
      return rar_fail("“" + lossy_utf8(member.name) + "” is " + *kind + ", which this system does not extract");
    }
  }
  if (generation_ != RarGeneration::Rar13) return {};
  for (const Rar13Member& member : rar13_members_) {
    if ((member.flags & rar13::file_flag_encrypted) != 0) return rar_fail("RAR member is encrypted");
    if ((member.flags & (rar13::file_flag_split_before | rar13::file_flag_split_after)) != 0) {
      return rar_fail("RAR multi-volume archives are not supported");
    }
    if (member.method > rar13::method_best) return rar_fail("RAR member uses an unsupported compression method");
    if (member.method == rar13::method_stored && member.packed_size != member.unpacked_size) {
      return rar_fail("RAR member header is damaged");
    }
  }
  return {};
}

Status RarArchive::extract(const MemberDecision& decide) const {
  if (auto checked = check_extractable(); !checked) return std::unexpected(rar_error_to_io(checked.error()));

  if (generation_ == RarGeneration::Rar13) {
    // One decoder for the whole archive: a solid archive's members share its state.
    auto unpacker = std::make_unique<rar13::Unpacker>();
    bool decoded_before = false;
    for (std::size_t index = 0; index < members_.size(); ++index) {
      auto target = decide(members_[index]);
      if (!target) return std::unexpected(target.error());
      if (members_[index].is_dir) continue;
      const Rar13Member& member = rar13_members_[index];
      std::uint16_t checksum = 0;
      const rar13::UnpackedSink sink = [&](std::span<const std::uint8_t> bytes) -> Status {
        checksum = rar13::checksum_update(checksum, bytes);
        return write_all(*target, bytes.data(), bytes.size());
      };
      Status data = member.method == rar13::method_stored
                        ? copy_stored(*source_, member.data_offset, member.packed_size, sink)
                        : unpacker->unpack(*source_, member.data_offset, member.packed_size, member.unpacked_size,
                                           rar13_solid_ && decoded_before, sink);
      if (member.method != rar13::method_stored) decoded_before = true;
      if (!data) {
        discard_target(*target);
        return std::unexpected(member_data_error(data.error()));
      }
      if (checksum != member.checksum) {
        discard_target(*target);
        return std::unexpected(rar_error_to_io(RarError{"RAR member checksum mismatch"}));
      }
      if (auto closed = close_target(*target); !closed) return closed;
    }
    return {};
  }

  ScopedUtf8Locale locale;
  auto reader = open_libarchive_rar(path_);
  if (!reader) return std::unexpected(rar_error_to_io(reader.error()));
  std::vector<std::uint8_t> buffer(copy_buffer_size);
  for (std::size_t index = 0;; ++index) {
    struct archive_entry* entry = nullptr;
    int status = archive_read_next_header(reader->get(), &entry);
    if (status == ARCHIVE_EOF) return {};
    if (!header_ok(status)) {
      return std::unexpected(rar_error_to_io(libarchive_error(reader->get(), "RAR archive is damaged")));
    }
    RarMember member = member_of_entry(entry);
    if (index < members_.size()) member.name = members_[index].name;
    auto target = decide(member);
    if (!target) return std::unexpected(target.error());
    // Reading data of a folder member is refused by the RAR5 reader.
    if (member.is_dir) continue;
    // libarchive keeps a link's stored data as the link's target; that text
    // is the file's content (no link is ever made).
    const char* link =
        archive_entry_filetype(entry) == AE_IFLNK ? archive_entry_symlink(entry) : archive_entry_hardlink(entry);
    if (link != nullptr) {
      target->declared_size.reset();
      if (auto written = write_all(*target, link, std::strlen(link)); !written) {
        discard_target(*target);
        return written;
      }
      if (auto closed = close_target(*target); !closed) return closed;
      continue;
    }
    // A link's stored data is its target, which libarchive keeps as the link.
    const bool plain_file = archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
    // The RAR 1.5 method is the one of the 1.3 family, so our decoder reads it;
    // libarchive then skips the data.
    if (plain_file && index < rar15_members_.size() && rar15_members_[index]) {
      if (auto decoded = extract_rar15_member(*source_, *rar15_members_[index], *target); !decoded) return decoded;
      continue;
    }
    const bool check_crc = plain_file && index < stored_checksums_.size() && stored_checksums_[index].has_value();
    const std::uint32_t expected_crc = check_crc ? stored_checksums_[index].value() : 0;
    uLong crc = crc32(0, nullptr, 0);
    while (true) {
      la_ssize_t got = archive_read_data(reader->get(), buffer.data(), buffer.size());
      if (got == 0) break;
      if (got < 0) {
        discard_target(*target);
        return std::unexpected(rar_error_to_io(libarchive_error(reader->get(), "RAR member data is damaged")));
      }
      crc = crc32(crc, buffer.data(), static_cast<uInt>(got));
      if (auto written = write_all(*target, buffer.data(), static_cast<std::size_t>(got)); !written) {
        discard_target(*target);
        return written;
      }
    }
    if (check_crc && crc != expected_crc) {
      discard_target(*target);
      return std::unexpected(rar_error_to_io(RarError{"RAR member checksum mismatch"}));
    }
    if (auto closed = close_target(*target); !closed) return closed;
  }
}

}  // namespace quillmere
