#pragma once
// Unpacks one folder of a 7z archive as `read_7z_layout` places it: the
// files' data one after another, each checked against its CRC where the
// header stores one. Folders are independent, so each can be unpacked on its
// own thread; the archive is only read with positioned reads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "archives/random_access_source.h"
#include "archives/seven_zip_names.h"
#include "io_error.h"

namespace quillmere {

struct SevenZipStreamSink {
  // The next bytes of the folder's `stream`-th file.
  std::function<Status(std::size_t stream, std::span<const std::uint8_t> bytes)> write;
  // The file's data is whole and its CRC matched.
  std::function<Status(std::size_t stream)> end;
};

// What was wrong with a folder's data: the message (kind InvalidData) of the
// reader's failure, which the caller words with the member's name.
inline constexpr const char* kSevenZipCrcMismatch = "CRC mismatch";
inline constexpr const char* kSevenZipDataEndsEarly = "data ends early";
inline constexpr const char* kSevenZipDataUndecodable = "data cannot be decoded";

// Fails with one of the causes above when the data does not unpack to the
// sizes and CRCs of the header, with ENOMEM when the decoder's memory cannot
// be had; what the sink returns stops it.
Status unpack_7z_folder(const RandomAccessSource& archive, const SevenZipFolderPlace& folder,
                        const SevenZipStreamSink& sink);

// What unpacking the folder holds at once: the decoder with its dictionary
// (held to the folder's size) and the read and write buffers.
std::uint64_t memory_to_unpack_7z_folder(const SevenZipFolderPlace& folder);

}  // namespace quillmere
