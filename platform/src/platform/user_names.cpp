/*
 * Turns numeric user and group ids into names with the reentrant getpwuid_r and getgrgid_r. Both
 * public functions wrap their call in a lambda and pass it, with the member that holds the name,
 * to one shared retry loop.
 */
#include "platform/user_names.h"

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <vector>

namespace quillmere::platform {
namespace {

// A record larger than this is not a real account.
constexpr std::size_t kLargestBuffer = 1 << 20;

template <class Record, class Lookup>
std::optional<std::string> name_from(Lookup lookup, auto field) {
  std::vector<char> buffer(4096);
  while (true) {
    Record record{};
    Record* found = nullptr;
    const int error = lookup(&record, buffer.data(), buffer.size(), &found);
    // ERANGE means the record did not fit, so the buffer doubles from 4096 bytes up to 1 MiB;
    // ERANGE at that size falls through to the nullopt return.
    if (error == ERANGE && buffer.size() < kLargestBuffer) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error == EINTR) continue;
    // An id without an entry can come back as error 0 with `found` null, so the error code alone
    // is not enough.
    if (error != 0 || found == nullptr || found->*field == nullptr) return std::nullopt;
    return std::string(found->*field);
  }
}

}  // namespace

std::optional<std::string> user_name_of(uid_t user) {
  return name_from<passwd>([user](passwd* record, char* buffer, std::size_t size,
                                  passwd** found) { return ::getpwuid_r(user, record, buffer, size, found); },
                           &passwd::pw_name);
}

std::optional<std::string> group_name_of(gid_t group) {
  return name_from<struct group>(
      [group](struct group* record, char* buffer, std::size_t size, struct group** found) {
        return ::getgrgid_r(group, record, buffer, size, found);
      },
      &group::gr_name);
}

}  // namespace quillmere::platform
