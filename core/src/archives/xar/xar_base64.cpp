/*
 * Converts between raw bytes and base64 text with OpenSSL's EVP functions, ignoring blanks and
 * line breaks when decoding and returning nothing for malformed text.
 */
#include <openssl/evp.h>

#include "archives/xar/xar_layout.h"

namespace quillmere::xar {

std::string base64_encode(std::string_view bytes) {
  // One byte more than the text needs, because EVP_EncodeBlock also writes a closing NUL: 4 input
  // bytes give 8 characters in a buffer of 9, which the resize cuts to 8.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') compact.push_back(c);
  }
  EVP_ENCODE_CTX* context = EVP_ENCODE_CTX_new();
  if (context == nullptr) return std::nullopt;
  EVP_DecodeInit(context);
  std::string out(compact.size() / 4 * 3 + 3, '\0');
  int written = 0;
  int tail = 0;
  const int status = EVP_DecodeUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                                      reinterpret_cast<const unsigned char*>(compact.data()),
                                      static_cast<int>(compact.size()));
  // The tail goes right after the bytes already written; a result other than 1 means the text did
  // not end on a complete group of four.
  const int finished = status < 0 ? -1 : EVP_DecodeFinal(context, reinterpret_cast<unsigned char*>(out.data()) + written, &tail);
  EVP_ENCODE_CTX_free(context);
  if (status < 0 || finished != 1) return std::nullopt;
  out.resize(static_cast<std::size_t>(written + tail));
  return out;
}

}  // namespace quillmere::xar
