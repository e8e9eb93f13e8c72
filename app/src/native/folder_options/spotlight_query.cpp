/*
 * Turns search box text into questions for a file index: first a name pattern, then from it either
 * a quoted name query or a glob over whole paths. When the text gives no pattern, neither question
 * is made. The glob is looser than the pattern, with wildcards standing in for characters the
 * index may compare differently, so its answers still need the real name test.
 */
#include "native/folder_options/spotlight_query.h"

#include "text/unicode_text.h"

namespace quillmere::native {
namespace {

std::string escape_pattern(std::string_view pattern) {
  std::string escaped;
  escaped.reserve(pattern.size() + 2);
  for (const char c : pattern) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Appends `text` to the glob as the index rule says; `case_folded` for text
// the name test lower-cases with full Unicode rules.
void append_glob(std::string& glob, std::string_view text, bool case_folded) {
  auto add_star = [&] {
    // Neighbouring stars merge, so a two-byte letter adds one star, and "*kit*" becomes "*t*" when
    // case folded.
    if (glob.empty() || glob.back() != '*') glob += '*';
  };
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || c == '*' || c == '?' || (case_folded && (c == 'i' || c == 'k'))) {
      add_star();
    } else if (c == '[' || c == ']' || c == '\\') {
      glob += '?';
    } else {
      glob += c;
    }
  }
}

}  // namespace

std::optional<NativeSpotlightNamePattern> native_spotlight_file_name_pattern(std::string_view text) {
  // Composed first: a query typed with a combining mark finds the name stored
  // with the precomposed letter (whose bytes the glob passes as "*").
  const std::string t = unicode_lower(unicode_nfc(trim_unicode_whitespace(text)));
  if (t.empty()) return std::nullopt;
  // The size test guards the read of t[4].
  if (t.size() > 4 && t[4] == ':' && (t.starts_with("kind") || t.starts_with("type"))) return std::nullopt;

  bool prefixed = true;
  std::string_view rest;
  if (t.starts_with("ext:")) {
    rest = std::string_view(t).substr(4);
  } else if (t.size() > 9 && t.starts_with("extension:")) {
    rest = std::string_view(t).substr(10);
  } else {
    prefixed = false;
    rest = t;
  }
  std::string_view r = trim_unicode_whitespace(rest);
  // For text of dots alone the search gives npos, and the minimum turns that into removing
  // everything. "ext:..txt" leaves "txt", while a bare "ext:" leaves nothing and is searched for
  // as plain text, "*ext:*".
  r.remove_prefix(std::min(r.find_first_not_of('.'), r.size()));
  const bool extension_form = !r.empty() && (prefixed || t.starts_with('.')) &&
                              r.find_first_of("*?") == std::string_view::npos && !contains_unicode_whitespace(r);
  if (extension_form) return NativeSpotlightNamePattern{"*." + std::string(r), true};
  if (t.find_first_of("*?") != std::string::npos) {
    std::string pattern = t;
    for (char& c : pattern) {
      if (c == '?') c = '*';
    }
    return NativeSpotlightNamePattern{std::move(pattern), false};
  }
  return NativeSpotlightNamePattern{"*" + t + "*", false};
}

std::optional<std::string> native_spotlight_file_name_query(std::string_view text) {
  auto pattern = native_spotlight_file_name_pattern(text);
  if (!pattern) return std::nullopt;
  return "kMDItemFSName == \"" + escape_pattern(pattern->pattern) + "\"c";
}

std::optional<std::string> native_file_index_pattern(const std::filesystem::path& canonical_folder,
                                                     std::string_view text) {
  auto pattern = native_spotlight_file_name_pattern(text);
  if (!pattern) return std::nullopt;
  std::string glob;
  // The folder is passed as not case folded, so its "i" and "k" stay literal and the glob remains
  // narrow there.
  append_glob(glob, canonical_folder.native(), false);
  if (glob.empty() || glob.back() != '/') glob += '/';
  glob += '*';
  append_glob(glob, pattern->pattern, !pattern->extension);
  return glob;
}

}  // namespace quillmere::native
