#pragma once
// Byte sizes, grouped numbers and times as the dialogs and panes write them.
// Numbers follow fixed rules in every language.

#include <cstdint>
#include <optional>
#include <string>

#include "model/file_entry.h"
#include "native/formatting_files/size_text.h"

namespace quillmere::native {

// None: "Folder or unavailable"; 1: "1 byte"; below 1024: "{count} bytes";
// from 1024 on "{count} KB" with the ceiling of size / 1024. Both counts are
// grouped; there is no MB step.
std::string format_optional_size(std::optional<std::uint64_t> size);

// The time in the local time zone as "%Y-%m-%d %H:%M:%S" (TZ honoured), in
// every language.
std::string format_system_time(FileTime time);

}  // namespace quillmere::native
