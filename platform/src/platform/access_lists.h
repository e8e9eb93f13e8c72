#pragma once
// POSIX access control lists of open files, as the raw "system.posix_acl_*"
// attributes the kernel keeps (the form libacl reads and writes too), so
// that a copy keeps who may use it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_result.h"

namespace quillmere::platform {

struct AccessLists {
  std::optional<std::string> access;        // beyond the mode; none for a plain mode
  std::optional<std::string> default_list;  // folders only: what new items inherit
  bool operator==(const AccessLists&) const = default;
};

// The lists of an open file; a file system without them gives none.
SysResult<AccessLists> read_access_lists(int fd, bool directory);

// Whether the lists of `fd` are inherited from the folder it was made in
// (the folder has a default list), in which case a copy without lists of
// its own must drop them.
SysResult<bool> has_default_access_list(int directory_fd);

// Gives the destination the source's lists: a list the source lacks is
// removed (as one inherited from the destination's folder). False, with
// nothing changed, when the destination's file system keeps no lists.
SysResult<bool> write_access_lists(int fd, const AccessLists& lists, bool directory);

// The permission bits a copy may have when the source's access list could
// not be given to it: the group bits become the rights the list leaves the
// owning group (its entry within the mask), so the copy is never more open
// than the source. Bits outside the group class are kept.
std::uint32_t mode_within_access_list(std::uint32_t mode, std::string_view access_list);

}  // namespace quillmere::platform
