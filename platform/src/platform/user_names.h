#pragma once
// Names of users and groups from the system's user and group databases.

#include <sys/types.h>

#include <optional>
#include <string>

namespace quillmere::platform {

// The account name of a user id; none when the database has no entry or
// cannot be read. Names are the database's bytes.
std::optional<std::string> user_name_of(uid_t user);
// The name of a group id, in the same way.
std::optional<std::string> group_name_of(gid_t group);

}  // namespace quillmere::platform
