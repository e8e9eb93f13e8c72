#pragma once
// Shell item ID lists (the LinkTargetIDList and the IDList of a
// VistaAndAboveIDListDataBlock). Windows shell items cannot be followed
// here, so each item's bytes are searched for text that names an existing
// local absolute path: first as UTF-16 at every byte offset, then as 8-bit
// runs from each '/'.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "io_error.h"
#include "native/shortcuts_drag/lnk_bytes.h"
#include "native/shortcuts_drag/lnk_system.h"

namespace quillmere::native {

// The walk over the items in [start, end): the first item whose text names
// an existing local absolute path gives it; none when the TerminalID ends
// the list first.
Result<std::optional<std::filesystem::path>> native_lnk_item_id_list_existing_local_absolute_path(
    const NativeLeBytes& bytes, std::uint64_t start, std::uint64_t end, const NativeLnkSystem& system);

// The text, trimmed of white space and then of double quotes, when it names
// an existing local absolute path (never a URL with "://", never the root
// folder alone). A text of PATH_MAX bytes or more names nothing on this
// system.
std::optional<std::filesystem::path> native_lnk_existing_local_absolute_path_from_text(std::string_view text,
                                                                                       const NativeLnkSystem& system);

struct NativeLnkIdListTarget {
  std::optional<std::filesystem::path> path;
  std::uint64_t next = 0;  // the position after the LinkTargetIDList
};

// The LinkTargetIDList at offset 76 (present when LinkFlags has 0x1).
Result<NativeLnkIdListTarget> native_lnk_id_list_target_path_from_bytes(const NativeLeBytes& bytes,
                                                                        const NativeLnkSystem& system);
// The same tests and walk, for readers that only need the position after it.
Result<std::uint64_t> native_skip_lnk_id_list(const NativeLeBytes& bytes, const NativeLnkSystem& system);

}  // namespace quillmere::native
