#pragma once
// The status bar's link to the product's web site. The build names the
// address (QUILLMERE_WEB_SITE, empty unless given) and the setting
// native_web_site may name another; while the address is empty the bar
// shows no link.

#include <string_view>

namespace quillmere::native {

std::string_view native_default_web_site();
// An address the link may open: empty (no link), or http:// or https://
// with a host after it and no white space or control characters.
bool native_web_site_address_usable(std::string_view address);

}  // namespace quillmere::native
