// Feeds arbitrary bytes to the reader of a shell link's own icon (its icon
// location and IconEnvironmentDataBlock), and the first line of them to the
// icon-location text rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "native/shortcuts_drag/lnk_icon_location.h"
#include "shortcut_fuzz_system.h"

namespace {

void check(const std::optional<quillmere::native::NativeLnkIconSource>& source) {
  if (!source) return;
  const int selectors =
      source->ico_index.has_value() + source->pe_group_index.has_value() + source->pe_group_resource_id.has_value();
  if (selectors > 1 || !quillmere::fuzz::fuzz_lnk_system().is_regular_file(source->icon_path)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  const native::NativeLeBytes bytes(std::span<const std::uint8_t>(data, size));
  auto source = native::native_windows_lnk_icon_location_source_from_bytes(bytes, fuzz::fuzz_lnk_system());
  if (source) check(*source);
  const std::string_view text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 512));
  check(native::native_lnk_icon_environment_existing_local_source_with_environment_provider(
      text.substr(0, text.find('\n')), fuzz::fuzz_lnk_system()));
  return 0;
}
