// Feeds arbitrary text to the UU archive parser and the entry-name rule that
// extraction applies to every section.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archives/entry_paths.h"
#include "archives/uu/uu_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto entries = quillmere::parse_uu_archive_text(text);
  if (!entries) return 0;
  if (entries->empty()) std::abort();  // success always carries a section
  for (const auto& entry : *entries) {
    if (entry.is_dir != entry.name.ends_with('/')) std::abort();
    (void)quillmere::safe_archive_entry_relative_path(entry.name, "UU");
    // A section's data re-encodes to lines the parser reads back unchanged.
    for (std::size_t at = 0; at < entry.data.size() && at < 450; at += quillmere::kUuBytesPerLine) {
      const std::size_t take = std::min(quillmere::kUuBytesPerLine, entry.data.size() - at);
      const std::string line = quillmere::encode_uu_data_line(std::span(entry.data.data() + at, take));
      auto again = quillmere::parse_uu_archive_text("begin 644 x\n" + line + "`\nend\n");
      if (!again || (*again)[0].data != std::vector<std::uint8_t>(entry.data.begin() + at, entry.data.begin() + at + take)) {
        std::abort();
      }
    }
  }
  return 0;
}
