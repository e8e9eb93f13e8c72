/*
 * Cuts the address at each slash and keeps the pieces that are not blank: "//server/share/" gives
 * "server" and "share".
 */
#include "native/dialogs/server_address_pieces.h"

#include "text/unicode_text.h"

namespace quillmere::native {

std::vector<std::string> native_server_address_pieces(std::string_view address) {
  std::vector<std::string> pieces;
  while (true) {
    const std::size_t slash = address.find('/');
    const std::string_view piece = address.substr(0, slash);
    if (!trim_unicode_whitespace(piece).empty()) pieces.emplace_back(piece);
    // Without a slash, substr has already taken the whole rest, so this piece was the last.
    if (slash == std::string_view::npos) break;
    address.remove_prefix(slash + 1);
  }
  return pieces;
}

}  // namespace quillmere::native
