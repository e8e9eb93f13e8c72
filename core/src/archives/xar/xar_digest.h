#pragma once
// The message digests XAR checksums name, computed with OpenSSL's libcrypto.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::xar {

class Digest {
 public:
  // "sha1", "md5", "sha256" or "sha512" (ASCII case ignored); none otherwise.
  static std::optional<Digest> for_style(std::string_view style);

  void update(std::span<const std::uint8_t> bytes);
  std::vector<std::uint8_t> finish();
  std::size_t size() const;

  Digest(Digest&&) noexcept;
  Digest& operator=(Digest&&) noexcept;
  ~Digest();

 private:
  struct State;
  explicit Digest(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The digest length of a style, 0 when unknown.
std::size_t digest_size_for_style(std::string_view style);

std::string to_hex(std::span<const std::uint8_t> bytes);
// Hex digits of either case; none for odd lengths or other characters.
std::optional<std::vector<std::uint8_t>> from_hex(std::string_view text);

}  // namespace quillmere::xar
