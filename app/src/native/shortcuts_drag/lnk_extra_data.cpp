/*
 * Walks the chain of extra data blocks that ends a shell link. One walker checks the framing and
 * passes each block's range and signature to a visitor, which can continue, stop early or fail.
 * Validation visits every block up to the terminator, while the target search stops at the first
 * ID list that yields an existing local path. Blocks with other signatures are accepted on their
 * framing alone.
 */
#include "native/shortcuts_drag/lnk_extra_data.h"

#include "native/shortcuts_drag/lnk_id_list.h"

namespace quillmere::native {

namespace {

Result<std::optional<std::filesystem::path>> vista_block_path(const NativeLeBytes& bytes, std::uint64_t start,
                                                              std::uint64_t end, const NativeLnkSystem& system) {
  // The size and signature take 4 bytes each, and an ID list needs at least its 2-byte terminator,
  // hence 10. The list itself starts at offset 8.
  if (end - start < 10) return native_fail_invalid("unsupported Shell Link VistaAndAboveIDListDataBlock size");
  return native_lnk_item_id_list_existing_local_absolute_path(bytes, start + 8, end, system);
}

}  // namespace

Status native_validate_lnk_extra_data_block(const NativeLeBytes& bytes, std::uint64_t start, std::uint64_t end,
                                            std::uint32_t signature, const NativeLnkSystem& system) {
  if (signature == lnk_vista_id_list_block_signature) {
    // Only the walk's success matters here; a well-formed list that leads to no existing path is
    // still valid.
    auto walked = vista_block_path(bytes, start, end, system);
    if (!walked) return std::unexpected(walked.error());
    return {};
  }
  if (signature == lnk_tracker_block_signature) {
    // This exact size also guarantees that the unchecked reads at offsets 8 and 12 lie inside the
    // block.
    if (end - start != 96) return native_fail_invalid("unsupported Shell Link TrackerDataBlock size");
    // The inner length leaves out the 8 bytes of size and signature: 96 - 8 = 88.
    if (bytes.u32_unchecked(start + 8) != 88)
      return native_fail_invalid("unsupported Shell Link TrackerDataBlock length");
    if (bytes.u32_unchecked(start + 12) != 0) {
      return native_fail_invalid("unsupported Shell Link TrackerDataBlock version");
    }
  }
  return {};
}

Result<bool> native_walk_lnk_extra_data(
    const NativeLeBytes& bytes, std::uint64_t position,
    const std::function<Result<bool>(std::uint64_t start, std::uint64_t end, std::uint32_t signature)>& visit) {
  while (true) {
    auto block_size = bytes.u32(position);
    if (!block_size) return std::unexpected(block_size.error());
    // A size below 4 is the terminator and must be the file's last four bytes: at position 100 the
    // file has to be 104 bytes long. False tells the caller that no visitor stopped the walk.
    if (*block_size < 4) {
      if (position + 4 == bytes.size()) return false;
      return native_fail_invalid("unsupported Shell Link extra data");
    }
    // Sizes 4 to 7 have no room for the signature read below.
    if (*block_size < 8) return native_fail_invalid("unsupported Shell Link extra data block size");
    // Must come before the visit: visitors read inside the block without checking it against the
    // file again.
    if (!bytes.fits(position, *block_size)) return native_fail_eof("Shell Link extra data is truncated");
    const std::uint64_t end = position + *block_size;
    auto stop = visit(position, end, bytes.u32_unchecked(position + 4));
    if (!stop) return stop;
    if (*stop) return true;
    // Each block is at least 8 bytes, so the position moves forward every round and the loop ends.
    position = end;
  }
}

Status native_validate_lnk_extra_data(const NativeLeBytes& bytes, std::uint64_t position,
                                      const NativeLnkSystem& system) {
  auto walked = native_walk_lnk_extra_data(
      bytes, position, [&](std::uint64_t start, std::uint64_t end, std::uint32_t signature) -> Result<bool> {
        if (Status valid = native_validate_lnk_extra_data_block(bytes, start, end, signature, system); !valid) {
          return std::unexpected(valid.error());
        }
        // Never asks to stop, so the walk runs through to the terminator.
        return false;
      });
  if (!walked) return std::unexpected(walked.error());
  return {};
}

Result<NativeLnkExtraDataIdListTarget> native_lnk_extra_data_existing_local_id_list_target(
    const NativeLeBytes& bytes, std::uint64_t position, const NativeLnkSystem& system) {
  NativeLnkExtraDataIdListTarget target;
  auto walked = native_walk_lnk_extra_data(
      bytes, position, [&](std::uint64_t start, std::uint64_t end, std::uint32_t signature) -> Result<bool> {
        if (signature != lnk_vista_id_list_block_signature) {
          if (Status valid = native_validate_lnk_extra_data_block(bytes, start, end, signature, system); !valid) {
            return std::unexpected(valid.error());
          }
          return false;
        }
        // Set before the list is read, so the caller can tell a link without such a block from one
        // whose block gave no existing path.
        target.saw_id_list_block = true;
        auto path = vista_block_path(bytes, start, end, system);
        if (!path) return std::unexpected(path.error());
        target.path = std::move(*path);
        // Stops once a path is found, leaving later blocks unvisited and unvalidated; without one,
        // a later ID list block gets its turn.
        return target.path.has_value();
      });
  if (!walked) return std::unexpected(walked.error());
  return target;
}

}  // namespace quillmere::native
