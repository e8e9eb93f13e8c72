#pragma once
// The account the process runs as.

#include <string>

namespace quillmere::platform {

// The login name of the real user id (the name under which udisks mounts
// removable volumes: /media/<name>/<label>); the USER variable when the
// account database has no entry, else the decimal user id.
std::string real_user_name();

}  // namespace quillmere::platform
