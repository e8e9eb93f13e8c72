#pragma once
// Decompresses a gzip file as a stream of blocks (Intel ISA-L's inflate,
// several times faster than zlib's), for the TAR reader of TAR.GZ archives.
// Members that follow one another are read as one stream, as gzip does.

#include <isa-l/igzip_lib.h>

#include <filesystem>
#include <span>
#include <vector>

#include "archives/archive_output_file.h"
#include "io_error.h"

namespace quillmere {

class GzipFileInflater {
 public:
  static Result<GzipFileInflater> open(const std::filesystem::path& path);

  // The next decompressed bytes; empty after the last member.
  Result<std::span<const char>> next_block();

 private:
  explicit GzipFileInflater(SourceFile file);
  Status refill();

  SourceFile file_;
  inflate_state state_{};
  std::vector<unsigned char> input_;
  std::vector<char> output_;
  bool input_ended_ = false;
  bool finished_ = false;
};

}  // namespace quillmere
