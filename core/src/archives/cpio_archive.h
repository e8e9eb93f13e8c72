#pragma once
// CPIO archives in the "newc" layout (magic 070701): a 110-byte text header
// of hexadecimal fields, the NUL-ended name and the data, each padded to a
// multiple of 4 bytes, ending with the entry "TRAILER!!!". Headers record
// only an inode counter, a fixed mode, the link count and the size; every
// other field is 0. Both directions are our own code, so that the fields
// are exactly these and a cut-off archive is always reported.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_output_file.h"
#include "archives/archive_progress.h"
#include "archives/extraction_folder.h"
#include "io_error.h"

namespace quillmere {

inline constexpr std::string_view kCpioTrailerName = "TRAILER!!!";

struct CpioHeader {
  std::uint32_t inode = 0;
  std::uint32_t mode = 0;
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::uint32_t link_count = 0;
  std::uint32_t mtime = 0;
  std::uint32_t file_size = 0;
  std::uint32_t dev_major = 0;
  std::uint32_t dev_minor = 0;
  std::uint32_t rdev_major = 0;
  std::uint32_t rdev_minor = 0;
  std::string name;  // bytes, without the NUL
};

// The header, name and padding of one entry (the data and its padding follow).
std::string encode_cpio_header(const CpioHeader& header);

// Appends `source` (and everything under a folder); `next_inode` starts at 1
// and runs on across all sources of one archive.
Status write_path_to_cpio(ArchiveOutputFile& out, const std::filesystem::path& source, const std::string& entry_name,
                          std::uint32_t& next_inode, ArchiveProgress* progress = nullptr);

// Where the reader takes its bytes from: the archive file or memory.
class CpioInput {
 public:
  virtual ~CpioInput() = default;
  // Exactly `size` bytes, or the end-of-file error.
  virtual Status read_exact(void* buffer, std::size_t size) = 0;
};

std::unique_ptr<CpioInput> cpio_memory_input(std::string_view bytes);
Result<std::unique_ptr<CpioInput>> cpio_file_input(const std::filesystem::path& path);

// Reads entry after entry; the data of each entry must be consumed (read or
// skipped) before the next header.
class CpioReader {
 public:
  explicit CpioReader(CpioInput& input) : input_(input) {}

  // The next header, or none after the trailer entry.
  Result<std::optional<CpioHeader>> next();
  // Hands the current entry's data to `sink` in pieces.
  Status read_data(const std::function<Status(const char*, std::size_t)>& sink);
  Status skip_data();

 private:
  Status consume_padding(std::uint64_t length);

  CpioInput& input_;
  std::uint64_t pending_data_ = 0;
  bool finished_ = false;
};

Status validate_cpio_archive_entries(const std::filesystem::path& archive);
Result<std::uint64_t> extract_cpio_archive_entries(const std::filesystem::path& archive, ExtractionFolder& destination,
                                                   ArchiveProgress progress = {});

Result<std::uint64_t> create_cpio_archive(const std::vector<std::filesystem::path>& sources,
                                          const std::filesystem::path& destination, ArchiveProgress progress = {});
// The sizes of the regular files are compared with the free space before
// the destination folder is made.
Result<std::uint64_t> extract_cpio_archive(const std::filesystem::path& archive,
                                           const std::filesystem::path& destination, ArchiveProgress progress = {});

}  // namespace quillmere
