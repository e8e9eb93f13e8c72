/*
 * Reads, writes and interprets POSIX access control lists through the extended attribute calls on
 * an open descriptor. Lists travel as opaque byte strings from reading to writing; only the mode
 * calculation looks inside them, for the case where they could not be written. An absent list and
 * a file system without lists are kept apart from real errors, which are passed on by their errno.
 */
#include "platform/access_lists.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

namespace quillmere::platform {

namespace {

constexpr const char* access_name = "system.posix_acl_access";
constexpr const char* default_name = "system.posix_acl_default";

bool keeps_no_lists(int error_number) { return error_number == ENOTSUP || error_number == EOPNOTSUPP; }

// Asks for the size first, then for the bytes. The list can change between the two calls: growth
// starts the loop again, removal gives none, and shrinking is met by cutting the string to the
// length really read.
SysResult<std::optional<std::string>> read_list(int fd, const char* name) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
    if (size < 0) {
      if (errno == ENODATA || keeps_no_lists(errno)) return std::optional<std::string>();
      return sys_fail(errno);
    }
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t read = ::fgetxattr(fd, name, value.data(), value.size());
    if (read < 0) {
      if (errno == ERANGE) continue;  // it grew meanwhile
      if (errno == ENODATA) return std::optional<std::string>();
      return sys_fail(errno);
    }
    value.resize(static_cast<std::size_t>(read));
    return std::optional<std::string>(std::move(value));
  }
}

// Sets or removes one list. False when the file system keeps none.
SysResult<bool> write_list(int fd, const char* name, const std::optional<std::string>& value) {
  if (value) {
    if (::fsetxattr(fd, name, value->data(), value->size(), 0) == 0) return true;
    if (keeps_no_lists(errno)) return false;
    return sys_fail(errno);
  }
  // A list that is already absent counts as removed, so the call can be repeated.
  if (::fremovexattr(fd, name) == 0 || errno == ENODATA) return true;
  if (keeps_no_lists(errno)) return false;
  return sys_fail(errno);
}

// The kernel's layout: a 4-byte version (2), then entries of a 2-byte tag,
// 2-byte permissions and a 4-byte id, all little-endian.
constexpr std::uint16_t tag_group_obj = 0x04;
constexpr std::uint16_t tag_mask = 0x10;
constexpr std::size_t header_bytes = 4;
constexpr std::size_t entry_bytes = 8;

std::uint16_t read_u16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

}  // namespace

SysResult<AccessLists> read_access_lists(int fd, bool directory) {
  AccessLists lists;
  auto access = read_list(fd, access_name);
  if (!access) return std::unexpected(access.error());
  lists.access = std::move(*access);
  if (directory) {
    auto inherited = read_list(fd, default_name);
    if (!inherited) return std::unexpected(inherited.error());
    lists.default_list = std::move(*inherited);
  }
  return lists;
}

SysResult<bool> has_default_access_list(int directory_fd) {
  const ssize_t size = ::fgetxattr(directory_fd, default_name, nullptr, 0);
  if (size >= 0) return true;
  if (errno == ENODATA || keeps_no_lists(errno)) return false;
  return sys_fail(errno);
}

SysResult<bool> write_access_lists(int fd, const AccessLists& lists, bool directory) {
  auto access = write_list(fd, access_name, lists.access);
  // Stops when the first list gives an error or false, before the default list is touched.
  if (!access || !*access) return access;
  if (!directory) return true;
  return write_list(fd, default_name, lists.default_list);
}

std::uint32_t mode_within_access_list(std::uint32_t mode, std::string_view access_list) {
  // Without a whole header there is nothing to read, so the group loses its three bits.
  if (access_list.size() < header_bytes) return mode & ~std::uint32_t{070};
  std::optional<std::uint32_t> group;
  std::optional<std::uint32_t> mask;
  // A tail shorter than one entry is ignored.
  for (std::size_t at = header_bytes; at + entry_bytes <= access_list.size(); at += entry_bytes) {
    const std::uint16_t tag = read_u16(access_list, at);
    const std::uint32_t rights = read_u16(access_list, at + 2) & 07u;
    if (tag == tag_group_obj) group = rights;
    if (tag == tag_mask) mask = rights;
  }
  // An unreadable list leaves the group nothing.
  const std::uint32_t allowed = group ? *group & mask.value_or(07u) : 0;
  // With mode 0770, a group entry of 7 and a mask of 5, 7 & 5 leaves 5, and the result is 0750.
  return (mode & ~std::uint32_t{070}) | (allowed << 3);
}

}  // namespace quillmere::platform
