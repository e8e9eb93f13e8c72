/*
 * Decides whether an extraction of a known total size fits on the destination's volume, and words
 * the refusal. Callers sum member sizes with add_declared_size, which sticks at the 64-bit
 * maximum, so absurd declared sizes cannot wrap to a small total that would pass.
 */
#include "archives/extraction_space.h"

#include <sys/statvfs.h>

#include <cstdio>
#include <limits>

#include "text/utf8.h"

namespace quillmere {

namespace fs = std::filesystem;

std::uint64_t add_declared_size(std::uint64_t total, std::uint64_t size) {
  return total > std::numeric_limits<std::uint64_t>::max() - size ? std::numeric_limits<std::uint64_t>::max()
                                                                  : total + size;
}

std::string size_text(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // 1536 bytes stay at "1.5 KB", and 1048576 go round once to "1.0 MB". The second condition stops
  // at the last unit.
  while (value >= 1024.0 && unit + 1 < std::size(units)) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

Status require_space_for_extraction(const fs::path& archive, const fs::path& destination, std::uint64_t needed) {
  if (needed == 0) return {};
  // The destination does not exist yet: ask the folder that will hold it.
  fs::path probe = destination.parent_path();
  if (probe.empty()) probe = ".";
  struct statvfs volume {};
  while (::statvfs(probe.c_str(), &volume) != 0) {
    if (!probe.has_parent_path() || probe.parent_path() == probe) return {};
    probe = probe.parent_path();
  }
  // f_bavail counts blocks of f_frsize bytes, those open to unprivileged users; f_bsize stands in
  // when f_frsize is zero.
  const std::uint64_t block = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
  // Dividing first tells whether the product would overflow; a zero block size is replaced by 1 to
  // avoid dividing by zero.
  const std::uint64_t available =
      static_cast<std::uint64_t>(volume.f_bavail) > std::numeric_limits<std::uint64_t>::max() / (block == 0 ? 1 : block)
          ? std::numeric_limits<std::uint64_t>::max()
          : static_cast<std::uint64_t>(volume.f_bavail) * block;
  if (needed <= available) return {};
  return fail(ErrorKind::Other, "not enough free space to extract " + lossy_utf8(archive.filename().native()) +
                                    " (needs " + size_text(needed) + ")");
}

}  // namespace quillmere
