/*
 * Turns an optional byte count into localized text and a file time into a fixed local-time format.
 */
#include "native/formatting_files/size_and_time_text.h"

#include <chrono>
#include <ctime>

#include "native/localization/localization.h"

namespace quillmere::native {

std::string format_optional_size(std::optional<std::uint64_t> size) {
  if (!size) return native_text("size.folder_or_unavailable");
  if (*size == 1) return native_text("size.byte_one");
  if (*size < 1024) return native_format_text("size.byte_many", {{"count", format_grouped_u64(*size)}});
  // Rounds up without adding to the size first, which could overflow: 1025 bytes give 1 + 1 = 2
  // KB.
  const std::uint64_t kilobytes = *size / 1024 + (*size % 1024 != 0 ? 1 : 0);
  return native_format_text("size.kb", {{"count", format_grouped_u64(kilobytes)}});
}

std::string format_system_time(FileTime time) {
  // Floor, unlike truncation, keeps times before the epoch in their own second: -0.5 s becomes -1,
  // not 0.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A time that cannot be converted gives the empty text.
  if (localtime_r(&t, &local) == nullptr) return {};
  char buffer[64];
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(buffer, length);
}

}  // namespace quillmere::native
