#pragma once
// The 7z container as we write it:
//   signature header (32 bytes, filled in last)
//   one LZMA2 stream per non-empty file, in entry order; with threads lent,
//   files are compressed on them, a large one in pieces of three
//   dictionaries that each begin with a dictionary reset and join into its
//   one stream
//   a plain (unencoded) header: pack sizes, one single-coder folder per
//   stream with its unpacked size and CRC, then the entries with their
//   names (UTF-16LE), empty-stream and empty-file bits and their times.

#include <lzma.h>

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archives/archive_output_file.h"
#include "archives/archive_workers.h"
#include "io_error.h"

namespace quillmere {

struct SevenZipEntryTimes {
  std::optional<timespec> modified;
  std::optional<timespec> created;
  std::optional<timespec> accessed;
};

class SevenZipWriter {
 public:
  explicit SevenZipWriter(ArchiveOutputFile& out, const ArchiveWorkers& workers = {});

  // Reserves the signature header.
  Status start();
  Status add_folder(const std::string& name, const SevenZipEntryTimes& times);
  // Compresses everything `read` hands out until it returns 0 bytes (on the
  // lent threads, written in order by a later call or by `finish`).
  // `size_hint` (the size the file system reported) only sizes the
  // dictionary: a small file needs no 8 MiB window.
  Status add_file(const std::string& name, const SevenZipEntryTimes& times, std::uint64_t size_hint,
                  const std::function<Result<std::size_t>(void*, std::size_t)>& read);
  // Writes the header and then the signature header that points to it.
  Status finish();

 private:
  struct Entry {
    std::string name;
    bool has_stream = false;
    bool is_folder = false;
    SevenZipEntryTimes times;
  };
  struct Stream {
    std::uint64_t packed_size = 0;
    std::uint64_t unpacked_size = 0;
    std::uint32_t crc = 0;
    std::uint8_t lzma2_properties = 0;
  };

  std::string encode_header() const;

 public:
  struct PackedPiece {
    std::vector<std::uint8_t> bytes;
    std::uint32_t crc = 0;
  };

 private:
  // The stream a piece in flight belongs to and its input size, oldest first.
  struct PieceOf {
    std::size_t stream;
    std::size_t input_size;
  };
  Status write_oldest_piece();

  ArchiveOutputFile& out_;
  std::vector<Entry> entries_;
  std::vector<Stream> streams_;
  OrderedTasks<Result<PackedPiece>> pieces_;
  std::deque<PieceOf> pending_;
};

}  // namespace quillmere
