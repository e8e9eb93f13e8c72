#pragma once
// The thumbnail generators of icon resources: each decodes the request's
// source file, writes the PNG to the request's output path in the disk
// cache and gives the bytes. Run on a thumbnail worker thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "io_error.h"
#include "native/navigation/thumbnail_request.h"

namespace quillmere::native {

Result<std::string> generate_ico_index_png(const NativeThumbnailRequest& request, std::size_t index);
Result<std::string> generate_pe_icon_group_png(const NativeThumbnailRequest& request, std::size_t group_index);
Result<std::string> generate_pe_icon_group_resource_png(const NativeThumbnailRequest& request,
                                                        std::uint32_t resource_id);

}  // namespace quillmere::native
