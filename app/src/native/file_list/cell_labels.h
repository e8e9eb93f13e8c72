#pragma once
// Texts that several views and dialogs format from an entry: the Date
// modified cell, local calendar dates and the capacity of a volume.

#include <cstdint>
#include <optional>
#include <string>

#include "model/file_entry.h"

namespace quillmere::native {

// "%Y-%m-%d %H:%M" in the local time zone; the empty text for no time.
std::string native_modified_date_cell_label(const std::optional<FileTime>& time);

// "%Y-%m-%d" in the local time zone (TZ honoured).
std::string native_local_date_label(FileTime time);

// The local calendar day of a time.
struct NativeLocalDay {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const NativeLocalDay&) const = default;
};
std::optional<NativeLocalDay> native_local_day(FileTime time);
// "%Y-%m-%d" of a day, as native_local_date_label writes it.
std::string native_local_day_label(const NativeLocalDay& day);

// "1023 B", "1 KB", "1.5 KB", "1024 KB" (the unit is chosen before rounding),
// up to "PB" in steps of 1024.
std::string native_format_capacity_bytes(std::uint64_t bytes);

}  // namespace quillmere::native
