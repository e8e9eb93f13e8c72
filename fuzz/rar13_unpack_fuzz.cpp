// The RAR 1.3 decoder on arbitrary streams: the first three bytes give the
// size to decode, the rest is the packed data. The same stream is then
// decoded again as the solid continuation of the first.

#include <cstddef>
#include <cstdint>

#include "archives/rar/rar13_unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  if (size < 3) return 0;
  const std::uint64_t unpacked = data[0] | (data[1] << 8) | (data[2] << 16);
  auto source = memory_source(std::span(data + 3, size - 3));
  rar13::Unpacker unpacker;
  std::uint64_t received = 0;
  const rar13::UnpackedSink sink = [&](std::span<const std::uint8_t> bytes) -> Status {
    received += bytes.size();
    return {};
  };
  for (bool solid : {false, true}) {
    received = 0;
    auto status = unpacker.unpack(*source, 0, size - 3, unpacked, solid, sink);
    // A decoder that succeeds hands over exactly the size asked for.
    if (status && received != unpacked) __builtin_trap();
  }
  return 0;
}
