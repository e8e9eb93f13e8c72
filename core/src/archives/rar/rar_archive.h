#pragma once
// RAR archives: the stored-archive writer of the RAR 1.3 format family
// ("RE~^"), and a reader for every generation from 1.3 to 5.0. Members of the
// 1.3 family are parsed here; RAR 1.5-4.x ("Rar!\x1a\x07\x00") and RAR5
// ("Rar!\x1a\x07\x01\x00") are read through libarchive.
//
// Sections: errors; writing; reading; extraction.

#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archives/archive_progress.h"
#include "archives/extraction_folder.h"
#include "archives/random_access_source.h"
#include "archives/rar/rar_stored_checksums.h"
#include "io_error.h"

namespace quillmere {

namespace fs = std::filesystem;

// ---- Errors -----------------------------------------------------------------

// An error of the RAR reader or writer, with its own display text.
struct RarError {
  std::string message;
};
template <class T>
using RarResult = std::expected<T, RarError>;

// The RAR library's error as an input/output error of kind Other.
IoError rar_error_to_io(const RarError& error);

// ---- Writing ----------------------------------------------------------------

inline constexpr std::uint8_t rar_folder_attributes = 0x10;
inline constexpr std::uint8_t rar_file_attributes = 0x20;

// One member collected for the writer; `name` uses "/" between components.
struct RarStoredArchiveEntry {
  std::string name;
  std::vector<std::uint8_t> data;  // empty for a folder
  std::uint8_t attributes = rar_file_attributes;
};

// The archive-version setting of the writer: only RAR 1.3 and 1.4 exist.
enum class RarArchiveVersion : std::uint8_t { Rar13, Rar14 };

// The limits of the format, refused by the writer.
inline constexpr std::uint64_t rar13_max_member_size = 0xFFFFFFFFull;
inline constexpr std::size_t rar13_max_name_size = 255;

// Assembles a whole archive in memory: every member stored, no comments, no
// password, file time 0.
RarResult<std::vector<std::uint8_t>> build_rar_stored_archive(std::span<const RarStoredArchiveEntry> entries,
                                                              RarArchiveVersion version);

// Appends the member of `source` and, for a folder (links followed), of
// everything under it, depth first in byte order of the names. A file is read
// whole; one too large for the format is refused before it is read. Pipes,
// devices and sockets become empty members without being opened.
Status collect_path_for_rar(const fs::path& source, const std::string& entry_name,
                            std::vector<RarStoredArchiveEntry>& entries, ArchiveProgress* progress = nullptr);

// Builds the archive of the sources (each at the root under its own name) and
// writes it in one step; returns the number of sources. Nothing is left on
// disk when anything fails.
Result<std::uint64_t> create_rar_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                         ArchiveProgress progress = {});

// ---- Reading ----------------------------------------------------------------

enum class RarGeneration : std::uint8_t { Rar13, Rar15To4, Rar5 };

struct RarMember {
  std::string name;  // bytes as stored, components separated by "/"
  bool is_dir = false;
  std::optional<std::uint64_t> size;  // unpacked size, when known
  bool encrypted = false;             // its data needs a password
  // RAR5: the type of its redirection record (see rar5_stored_member_checksums), 0 for none.
  std::uint64_t redirection = 0;
};

// A RAR5 redirection that is not extracted, in words ("a Windows junction",
// "a file copy link"); none for no redirection and for the symbolic and hard
// links, which become files holding their target.
std::optional<std::string> rar_unextracted_link_kind(std::uint64_t redirection);

// An opened and parsed archive. Members are kept in archive order.
class RarArchive {
 public:
  // Parses every member header; data is not read.
  static RarResult<RarArchive> open(const fs::path& path);
  // The 1.3 family from bytes in memory (the buffer must outlive the archive).
  static RarResult<RarArchive> open_rar13(std::unique_ptr<RandomAccessSource> source);

  RarGeneration generation() const { return generation_; }
  const std::vector<RarMember>& members() const { return members_; }

  // Where the reader puts the data of one member: a file, or nowhere.
  struct DataTarget {
    std::optional<ExtractedFile> file;  // none: the data is discarded
    fs::path path;                      // the file, removed again when its data turns out bad
    // The member's declared size: more data than this is damage.
    std::optional<std::uint64_t> declared_size;
    std::uint64_t written = 0;
    ArchiveProgress* progress = nullptr;  // told of every piece written and of the end
  };
  using MemberDecision = std::function<Result<DataTarget>(const RarMember&)>;
  // Fails for members this reader cannot decode (encrypted, split, packed by
  // a method it does not know, or a link kind it does not extract: "“name”
  // is a Windows junction, which this system does not extract"), so an
  // extraction can refuse before it writes.
  RarResult<void> check_extractable() const;
  // Calls `decide` for each member in order and writes the member's data into
  // what it returns; a link member's data is its target text. Reader errors
  // come back converted by rar_error_to_io.
  Status extract(const MemberDecision& decide) const;

  RarArchive(RarArchive&&) noexcept;
  RarArchive& operator=(RarArchive&&) noexcept;
  ~RarArchive();

 private:
  struct Rar13Member;
  RarArchive() = default;

  RarGeneration generation_ = RarGeneration::Rar13;
  fs::path path_;
  std::vector<RarMember> members_;
  // The 1.3 family: the source and where each member's data lies.
  std::unique_ptr<RandomAccessSource> source_;
  std::vector<Rar13Member> rar13_members_;
  bool rar13_solid_ = false;
  // RAR 1.5-4.x and RAR5: per member, the CRC32 of a stored member's data,
  // which libarchive leaves unchecked; empty when the headers could not be
  // matched with libarchive's entries.
  std::vector<std::optional<std::uint32_t>> stored_checksums_;
  // RAR 1.5-4.x: per member, where the data of a member packed by the RAR 1.5
  // method lies (in `source_`); such members are decoded by our own decoder.
  Rar15PackedMembers rar15_members_;
};

// A file whose first bytes are "RE~^", "Rar!\x1a\x07\x00" or "Rar!\x1a\x07\x01\x00".
std::optional<RarGeneration> rar_generation_of_signature(std::span<const std::uint8_t> head);

// Every member name, converted lossily to text, must be a safe relative path.
Status validate_rar_archive_entries(const RarArchive& archive);

// ---- Extraction -------------------------------------------------------------

// The per-member decision of an extraction into `destination`: creates the
// folder or the file (with its parents) and counts the member.
Result<RarArchive::DataTarget> extract_rar_archive_entries(const RarMember& member, ExtractionFolder& destination,
                                                           std::uint64_t& count, ArchiveProgress& progress);

// Opens, validates every member, compares the declared sizes with the free
// space, creates `destination` and extracts into it; returns the number of
// members.
Result<std::uint64_t> extract_rar_archive(const fs::path& archive, const fs::path& destination,
                                          ArchiveProgress progress = {});

}  // namespace quillmere
