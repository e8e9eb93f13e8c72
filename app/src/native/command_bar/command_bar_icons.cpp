/*
 * Turns an icon id into the variant name from which its texture name is made.
 */
#include "native/command_bar/command_bar_icons.h"

namespace quillmere::native {

std::string_view native_command_bar_icon_asset_name(NativeCommandBarIconAssetId asset) {
  using A = NativeCommandBarIconAssetId;
  switch (asset) {
    case A::New: return "New";
    case A::Cut: return "Cut";
    case A::Copy: return "Copy";
    case A::Paste: return "Paste";
    case A::Rename: return "Rename";
    case A::Share: return "Share";
    case A::Delete: return "Delete";
    case A::View: return "View";
    case A::Filter: return "Filter";
    case A::More: return "More";
  }
  // Reached only by a value outside the enumeration; the switch has no default, so compilers can
  // warn about an unhandled icon.
  return "New";
}

}  // namespace quillmere::native
