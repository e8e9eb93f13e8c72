#pragma once
// The status text of a cancel: how many queued operations it stopped.

#include <cstdint>
#include <string>

namespace quillmere::native {

// "{count} {noun} cancelled." ("1 operation cancelled.", "5 operations cancelled.").
std::string format_queued_cancel_count(std::uint64_t count);

}  // namespace quillmere::native
