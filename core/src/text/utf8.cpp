/*
 * Checks byte strings as UTF-8, makes broken ones displayable, and carries an edit of the
 * displayed form back to the original bytes. One strict scanner, valid_sequence_length, decides
 * where a character or a broken piece ends for validation, for the lossy form and for the
 * restoring step. The last two must cut a string at the same places, or an edit could not be
 * matched to its original. The functions keep no state between calls.
 */
#include "text/utf8.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace quillmere {
namespace {

// Length of the valid sequence at bytes[i], or 0 with `consumed` set to the
// length of the maximal invalid subpart that one U+FFFD replaces.
std::size_t valid_sequence_length(std::string_view bytes, std::size_t i, std::size_t& consumed) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
  const std::uint8_t lead = b(i);
  consumed = 1;
  if (lead < 0x80) return 1;
  std::size_t need;
  // Only the first continuation byte has a narrower range. After E0 and F0 the raised lower bound
  // refuses overlong forms, after ED the upper bound refuses surrogates, and after F4 it refuses
  // values above U+10FFFF.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // A stray continuation byte, C0, C1 or F5 and above cannot start a character, so one byte
    // alone is consumed.
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= bytes.size()) return 0;
    const std::uint8_t c = b(i + k);
    const std::uint8_t lo = k == 1 ? low : 0x80;
    const std::uint8_t hi = k == 1 ? high : 0xBF;
    if (c < lo || c > hi) return 0;
    // Counts the good bytes so far for a later failure: E2 82 41 fails at 41 with consumed at 2,
    // so the 41 is scanned again as "A".
    consumed = k + 1;
  }
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  // The leading ASCII bytes eight at a time: asked of every name of a listing.
  while (i + 8 <= bytes.size()) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    // A byte outside ASCII has its top bit set, so one mask tests eight bytes in either byte
    // order. The loops below find the exact place.
    if ((word & 0x8080808080808080u) != 0) break;
    i += 8;
  }
  while (i < bytes.size() && static_cast<std::uint8_t>(bytes[i]) < 0x80) ++i;
  while (i < bytes.size()) {
    std::size_t consumed;
    const std::size_t n = valid_sequence_length(bytes, i, consumed);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t consumed;
    const std::size_t n = valid_sequence_length(bytes, i, consumed);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Skips the whole broken piece, so "a", E2, 82, "z" gives one U+FFFD between "a" and "z",
      // not two.
      i += consumed;
      continue;
    }
    out.append(bytes.substr(i, n));
    i += n;
  }
  return out;
}

std::string restore_lossy_utf8_bytes(std::string_view original, std::string_view edited) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  // The original's parts as lossy_utf8 shows them: each valid sequence as it
  // is, each invalid subpart as one U+FFFD.
  struct Part {
    std::string_view bytes;
    std::string_view shown;
  };
  std::vector<Part> parts;
  for (std::size_t i = 0; i < original.size();) {
    std::size_t consumed;
    const std::size_t n = valid_sequence_length(original, i, consumed);
    if (n == 0) {
      parts.push_back({original.substr(i, consumed), kReplacement});
      i += consumed;
    } else {
      parts.push_back({original.substr(i, n), original.substr(i, n)});
      i += n;
    }
  }
  std::size_t first = 0;
  std::size_t begin = 0;
  // Matches whole parts from the front, then from the back. For "a", FF, "b", FE edited to "a",
  // U+FFFD, "c", U+FFFD, the front keeps "a" and FF, the back keeps FE, and "c" comes from the
  // edit.
  while (first < parts.size() && edited.substr(begin).starts_with(parts[first].shown)) {
    begin += parts[first].shown.size();
    ++first;
  }
  std::size_t last = parts.size();
  std::size_t end = edited.size();
  // The back may not reuse text the front has matched: with "aa" edited to "a", the front takes
  // the one "a" and the size test stops the back, so the result is "a" and not "aa".
  while (last > first && end - begin >= parts[last - 1].shown.size() &&
         edited.substr(0, end).ends_with(parts[last - 1].shown)) {
    end -= parts[last - 1].shown.size();
    --last;
  }
  std::string out;
  out.reserve(edited.size());
  for (std::size_t k = 0; k < first; ++k) out.append(parts[k].bytes);
  out.append(edited.substr(begin, end - begin));
  for (std::size_t k = last; k < parts.size(); ++k) out.append(parts[k].bytes);
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Lowering ASCII letters never changes the length, so different sizes settle it.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

char32_t decode_utf8_character(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // `at` must be below text.size(), as the lead byte is read unchecked.
  const unsigned char lead = byte(at);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
    ++at;
    return 0xFFFD;
  }
  // The shift leaves the payload bits of the lead: 1F for two bytes, 0F for three, 07 for four.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      // Moving one byte, not the whole length, lets the byte that broke the sequence be decoded by
      // the next call.
      ++at;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  at += static_cast<std::size_t>(length);
  return c;
}

// Each further byte carries six bits: U+00E9 gives C3 (C0 with the top bits, 3) and A9 (80 with
// the low bits, 29).
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace quillmere
