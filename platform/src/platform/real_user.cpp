/*
 * Names the account of the real user id from the first source that gives a non-empty text.
 */
#include "platform/real_user.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quillmere::platform {

std::string real_user_name() {
  // Holds the strings `entry` points to, so the name must be copied out before the buffer goes.
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  if (const char* user = std::getenv("USER"); user != nullptr && user[0] != '\0') return user;
  return std::to_string(::getuid());
}

}  // namespace quillmere::platform
