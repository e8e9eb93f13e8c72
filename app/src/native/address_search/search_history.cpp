/*
 * Keeps a list of recent searches and converts it to one text and back. Each insertion goes
 * through native_search_history_record, the one place that trims, rejects, removes duplicates and
 * cuts to the limit. Both conversions replay their entries through it from the oldest, so a stored
 * or loaded list follows the same rules as a typed search.
 */
#include "native/address_search/search_history.h"

#include <algorithm>

#include "text/unicode_text.h"

namespace quillmere::native {

bool native_search_history_record(std::vector<std::string>& history, std::string_view text) {
  const std::string_view trimmed = trim_unicode_whitespace(text);
  if (trimmed.empty() || trimmed.find('\n') != std::string_view::npos) return false;
  // An own copy first: text may view an entry of history, which the removal below destroys.
  const std::string entry(trimmed);
  native_search_history_remove(history, entry);
  history.insert(history.begin(), entry);
  if (history.size() > native_search_history_limit) history.resize(native_search_history_limit);
  return true;
}

void native_search_history_remove(std::vector<std::string>& history, std::string_view text) {
  std::erase_if(history, [&](const std::string& entry) { return entry == text; });
}

std::string native_search_history_storage_value(const std::vector<std::string>& history) {
  std::vector<std::string> normalised;
  for (auto it = history.rbegin(); it != history.rend(); ++it) native_search_history_record(normalised, *it);
  std::string text;
  for (std::size_t i = 0; i < normalised.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += normalised[i];
  }
  return text;
}

std::vector<std::string> native_search_history_from_storage_value(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // With <= the part after the last line feed counts as a line too: "a\n" gives "a" and "", and
  // the empty one is rejected when recorded.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  std::vector<std::string> history;
  // Recording puts each line in front, so "b\na" replays a, then b, and b ends up first again.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) native_search_history_record(history, *it);
  return history;
}

}  // namespace quillmere::native
