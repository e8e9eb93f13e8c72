/*
 * Computes message digests through OpenSSL's EVP interface and converts raw bytes to and from hex
 * text. One lookup by style name serves both creating a digest and asking for its length, so the
 * two agree on which styles exist. A digest comes out of its factory ready for input, takes pieces
 * in order and gives its result through finish, which ends its use because nothing here starts it
 * again.
 */
#include "archives/xar/xar_digest.h"

#include <openssl/evp.h>

#include "text/utf8.h"

namespace quillmere::xar {

// EVP_MD_CTX_free accepts null, so a State whose context could not be allocated is still destroyed
// correctly.
struct Digest::State {
  EVP_MD_CTX* context = nullptr;
  ~State() { EVP_MD_CTX_free(context); }
};

namespace {

const EVP_MD* algorithm_for(std::string_view style) {
  const std::string lower = ascii_lower(style);
  if (lower == "sha1") return EVP_sha1();
  if (lower == "md5") return EVP_md5();
  if (lower == "sha256") return EVP_sha256();
  if (lower == "sha512") return EVP_sha512();
  return nullptr;
}

}  // namespace

Digest::Digest(std::unique_ptr<State> state) : state_(std::move(state)) {}
// These are defaulted here because deleting a State needs its full definition, which the header
// only declares.
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;
Digest::~Digest() = default;

std::optional<Digest> Digest::for_style(std::string_view style) {
  const EVP_MD* algorithm = algorithm_for(style);
  if (algorithm == nullptr) return std::nullopt;
  auto state = std::make_unique<State>();
  state->context = EVP_MD_CTX_new();
  if (state->context == nullptr || EVP_DigestInit_ex(state->context, algorithm, nullptr) != 1) return std::nullopt;
  return Digest(std::move(state));
}

void Digest::update(std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> Digest::finish() {
  // The buffer has the largest size libcrypto may write and is then cut to the real length, such
  // as 20 bytes for sha1.
  std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->context, out.data(), &length);
  out.resize(length);
  return out;
}

std::size_t Digest::size() const { return static_cast<std::size_t>(EVP_MD_CTX_get_size(state_->context)); }

std::size_t digest_size_for_style(std::string_view style) {
  const EVP_MD* algorithm = algorithm_for(style);
  return algorithm == nullptr ? 0 : static_cast<std::size_t>(EVP_MD_get_size(algorithm));
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0f]);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> from_hex(std::string_view text) {
  // Empty text passes and gives an empty vector, which is not the same as none.
  if (text.size() % 2 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = value(text[i]);
    const int low = value(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "a7" high is 10 and low is 7, so the byte is (10 << 4) | 7 = 167.
    out.push_back(static_cast<std::uint8_t>((high << 4) | low));
  }
  return out;
}

}  // namespace quillmere::xar
