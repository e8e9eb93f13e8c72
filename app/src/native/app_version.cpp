/*
 * Hands out the QUILLMERE_VERSION text, fixed when the program is compiled.
 */
#include "native/app_version.h"

namespace quillmere::native {
const char* native_program_version() { return QUILLMERE_VERSION; }
}  // namespace quillmere::native
