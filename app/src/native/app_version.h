#pragma once

namespace quillmere::native {
// The program version, "1.2.32".
const char* native_program_version();
}  // namespace quillmere::native
