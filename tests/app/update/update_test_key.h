#pragma once
// A throw-away Ed25519 key for the updater's tests: its public half as the
// hexadecimal text the build takes, and signatures made with it.

#include <openssl/evp.h>

#include <memory>
#include <string>

#include "native/update/update_manifest.h"

namespace quillmere::native::testing {

class UpdateTestKey {
 public:
  UpdateTestKey() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY* made = nullptr;
    EVP_PKEY_keygen(context, &made);
    EVP_PKEY_CTX_free(context);
    key_.reset(made);
  }

  std::string public_hex() const {
    unsigned char raw[32];
    std::size_t size = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_.get(), raw, &size);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t at = 0; at < size; ++at) {
      hex += kHex[raw[at] >> 4];
      hex += kHex[raw[at] & 15];
    }
    return hex;
  }

  // Base64 of the signature over the manifest's signed message.
  std::string sign(const NativeUpdateManifest& manifest) const {
    const std::string message = native_update_signed_message(manifest);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_.get());
    unsigned char signature[64];
    std::size_t size = sizeof signature;
    EVP_DigestSign(context, signature, &size, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    EVP_MD_CTX_free(context);
    unsigned char text[96] = {};
    const int written = EVP_EncodeBlock(text, signature, static_cast<int>(size));
    return std::string(reinterpret_cast<char*>(text), static_cast<std::size_t>(written));
  }

 private:
  struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  std::unique_ptr<EVP_PKEY, Free> key_;
};

}  // namespace quillmere::native::testing
