#pragma once
// The content filter of the file view, picked in the command bar's Filter
// menu: every entry, folders only, or the files of one kind.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/file_entry.h"

namespace quillmere::native {

enum class NativeContentFilter : std::uint8_t { All, Folders, Documents, Pictures, Archives, SourceCode, Other };

inline constexpr std::size_t native_content_filter_count = 7;

// The seven in menu order.
std::span<const NativeContentFilter> native_all_content_filters();

// The localised label ("All", "Folders", ..., "Source code", "Other").
std::string native_content_filter_label(NativeContentFilter filter);

// Whether the entry stays: a folder passes only All and Folders; a file
// passes All and the filter of its kind.
bool native_content_filter_passes(NativeContentFilter filter, const FileEntry& entry);

// The entries that pass, in their order.
void native_apply_content_filter(std::vector<FileEntry>& entries, NativeContentFilter filter);

}  // namespace quillmere::native
