/*
 * Reads, lists, writes, removes and copies extended attributes through the Linux xattr calls.
 * Reading, writing and removing by path build the stored name first, refuse zero bytes in path or
 * name, and then act on the entry itself, while listing follows links and copying works on two
 * open descriptors. Reads ask for a size first and fetch the bytes in a second call, so another
 * process may change them in between. A file system without user attributes counts as having
 * nothing, except in write_attribute, which reports the error.
 */
#include "platform/extended_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace quillmere::platform {

namespace fs = std::filesystem;

namespace {

bool no_user_attributes(int error_number) { return error_number == ENOTSUP || error_number == EOPNOTSUPP; }

bool is_symbolic_link(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::string stored_attribute_name(std::string_view name) { return "user." + std::string(name); }

SysResult<std::optional<std::string>> read_attribute(const fs::path& path, std::string_view name) {
  const std::string stored = stored_attribute_name(name);
  // c_str() ends at the first zero byte, so without this check the call would act on a shorter
  // path or attribute name than the one given.
  if (has_zero_byte(path) || stored.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  const ssize_t size = ::lgetxattr(path.c_str(), stored.c_str(), nullptr, 0);
  if (size < 0) {
    if (errno == ENODATA || no_user_attributes(errno)) return std::optional<std::string>();
    return sys_fail(errno);
  }
  std::string value(static_cast<std::size_t>(size), '\0');
  // An empty value is still a present attribute, so the optional holds an empty string. A second
  // call with a zero size would only ask for the length again.
  if (size == 0) return std::optional<std::string>(std::move(value));
  // The value may change between the two calls: a shorter one is cut to its
  // length, a longer or removed one fails the read.
  const ssize_t read = ::lgetxattr(path.c_str(), stored.c_str(), value.data(), value.size());
  if (read < 0) return sys_fail(errno);
  value.resize(std::min<std::size_t>(value.size(), static_cast<std::size_t>(read)));
  return std::optional<std::string>(std::move(value));
}

SysResult<std::vector<std::string>> list_attribute_names(const fs::path& path) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  // The list may grow between asking its size and reading it: ask again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0) {
      if (no_user_attributes(errno)) return std::vector<std::string>();
      return sys_fail(errno);
    }
    std::string names(static_cast<std::size_t>(size), '\0');
    // A zero-size call would be another size query, so an empty list skips it. ERANGE means the
    // list outgrew the buffer, and only that starts a new attempt.
    const ssize_t read = size == 0 ? 0 : ::listxattr(path.c_str(), names.data(), names.size());
    if (read < 0) {
      if (errno == ERANGE) continue;
      return sys_fail(errno);
    }
    std::vector<std::string> result;
    std::size_t start = 0;
    const auto length = static_cast<std::size_t>(read);
    while (start < length) {
      const std::size_t end = names.find('\0', start);
      // The list is a run of names that each end in a zero byte: "user.a", "user.b" takes 14
      // bytes, with ends at 6 and 13, so start goes 0, 7, 14 and the loop stops. The buffer may be
      // longer than what was read if the list shrank, hence the cut at length.
      const std::size_t stop = end == std::string::npos || end > length ? length : end;
      if (stop > start) result.emplace_back(names, start, stop - start);
      start = stop + 1;
    }
    return result;
  }
  // Reached only when the list outgrew its buffer on all four attempts.
  return sys_fail(ERANGE);
}

SysStatus write_attribute(const fs::path& path, std::string_view name, std::string_view value) {
  const std::string stored = stored_attribute_name(name);
  if (has_zero_byte(path) || stored.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  if (::lsetxattr(path.c_str(), stored.c_str(), value.data(), value.size(), 0) != 0) return sys_fail(errno);
  return {};
}

SysStatus remove_attribute(const fs::path& path, std::string_view name) {
  const std::string stored = stored_attribute_name(name);
  if (has_zero_byte(path) || stored.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  if (::lremovexattr(path.c_str(), stored.c_str()) == 0) return {};
  if (errno == ENODATA || no_user_attributes(errno)) return {};
  // EPERM on anything but a link is a real refusal and is still returned.
  if (errno == EPERM && is_symbolic_link(path)) return {};  // a link carries none
  return sys_fail(errno);
}

SysResult<bool> copy_user_attributes(int source_fd, int destination_fd) {
  ssize_t size = ::flistxattr(source_fd, nullptr, 0);
  if (size < 0) {
    if (no_user_attributes(errno)) return false;
    return sys_fail(errno);
  }
  if (size == 0) return false;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::flistxattr(source_fd, names.data(), names.size());
  if (size < 0) return sys_fail(errno);
  bool access_lists = false;
  bool destination_takes_attributes = true;
  std::vector<char> value;
  // Each step reads one name up to its zero byte and moves past it. The walk goes on after the
  // destination has refused attributes, because a later name may still be an access list and
  // decide the answer.
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    if (name.rfind("system.posix_acl_", 0) == 0) access_lists = true;
    if (name.rfind("user.", 0) != 0 || !destination_takes_attributes) continue;
    const ssize_t value_size = ::fgetxattr(source_fd, name.c_str(), nullptr, 0);
    if (value_size < 0) return sys_fail(errno);
    value.resize(static_cast<std::size_t>(value_size));
    const ssize_t read = ::fgetxattr(source_fd, name.c_str(), value.data(), value.size());
    if (read < 0) return sys_fail(errno);
    // The length written is what the second read returned, so a value that shrank since its size
    // was asked does not carry leftover bytes of the buffer.
    if (::fsetxattr(destination_fd, name.c_str(), value.data(), static_cast<std::size_t>(read), 0) != 0) {
      if (!no_user_attributes(errno)) return sys_fail(errno);
      destination_takes_attributes = false;
    }
  }
  return access_lists;
}

}  // namespace quillmere::platform
