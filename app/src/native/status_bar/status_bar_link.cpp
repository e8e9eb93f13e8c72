/*
 * Supplies the web address built into the program and judges by its text alone whether an address
 * may serve as a link.
 */
#include "native/status_bar/status_bar_link.h"

#include <algorithm>

#ifndef QUILLMERE_WEB_SITE
#define QUILLMERE_WEB_SITE ""
#endif

namespace quillmere::native {

std::string_view native_default_web_site() { return QUILLMERE_WEB_SITE; }

bool native_web_site_address_usable(std::string_view address) {
  if (address.empty()) return true;
  std::string_view rest;
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (address.starts_with(scheme)) rest = address.substr(scheme.size());
  }
  if (rest.empty() || rest.front() == '/') return false;
  return std::none_of(address.begin(), address.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

}  // namespace quillmere::native
