/*
 * Gets the font lookup module's call table and copies the faces it finds, four at most, into
 * strings the caller owns; without the table the list is empty.
 */
#include "platform/font_lookup.h"

#include <array>

#include "platform/font_lookup_calls.h"
#include "platform/program_modules.h"

namespace quillmere::platform {

std::vector<InstalledFace> installed_faces_for_character(char32_t character, bool prefer_colour) {
  const auto* calls = static_cast<const FontLookupCalls*>(program_module_calls(kFontLookupModuleFile));
  if (calls == nullptr) return {};
  std::array<FontLookupFace, 4> found{};
  const std::size_t count = calls->faces_for_character(character, prefer_colour, found.data(), found.size());
  std::vector<InstalledFace> faces;
  // The second bound keeps the loop inside the array whatever count comes back.
  for (std::size_t i = 0; i < count && i < found.size(); ++i) {
    faces.push_back({found[i].path, found[i].index, found[i].colour});
  }
  return faces;
}

}  // namespace quillmere::platform
