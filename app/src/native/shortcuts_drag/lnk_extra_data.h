#pragma once
// The ExtraData blocks after the StringData: walked to the TerminalBlock,
// which must end the file. VistaAndAboveIDListDataBlocks carry a second
// item ID list; TrackerDataBlocks have a fixed shape; other blocks are
// passed over unread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "io_error.h"
#include "native/shortcuts_drag/lnk_bytes.h"
#include "native/shortcuts_drag/lnk_system.h"

namespace quillmere::native {

inline constexpr std::uint32_t lnk_vista_id_list_block_signature = 0xA000000C;
inline constexpr std::uint32_t lnk_tracker_block_signature = 0xA0000003;
inline constexpr std::uint32_t lnk_icon_environment_block_signature = 0xA0000007;

// Checks one block [start, end) by its signature.
Status native_validate_lnk_extra_data_block(const NativeLeBytes& bytes, std::uint64_t start, std::uint64_t end,
                                            std::uint32_t signature, const NativeLnkSystem& system);

// Calls `visit` with each block (start, end, signature) from `position` up to
// the TerminalBlock; a visit that gives true ends the walk early (the walk
// then gives true). The block tests come before each visit.
Result<bool> native_walk_lnk_extra_data(
    const NativeLeBytes& bytes, std::uint64_t position,
    const std::function<Result<bool>(std::uint64_t start, std::uint64_t end, std::uint32_t signature)>& visit);

// Every block checked.
Status native_validate_lnk_extra_data(const NativeLeBytes& bytes, std::uint64_t position,
                                      const NativeLnkSystem& system);

struct NativeLnkExtraDataIdListTarget {
  std::optional<std::filesystem::path> path;
  bool saw_id_list_block = false;
};

// The same walk, keeping the first path a VistaAndAboveIDListDataBlock
// names (later blocks are then not looked at).
Result<NativeLnkExtraDataIdListTarget> native_lnk_extra_data_existing_local_id_list_target(
    const NativeLeBytes& bytes, std::uint64_t position, const NativeLnkSystem& system);

}  // namespace quillmere::native
