/*
 * Formats times and byte counts as short display texts. Times go through one conversion to the
 * local zone, and the text or calendar day is read from its result; byte counts are scaled by 1024
 * and shown with at most one decimal.
 */
#include "native/file_list/cell_labels.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace quillmere::native {
namespace {

bool local_time(FileTime time, std::tm& local) {
  // Floor, not truncation, keeps times before the epoch in the right second: half a second before
  // it gives -1, not 0.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
  const std::time_t t = static_cast<std::time_t>(seconds);
  return localtime_r(&t, &local) != nullptr;
}

std::string local_time_text(FileTime time, const char* format) {
  std::tm local{};
  if (!local_time(time, local)) return {};
  char buffer[64];
  const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, length);
}

}  // namespace

std::string native_modified_date_cell_label(const std::optional<FileTime>& time) {
  if (!time) return {};
  return local_time_text(*time, "%Y-%m-%d %H:%M");
}

std::string native_local_date_label(FileTime time) { return local_time_text(time, "%Y-%m-%d"); }

std::optional<NativeLocalDay> native_local_day(FileTime time) {
  std::tm local{};
  if (!local_time(time, local)) return std::nullopt;
  return NativeLocalDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string native_local_day_label(const NativeLocalDay& day) {
  std::tm local{};
  // Only the fields the format below reads are set; the weekday stays 0, so a format with weekdays
  // would be wrong.
  local.tm_year = day.year - 1900;
  local.tm_mon = day.month - 1;
  local.tm_mday = day.day;
  char buffer[64];
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
  return std::string(buffer, length);
}

std::string native_format_capacity_bytes(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static constexpr std::array<const char*, 5> units{"KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // PB is the last unit, so larger values keep growing there: 2^60 bytes shows as 1024 PB.
  while (value >= 1024.0 && unit + 1 < units.size()) {
    value /= 1024.0;
    ++unit;
  }
  const double rounded = std::round(value * 10.0) / 10.0;  // half away from zero
  char buffer[64];
  // 1536 bytes gives 1.5 and keeps its decimal; 2048 gives 2.0 and prints as 2 KB.
  if (std::abs(rounded - std::trunc(rounded)) < 2.220446049250313e-16) {
    std::snprintf(buffer, sizeof buffer, "%.0f %s", rounded, units[unit]);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.1f %s", rounded, units[unit]);
  }
  return buffer;
}

}  // namespace quillmere::native
