/*
 * Checks a manifest's Ed25519 signature and computes a file's SHA-256 through OpenSSL's EVP calls.
 * The key arrives as hexadecimal and the signature as base64; both are decoded and held to their
 * exact lengths before verification starts. The signature covers the message from
 * native_update_signed_message, digest included, which ties it to an archive whose
 * native_file_sha256 equals that digest.
 */
#include "native/update/update_signature.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#ifndef QUILLMERE_UPDATE_PUBLIC_KEY
#define QUILLMERE_UPDATE_PUBLIC_KEY ""
#endif

namespace quillmere::native {

namespace {

std::optional<std::vector<unsigned char>> hex_bytes(std::string_view hex) {
  // A byte takes two digits, so an odd count is malformed; "a7" gives 10 * 16 + 7 = 167. Empty
  // text gives an empty vector, which the caller's length test refuses.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<unsigned char> bytes;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    const int high = digit(hex[at]);
    const int low = digit(hex[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<unsigned char>(high * 16 + low));
  }
  return bytes;
}

std::optional<std::vector<unsigned char>> base64_bytes(std::string_view text) {
  // The upper bound limits the allocation and keeps the size within int for EVP_DecodeBlock.
  if (text.empty() || text.size() % 4 != 0 || text.size() > 4096) return std::nullopt;
  std::vector<unsigned char> bytes(text.size() / 4 * 3);
  const int written = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (written < 0) return std::nullopt;
  std::size_t size = static_cast<std::size_t>(written);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (text.ends_with("==")) {
    // A 64-byte signature is 88 characters ending in "==": 88 / 4 * 3 = 66 bytes decoded, less 2
    // for the padding.
    size -= 2;
  } else if (text.ends_with("=")) {
    size -= 1;
  }
  bytes.resize(size);
  return bytes;
}

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::string_view native_update_built_in_public_key() { return QUILLMERE_UPDATE_PUBLIC_KEY; }

bool native_update_signature_valid(const NativeUpdateManifest& manifest, std::string_view public_key_hex) {
  const std::optional<std::vector<unsigned char>> key_bytes = hex_bytes(public_key_hex);
  if (!key_bytes || key_bytes->size() != 32 || !manifest.signature) return false;
  const std::optional<std::vector<unsigned char>> signature = base64_bytes(*manifest.signature);
  if (!signature || signature->size() != 64) return false;
  std::unique_ptr<EVP_PKEY, KeyFree> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key_bytes->data(), key_bytes->size()));
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  // No digest is named because Ed25519 does its own hashing; for the same reason the message goes
  // in whole through the one-shot EVP_DigestVerify.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  const std::string message = native_update_signed_message(manifest);
  // Only 1 means verified. Errors can be negative, so a plain truth test would accept them.
  return EVP_DigestVerify(context.get(), signature->data(), signature->size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

Result<std::string> native_file_sha256(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail(ErrorKind::NotFound, "cannot read the update archive");
  std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    return fail(ErrorKind::Other, "sha256 failed");
  }
  std::vector<char> buffer(1 << 16);
  while (file) {
    file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually falls short and sets the fail state, yet gcount still tells how much
    // to hash: 150000 bytes come as 65536, 65536 and 18928.
    const std::streamsize got = file.gcount();
    if (got > 0 && EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got)) != 1) {
      return fail(ErrorKind::Other, "sha256 failed");
    }
  }
  // The loop ends at end of file and on a read error alike; after an error the digest would cover
  // only part of the file.
  if (file.bad()) return fail(ErrorKind::Other, "cannot read the update archive");
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1) return fail(ErrorKind::Other, "sha256 failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int at = 0; at < size; ++at) {
    text += kHex[digest[at] >> 4];
    text += kHex[digest[at] & 15];
  }
  return text;
}

}  // namespace quillmere::native
