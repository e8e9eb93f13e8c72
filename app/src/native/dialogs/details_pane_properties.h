#pragma once
// The short table of properties that the details pane and the information
// under the preview show for the selected entry, and the pane title used
// when no icon image is available.

#include <string>
#include <vector>

#include "model/file_entry.h"

namespace quillmere::native {

// One row: a looked-up label and its value.
struct NativeDetailsPaneProperty {
  std::string label;
  std::string value;
  bool operator==(const NativeDetailsPaneProperty&) const = default;
};

// Always seven rows: Name, Type, Folder path ("/" without a parent), Size
// ("Folder" for a folder), Date created, Date modified, Date accessed (each
// "Unavailable" when the entry has no such time).
std::vector<NativeDetailsPaneProperty> native_details_pane_properties_for_entry(const FileEntry& entry);

}  // namespace quillmere::native
