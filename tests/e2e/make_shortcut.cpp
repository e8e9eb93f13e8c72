// Makes a shortcut of an item the way Make Alias does (the free name, then
// the link, the ".lnk" file and the ".alias" file) and prints its path.
//   quillmere_make_shortcut ITEM
#include <cstdio>
#include <filesystem>

#include "native/shortcuts_drag/shortcut_creation.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillmere_make_shortcut ITEM\n");
    return 2;
  }
  using namespace quillmere::native;
  const std::filesystem::path item = std::filesystem::absolute(argv[1]);
  auto shortcut = native_next_shortcut_path_for_language(item, NativeLanguage::English);
  if (!shortcut) {
    std::fprintf(stderr, "%s\n", shortcut.error().display_text().c_str());
    return 1;
  }
  if (auto made = create_native_shortcut(item, *shortcut); !made) {
    std::fprintf(stderr, "%s\n", made.error().display_text().c_str());
    return 1;
  }
  std::printf("%s\n", shortcut->c_str());
  return 0;
}
