#pragma once
// Our own reader of TAR streams (ustar, pax, GNU and the old V7 layout),
// over a file or over the decompressed stream of a gzip file. It gives each
// header as stored: the path as raw bytes (a pax "path" record, a GNU long
// name, or the ustar prefix and name), the header's own type flag and the
// size of its data. Nothing converts or normalises a name, and data is read
// exactly to the size its header gives.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "archives/archive_workers.h"
#include "archives/gzip_file_inflater.h"
#include "io_error.h"

namespace quillmere {

// Where the reader takes its bytes from.
class TarInput {
 public:
  virtual ~TarInput() = default;
  // Up to `size` bytes; fewer only at the end of the stream.
  virtual Result<std::size_t> read(char* buffer, std::size_t size) = 0;
  // Passes over `size` bytes; fails when the stream ends first.
  virtual Status skip(std::uint64_t size);
  // How many bytes are left, where the input knows (a file, bytes in
  // memory; not a decompressed stream).
  virtual std::optional<std::uint64_t> remaining() const { return std::nullopt; }
};

Result<std::unique_ptr<TarInput>> tar_file_input(const std::filesystem::path& path);
Result<std::unique_ptr<TarInput>> tar_gzip_file_input(const std::filesystem::path& path);
// The same, inflated ahead on one of the threads `workers` lends.
Result<std::unique_ptr<TarInput>> tar_gzip_file_input(const std::filesystem::path& path, const ArchiveWorkers& workers);
// The bytes must outlive the input (fuzzing).
std::unique_ptr<TarInput> tar_memory_input(std::span<const std::uint8_t> bytes);

struct TarHeader {
  std::string path;         // raw bytes
  char type = '0';          // the header's own type flag
  std::uint64_t size = 0;   // bytes of data that follow the header
  std::string link_target;  // raw bytes, for links
  bool sparse = false;      // a GNU sparse file (old 'S' headers or pax sparse records)

  // Only type '0' or NUL is a regular file (a V7 name ending with "/" is a
  // folder); contiguous files ('7'), links and devices are not.
  bool is_regular() const { return !sparse && (type == '0' || type == '\0') && !path.ends_with('/'); }
  bool is_folder() const { return type == '5' || ((type == '0' || type == '\0') && path.ends_with('/')); }
};

class TarReader {
 public:
  explicit TarReader(std::unique_ptr<TarInput> input) : input_(std::move(input)) {}

  // The next entry, or none at the end of the archive. Data of the previous
  // entry that was not read is passed over.
  Result<std::optional<TarHeader>> next();
  // The current entry's data, exactly its size, piece by piece.
  Status read_data(const std::function<Status(std::span<const char>)>& sink);

 private:
  Status finish_entry();
  Status check_data_size(std::uint64_t size) const;
  Status read_exact(char* buffer, std::size_t size);
  Result<std::string> read_text_data(std::uint64_t size);

  std::unique_ptr<TarInput> input_;
  std::uint64_t pending_data_ = 0;
  std::uint64_t pending_padding_ = 0;
  bool finished_ = false;
};

}  // namespace quillmere
