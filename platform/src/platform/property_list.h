#pragma once
// Property list files (an application bundle's Info.plist) in their XML
// form, as macOS's plutil -convert xml1 writes them: an XML list is taken as
// written, a binary one ("bplist00") is converted by libplist.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/system_result.h"

namespace quillmere::platform {

// Info.plist files are a few kilobytes; anything above this is not read.
inline constexpr std::size_t property_list_byte_limit = 1 << 20;

// The XML text of a property list file. A file larger than `max_bytes` gives
// EFBIG, one that is not a regular file EINVAL, a binary list libplist
// cannot read EBADMSG.
SysResult<std::string> read_property_list_xml(const std::filesystem::path& path,
                                              std::size_t max_bytes = property_list_byte_limit);

// The same for bytes already read.
SysResult<std::string> property_list_xml_from_bytes(std::string_view bytes);

}  // namespace quillmere::platform
