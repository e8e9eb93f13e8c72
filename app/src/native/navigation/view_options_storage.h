#pragma once
// The stored form of the Folder Options view flags: seventeen "name=flag"
// parts joined by ";", always all of them, in a fixed order.

#include <string>
#include <string_view>

#include "native/navigation/view_options.h"

namespace quillmere::native {

std::string native_folder_options_view_storage_value(const NativeViewOptions& options);

// Sets every flag it can read, by the rules of
// NativeViewOptions::apply_folder_options_storage_value; true when a flag changed.
bool native_apply_folder_options_view_storage_value(NativeViewOptions& options, std::string_view text);

}  // namespace quillmere::native
