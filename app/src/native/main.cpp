// quillmere-native: one process per window.

#include <cstdio>

#include "native/app/command_line.h"
#include "native/app/startup.h"
#include "platform/memory_reuse.h"

int main(int argc, char** argv) {
  using namespace quillmere::native;
  // Large folders are listed again and again; their memory stays for reuse.
  quillmere::platform::keep_freed_memory_for_reuse();
  quillmere::Status result = run_native_app_with_options(native_run_options_from_process(argc, argv));
  if (!result) {
    std::fprintf(stderr, "failed to run native quillmere: %s\n", result.error().display_text().c_str());
    return 1;
  }
  return 0;
}
