#pragma once
// Extended attributes of an entry itself (links are not followed). Names are
// the system's own ("com.quillmere.trash-origin"); Linux keeps them in the
// user namespace, so each is stored as "user." + name.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_result.h"

namespace quillmere::platform {

std::string stored_attribute_name(std::string_view name);

// No value when the entry has no such attribute, or lives on a file system
// without user attributes.
SysResult<std::optional<std::string>> read_attribute(const std::filesystem::path& path, std::string_view name);
// Creates the attribute or replaces its value. A symbolic link cannot carry
// user attributes (EPERM).
SysStatus write_attribute(const std::filesystem::path& path, std::string_view name, std::string_view value);
// Succeeds when there was nothing to remove.
SysStatus remove_attribute(const std::filesystem::path& path, std::string_view name);

// The attribute names of what the path names (links followed) in every
// namespace, as listxattr gives them ("user.note", "security.selinux"). A
// file system without attributes gives none.
SysResult<std::vector<std::string>> list_attribute_names(const std::filesystem::path& path);

// Copies every user attribute of one open file to another. A destination
// file system without user attributes is skipped; other failures return.
// Answers whether the source also carries access lists ("system.posix_acl_*"),
// which the same listing of its attributes shows.
SysResult<bool> copy_user_attributes(int source_fd, int destination_fd);

}  // namespace quillmere::platform
