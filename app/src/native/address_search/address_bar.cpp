#include "native/address_search/address_bar.h"

#include "native/formatting_files/display_text.h"
#include "native/navigation/tab.h"

namespace quillmere::native {

void NativeAddressBarState::show_path(const std::filesystem::path& folder) {
  address_bar_text = native_path_display_text(folder);
}

void NativeAddressBarState::show_location(NativeLocationKind kind, const std::filesystem::path& folder) {
  address_bar_text = native_tab_title(kind, folder);
}

}  // namespace quillmere::native
