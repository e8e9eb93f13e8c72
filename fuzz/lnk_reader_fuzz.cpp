// Feeds arbitrary bytes to the shell-link reader as the contents of a ".lnk"
// file. Existence, volumes and shares are answered by a fake machine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "native/shortcuts_drag/shell_link_reader.h"
#include "shortcut_fuzz_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  const native::NativeLeBytes bytes(std::span<const std::uint8_t>(data, size));
  auto target = native::native_lnk_target_path_from_bytes(bytes, fuzz::fuzz_lnk_system());
  // A target is given only when it exists, and it is always absolute.
  if (target && (!target->is_absolute() || !fuzz::fuzz_lnk_system().exists(*target))) std::abort();
  if (!target && target.error().kind() != ErrorKind::InvalidData && target.error().kind() != ErrorKind::UnexpectedEof &&
      target.error().kind() != ErrorKind::NotFound) {
    std::abort();
  }
  return 0;
}
