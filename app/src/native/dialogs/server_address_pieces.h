#pragma once
// Cutting a typed server address into its pieces.

#include <string>
#include <string_view>
#include <vector>

namespace quillmere::native {

// The pieces between the slashes of an address whose backslashes are already
// slashes; empty pieces and pieces of white space only are dropped, the rest
// keep their text exactly, surrounding spaces included.
std::vector<std::string> native_server_address_pieces(std::string_view address);

}  // namespace quillmere::native
