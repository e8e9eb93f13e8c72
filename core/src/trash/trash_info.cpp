/*
 * Writes and reads the text of trash records and their local-time dates. The parser goes line by
 * line, keeps the first Path and the first DeletionDate of the first "[Trash Info]" group, and
 * only at the end decodes the date. A usable path is required for a record, but a date that cannot
 * be read merely leaves the date empty.
 */
#include "trash/trash_info.h"

#include <ctime>

#include "paths/file_url.h"

namespace quillmere {

namespace {

// A carriage return is dropped only at the end, which lets lines ending in CR LF be read.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The digits of text[from, from + count) as a number; none for anything else.
std::optional<int> digits_at(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t k = from; k < from + count; ++k) {
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
    value = value * 10 + (text[k] - '0');
  }
  return value;
}

}  // namespace

std::string format_trash_date(TrashTime time) {
  const std::time_t seconds = static_cast<std::time_t>(time.time_since_epoch().count());
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return "1970-01-01T00:00:00";
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, length);
}

std::optional<TrashTime> parse_trash_date(std::string_view text) {
  text = trimmed(text);
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const auto year = digits_at(text, 0, 4), month = digits_at(text, 5, 2), day = digits_at(text, 8, 2);
  const auto hour = digits_at(text, 11, 2), minute = digits_at(text, 14, 2), second = digits_at(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  std::tm local{};
  local.tm_year = *year - 1900;
  local.tm_mon = *month - 1;
  local.tm_mday = *day;
  local.tm_hour = *hour;
  local.tm_min = *minute;
  local.tm_sec = *second;
  // Lets mktime work out whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  // Kept for comparison, as mktime rewrites its argument: "2023-02-30" comes back as 2 March,
  // differs from what was asked and gives none.
  const std::tm asked = local;
  const std::time_t seconds = std::mktime(&local);
  // mktime moves a day or an hour that does not exist to one that does.
  if (local.tm_year != asked.tm_year || local.tm_mon != asked.tm_mon || local.tm_mday != asked.tm_mday ||
      local.tm_hour != asked.tm_hour || local.tm_min != asked.tm_min || local.tm_sec != asked.tm_sec) {
    return std::nullopt;
  }
  return TrashTime(std::chrono::seconds(seconds));
}

std::string format_trash_info(std::string_view path, TrashTime deleted) {
  std::string text = "[Trash Info]\nPath=";
  text += percent_encode_bytes(path);
  text += "\nDeletionDate=";
  text += format_trash_date(deleted);
  text += '\n';
  return text;
}

std::optional<TrashInfo> parse_trash_info(std::string_view text) {
  bool in_group = false;
  bool seen_group = false;
  std::optional<std::string> path;
  std::optional<std::string_view> date;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // The last line may lack a newline; then everything left is removed, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Only the first "[Trash Info]" group counts.
      in_group = !seen_group && line == "[Trash Info]";
      seen_group = seen_group || in_group;
      continue;
    }
    if (!in_group) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    // The first Path wins even if empty: a later one is then ignored and the record is refused
    // below.
    if (key == "Path" && !path) {
      path = percent_decode_path(value).native();
    } else if (key == "DeletionDate" && !date) {
      // Only a view into the caller's text, which parse_trash_date reads before this function
      // returns.
      date = value;
    }
  }
  // Tested after decoding, since an encoded "%00" shows as a zero byte only then, and system calls
  // would end the path there.
  if (!path || path->empty() || path->find('\0') != std::string::npos) return std::nullopt;
  return TrashInfo{std::move(*path), date ? parse_trash_date(*date) : std::nullopt};
}

}  // namespace quillmere
