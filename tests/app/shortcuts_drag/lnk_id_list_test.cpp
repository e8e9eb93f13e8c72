#include "native/shortcuts_drag/lnk_id_list.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "app/shortcuts_drag/lnk_builder.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
namespace lnk = testing::lnk;

// A machine whose file system holds exactly these paths (and their parents).
NativeLnkSystem system_with(std::set<std::string> paths) {
  NativeLnkSystem system;
  system.exists = [paths](const fs::path& path) { return paths.contains(normalized_path_key(path)); };
  return system;
}

// The search as a plain loop: at every byte offset a UTF-16 text up to a
// zero unit (2 to 4096 units, no control unit but tab, strict UTF-16), in
// offset order; then every 8-bit run from a '/' to a control byte.
std::optional<fs::path> reference_search(std::span<const std::uint8_t> payload, const NativeLnkSystem& system) {
  const std::size_t length = payload.size();
  if (length >= 4) {
    for (std::size_t k = 0; k + 4 <= length; ++k) {
      std::vector<std::uint16_t> units;
      for (std::size_t at = k; at + 2 <= length; at += 2) {
        const std::uint16_t unit = static_cast<std::uint16_t>(payload[at] | (payload[at + 1] << 8));
        if (unit == 0) {
          if (units.size() >= 2) {
            if (auto text = native_utf16_to_utf8(units)) {
              if (auto found = native_lnk_existing_local_absolute_path_from_text(*text, system)) return found;
            }
          }
          break;
        }
        if ((unit < 0x20 && unit != 0x09) || units.size() == 4096) break;
        units.push_back(unit);
      }
    }
  }
  const std::string_view bytes(reinterpret_cast<const char*>(payload.data()), length);
  for (std::size_t s = 0; s < length; ++s) {
    if (bytes[s] != '/') continue;
    std::size_t e = s;
    while (e < length && static_cast<unsigned char>(bytes[e]) >= 0x20 && bytes[e] != 0x7F) ++e;
    const std::string_view text = bytes.substr(s, e - s);
    if (!is_valid_utf8(text)) continue;
    if (auto found = native_lnk_existing_local_absolute_path_from_text(text, system)) return found;
  }
  return std::nullopt;
}

// The walk over one item holding the payload; a structural error fails the test.
std::optional<fs::path> search(const std::string& payload, const NativeLnkSystem& system) {
  const std::string list = lnk::items({payload});
  auto found = native_lnk_item_id_list_existing_local_absolute_path(NativeLeBytes(list), 0, list.size(), system);
  EXPECT_TRUE(found.has_value());
  return found ? *found : std::nullopt;
}

TEST(ShellItemTextSearch, FindsWhatTheOffsetByOffsetSearchFindsFirst) {
  const NativeLnkSystem system =
      system_with({"/", "/a", "/a/b", "/b", "/a/a", "/ab", "/b/a", "/\xC3\xA9", "/a b", "/a\tb"});
  // Bytes and UTF-16 units that make slashes, letters, spaces, quotes, zero
  // and control units, tabs, surrogate halves and non-ASCII letters and
  // spaces, at both byte parities.
  const std::uint8_t bytes_alphabet[] = {0x00, '/', 'a', 'b', ' ', '"', 0x01, 0x09, 0xD8, 0xC3, 0xA9, 0x7F};
  const std::uint16_t units_alphabet[] = {'/', 'a', 'b', ' ', '"', 0, 0, 0x09, 0x01, 0xD800, 0xDC00, 0xE9, 0x3000};
  std::mt19937 random(20240611);
  int found = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string payload;
    const std::size_t length = random() % 48;
    while (payload.size() < length) {
      if (random() % 3 == 0) {
        payload.push_back(static_cast<char>(bytes_alphabet[random() % std::size(bytes_alphabet)]));
      } else {
        lnk::put_u16(payload, units_alphabet[random() % std::size(units_alphabet)]);
      }
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
    const auto expected = reference_search(bytes, system);
    ASSERT_EQ(search(payload, system), expected) << "round " << round;
    found += expected.has_value();
  }
  EXPECT_GT(found, 1000);  // the alphabet makes hits common, so the order is what is compared
}

TEST(ShellItemTextSearch, TheEarliestOffsetWinsAcrossBothParities) {
  const NativeLnkSystem system = system_with({"/", "/a", "/b"});
  // "/b" as UTF-16 from offset 1, "/a" from offset 8: the odd one comes first.
  std::string payload = "x" + lnk::utf16z("/b") + "x" + lnk::utf16z("/a");
  EXPECT_EQ(search(payload, system), std::optional<fs::path>("/b"));
  payload = lnk::utf16z("/a") + "x" + lnk::utf16z("/b");
  EXPECT_EQ(search(payload, system), std::optional<fs::path>("/a"));
  // UTF-16 texts come before 8-bit runs, wherever they lie.
  payload = std::string("/b\x01", 3) + lnk::utf16z("/a");
  EXPECT_EQ(search(payload, system), std::optional<fs::path>("/a"));
}

}  // namespace
}  // namespace quillmere::native
