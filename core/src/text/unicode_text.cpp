/*
 * Provides case mapping, normalization and white space tests for UTF-8 text on top of ICU. The
 * functions that build new text handle ASCII without ICU and repair invalid UTF-8 first, so their
 * output can differ from the input in more than case or composition. The trimming and searching
 * functions work on the original bytes and copy nothing.
 */
#include "text/unicode_text.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "text/utf8.h"

namespace quillmere {
namespace {

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string unicode_lower(std::string_view text) {
  // Most names are ASCII: skip ICU for them.
  if (is_ascii(text)) return ascii_lower(text);
  const std::string valid = is_valid_utf8(text) ? std::string(text) : lossy_utf8(text);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(valid);
  // The root locale keeps the result independent of the user's language; Turkish rules, for one,
  // would map "I" to a dotless i.
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string unicode_fold(std::string_view text) {
  if (is_ascii(text)) return ascii_lower(text);
  const std::string valid = is_valid_utf8(text) ? std::string(text) : lossy_utf8(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // Without the normalizer, lower-casing still removes most case differences, but composed and
  // decomposed spellings stay apart.
  if (U_FAILURE(status) || nfc == nullptr) return unicode_lower(valid);
  // Composing first makes "e" plus a combining acute the same as "é" before case is folded.
  icu::UnicodeString u = nfc->normalize(icu::UnicodeString::fromUTF8(valid), status);
  u.foldCase(U_FOLD_CASE_DEFAULT);
  // Folding may undo a composition (a folded letter that takes the mark).
  u = nfc->normalize(u, status);
  // ICU calls do nothing once status holds a failure, so this one check covers both normalize
  // calls.
  if (U_FAILURE(status)) return unicode_lower(valid);
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string unicode_nfc(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  const std::string valid = is_valid_utf8(text) ? std::string(text) : lossy_utf8(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // On failure the caller gets the repaired text, not composed.
  if (U_FAILURE(status) || nfc == nullptr) return valid;
  const icu::UnicodeString u = nfc->normalize(icu::UnicodeString::fromUTF8(valid), status);
  if (U_FAILURE(status)) return valid;
  std::string out;
  u.toUTF8String(out);
  return out;
}

bool is_unicode_whitespace(char32_t code_point) {
  return u_isUWhiteSpace(static_cast<UChar32>(code_point));
}

bool is_unicode_alphanumeric(char32_t code_point) {
  const auto c = static_cast<UChar32>(code_point);
  // The alphabetic property does not cover digits or signs such as "½", so number categories are
  // tested below.
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c;
    U8_NEXT(s, next, length, c);
    // Ill-formed bytes give a negative c; they end the trimming and stay in the result.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  std::int32_t end = length;
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c;
    // Stepping back is bounded by start, so a text of nothing but white space, where start has
    // reached length, skips this loop and yields an empty view.
    U8_PREV(s, start, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

bool contains_unicode_whitespace(std::string_view text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    // Unlike in trimming, an ill-formed byte is stepped over here and the search goes on.
    if (c >= 0 && u_isUWhiteSpace(c)) return true;
  }
  return false;
}

}  // namespace quillmere
