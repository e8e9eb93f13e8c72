// The text search inside shell items. The rule it keeps: at every byte
// offset k of an item's payload (odd ones too) a UTF-16 text is collected
// up to a zero unit (2 to 4096 units, no control unit but tab, strict
// UTF-16) and tried, in the order of k; then each 8-bit run from a '/' up to
// a control byte is tried; the first text that names an existing absolute
// path wins. Restarting the collection at each offset costs up to 4096 units
// per byte, so instead the runs of each byte parity are found once, and only
// the offsets whose text can be an absolute path after trimming (white
// space, then quotes, then '/') are tried, each in its place in the order.
//
// The root folder alone is never a target: every UTF-16 text holds the
// byte run "/" (a '/' followed by its zero high byte), which would make any
// item with a slash in it a shortcut to "/".

#include "native/shortcuts_drag/lnk_id_list.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_text_units = 4096;
// Linux refuses a path of PATH_MAX bytes or more (the terminating zero
// counts), so such a text cannot name an existing item.
constexpr std::size_t path_max_bytes = 4096;

std::unexpected<IoError> id_list_truncated() { return native_fail_eof("Shell Link IDList is truncated"); }

std::string_view trim_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

// Tries texts that are already trimmed and start with '/'. Hostile items
// hold thousands of texts that share their leading folders; a leading folder
// that does not exist rules out every longer path below it, so the first
// levels are asked once each and remembered.
class PathProbe {
 public:
  explicit PathProbe(const NativeLnkSystem& system) : system_(system) {}

  std::optional<fs::path> try_absolute(std::string_view text) {
    if (text.size() >= path_max_bytes || text.find("://") != std::string_view::npos) return std::nullopt;
    if (text.find_first_not_of('/') == std::string_view::npos) return std::nullopt;  // the root folder
    if (ruled_out(text, true)) return std::nullopt;
    fs::path path{std::string(text)};
    if (!system_.exists(path)) return std::nullopt;
    return path;
  }

  // Whether a leading folder of the text (at most `cached_levels` deep) is
  // missing, or one of its names is longer than a name can be. When `whole`
  // is false the text is only the head of a longer one, so its last name is
  // a folder too.
  bool ruled_out(std::string_view text, bool whole) {
    std::size_t at = 0;
    for (int level = 0; level < cached_levels; ++level) {
      const std::size_t start = text.find_first_not_of('/', at);
      if (start == std::string_view::npos) return false;
      const std::size_t end = std::min(text.find('/', start), text.size());
      if (end - start > name_max_bytes) return true;
      if (end == text.size() && whole) return false;
      if (!folder_exists(text.substr(0, end))) return true;
      at = end;
    }
    return false;
  }

  static constexpr int cached_levels = 8;
  static constexpr std::size_t name_max_bytes = 255;

 private:
  bool folder_exists(std::string_view prefix) {
    if (auto known = known_.find(prefix); known != known_.end()) return known->second;
    std::string key(prefix);
    const bool exists = system_.exists(fs::path(key));
    constexpr std::size_t cache_limit = 16384;
    if (known_.size() < cache_limit) known_.emplace(std::move(key), exists);
    return exists;
  }

  // Prefixes are looked up by view, without a copy.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  const NativeLnkSystem& system_;
  std::unordered_map<std::string, bool, TextHash, std::equal_to<>> known_;
};

bool is_whitespace_unit(std::uint16_t unit) {
  return (unit < 0xD800 || unit > 0xDFFF) && is_unicode_whitespace(static_cast<char32_t>(unit));
}

std::size_t utf8_length_of_unit(std::uint16_t unit) {
  if (unit < 0x80) return 1;
  if (unit < 0x800) return 2;
  if (unit >= 0xD800 && unit <= 0xDFFF) return 2;  // half of a 4-byte pair
  return 3;
}

// One UTF-16 text start to try: the start offset k that puts it in order,
// and the units [first, end) of the trimmed text.
struct Utf16Candidate {
  std::size_t k;  // byte offset in the payload
  std::size_t first;
  std::size_t end;  // unit indexes into the parity's units
  int parity;
};

// The candidates of one byte parity, in increasing k.
void collect_utf16_candidates(std::span<const std::uint8_t> payload, int parity, std::vector<std::uint16_t>& units,
                              std::vector<Utf16Candidate>& out) {
  units.clear();
  for (std::size_t at = static_cast<std::size_t>(parity); at + 2 <= payload.size(); at += 2) {
    units.push_back(static_cast<std::uint16_t>(payload[at] | (payload[at + 1] << 8)));
  }
  const auto offset_of = [&](std::size_t unit_index) { return static_cast<std::size_t>(parity) + 2 * unit_index; };
  std::vector<std::size_t> utf8_prefix;
  std::size_t run_start = 0;
  for (std::size_t z = 0; z < units.size(); ++z) {
    const std::uint16_t unit = units[z];
    if (unit != 0) {
      if (unit < 0x20 && unit != 0x09) run_start = z + 1;
      continue;
    }
    // A zero unit ends the run [run_start, z); every start in it collects
    // up to here.
    const std::size_t a = run_start;
    run_start = z + 1;
    if (z - a < 2) continue;
    // Unpaired surrogates: a start before the last one cannot decode.
    std::size_t valid_from = a;
    for (std::size_t i = a; i < z; ++i) {
      const std::uint16_t u = units[i];
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < z && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        ++i;
      } else if (u >= 0xD800 && u <= 0xDFFF) {
        valid_from = i + 1;
      }
    }
    // The trimmed end, the same for every start that reaches a '/'.
    std::size_t te = z;
    while (te > a && is_whitespace_unit(units[te - 1])) --te;
    while (te > a && units[te - 1] == '"') --te;
    utf8_prefix.assign(1, 0);
    for (std::size_t i = a; i < te; ++i) utf8_prefix.push_back(utf8_prefix.back() + utf8_length_of_unit(units[i]));
    for (std::size_t q = a; q < te; ++q) {
      if (units[q] != '/') continue;
      // The earliest start that trims to this '/': white space, then quotes.
      std::size_t k = q;
      while (k > a && units[k - 1] == '"') --k;
      while (k > a && is_whitespace_unit(units[k - 1])) --k;
      k = std::max(k, z > max_text_units ? z - max_text_units : 0);
      if (k > q || z - k < 2 || q < valid_from) continue;
      if (utf8_prefix[te - a] - utf8_prefix[q - a] >= path_max_bytes) continue;
      out.push_back(Utf16Candidate{offset_of(k), q, te, parity});
    }
  }
}

// The units of a text's first PathProbe::cached_levels names with their
// slashes (all of it when it has no more); at most a name's length past the
// last slash looked at.
std::size_t head_length(std::span<const std::uint16_t> text) {
  std::size_t at = 0;
  for (int level = 0; level < PathProbe::cached_levels; ++level) {
    while (at < text.size() && text[at] == '/') ++at;
    const std::size_t start = at;
    while (at < text.size() && text[at] != '/' && at - start <= PathProbe::name_max_bytes) ++at;
    if (at >= text.size() || at - start > PathProbe::name_max_bytes) return at;
  }
  return at;
}

std::optional<fs::path> search_utf16(std::span<const std::uint8_t> payload, PathProbe& probe) {
  if (payload.size() < 4) return std::nullopt;
  std::vector<std::uint16_t> units[2];
  std::vector<Utf16Candidate> candidates[2];
  for (int parity = 0; parity < 2; ++parity)
    collect_utf16_candidates(payload, parity, units[parity], candidates[parity]);
  std::size_t next[2] = {0, 0};
  while (next[0] < candidates[0].size() || next[1] < candidates[1].size()) {
    int take;
    if (next[0] >= candidates[0].size()) {
      take = 1;
    } else if (next[1] >= candidates[1].size()) {
      take = 0;
    } else {
      take = candidates[0][next[0]].k < candidates[1][next[1]].k ? 0 : 1;
    }
    const Utf16Candidate& c = candidates[take][next[take]++];
    const std::span<const std::uint16_t> text(units[c.parity].data() + c.first, c.end - c.first);
    // The leading folders first, so that a text under a missing folder is
    // never converted whole.
    const std::size_t head = head_length(text);
    if (head < text.size()) {
      auto leading = native_utf16_to_utf8(text.first(head));
      if (!leading || probe.ruled_out(*leading, false)) continue;
    }
    auto utf8 = native_utf16_to_utf8(text);
    if (!utf8) continue;
    if (auto found = probe.try_absolute(*utf8)) return found;
  }
  return std::nullopt;
}

// The length of the valid UTF-8 sequence at text[i], or 0.
std::size_t valid_utf8_length(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (i + length > text.size() || !is_valid_utf8(text.substr(i, length))) return 0;
  return length;
}

bool ends_byte_run(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

std::optional<fs::path> search_bytes(std::span<const std::uint8_t> payload, PathProbe& probe) {
  const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
  std::size_t a = 0;
  while (a < text.size()) {
    if (ends_byte_run(static_cast<unsigned char>(text[a]))) {
      ++a;
      continue;
    }
    std::size_t e = a;
    while (e < text.size() && !ends_byte_run(static_cast<unsigned char>(text[e]))) ++e;
    // Every '/' of the segment [a, e) starts a text that runs to e. One that
    // begins at or after the last invalid sequence is valid UTF-8.
    std::size_t valid_from = a;
    std::size_t last_slash = std::string_view::npos;
    for (std::size_t i = a; i < e;) {
      if (text[i] == '/') last_slash = i;
      const std::size_t length = valid_utf8_length(text.substr(0, e), i);
      if (length == 0) {
        valid_from = i + 1;
        ++i;
      } else {
        i += length;
      }
    }
    if (last_slash != std::string_view::npos && last_slash >= valid_from) {
      // The end that trimming gives, the same for every start in the segment.
      std::string_view tail = trim_unicode_whitespace(text.substr(last_slash, e - last_slash));
      while (!tail.empty() && tail.back() == '"') tail.remove_suffix(1);
      const std::size_t te = last_slash + tail.size();
      for (std::size_t s = std::max(a, valid_from); s < e; ++s) {
        if (text[s] != '/' || te - s >= path_max_bytes) continue;
        if (auto found = probe.try_absolute(text.substr(s, te - s))) return found;
      }
    }
    a = e;
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> native_lnk_existing_local_absolute_path_from_text(std::string_view text,
                                                                          const NativeLnkSystem& system) {
  text = trim_quotes(trim_unicode_whitespace(text));
  if (text.empty() || text.size() >= path_max_bytes || text.find("://") != std::string_view::npos) {
    return std::nullopt;
  }
  if (text.front() != '/' || text.find_first_not_of('/') == std::string_view::npos) return std::nullopt;
  fs::path path{std::string(text)};
  if (!system.exists(path)) return std::nullopt;
  return path;
}

Result<std::optional<fs::path>> native_lnk_item_id_list_existing_local_absolute_path(const NativeLeBytes& bytes,
                                                                                     std::uint64_t start,
                                                                                     std::uint64_t end,
                                                                                     const NativeLnkSystem& system) {
  end = std::min(end, bytes.size());
  PathProbe probe(system);
  std::uint64_t position = start;
  while (true) {
    if (position + 2 > end) return id_list_truncated();
    const std::uint16_t size = bytes.u16_unchecked(position);
    if (size == 1) return native_fail_invalid("unsupported Shell Link ItemID size");
    if (size == 0) {
      if (position == end - 2) return std::optional<fs::path>();
      return native_fail_invalid("unsupported Shell Link IDList trailing data");
    }
    if (position + size > end) return id_list_truncated();
    const auto payload = bytes.slice(position + 2, size - 2u);
    if (auto found = search_utf16(payload, probe)) return found;
    if (auto found = search_bytes(payload, probe)) return found;
    position += size;
  }
}

Result<NativeLnkIdListTarget> native_lnk_id_list_target_path_from_bytes(const NativeLeBytes& bytes,
                                                                        const NativeLnkSystem& system) {
  if (bytes.size() < 78) return native_fail_truncated();
  const std::uint16_t list_size = bytes.u16_unchecked(76);
  const std::uint64_t end = 78 + std::uint64_t{list_size};
  if (end > bytes.size()) return id_list_truncated();
  auto path = native_lnk_item_id_list_existing_local_absolute_path(bytes, 78, end, system);
  if (!path) return std::unexpected(path.error());
  return NativeLnkIdListTarget{std::move(*path), end};
}

Result<std::uint64_t> native_skip_lnk_id_list(const NativeLeBytes& bytes, const NativeLnkSystem& system) {
  auto walked = native_lnk_id_list_target_path_from_bytes(bytes, system);
  if (!walked) return std::unexpected(walked.error());
  return walked->next;
}

}  // namespace quillmere::native
