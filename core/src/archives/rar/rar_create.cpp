// Creating a RAR archive: every member is collected in memory, the archive is
// assembled in memory, and only then written to disk in one step.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "archives/archive_output_file.h"
#include "archives/entry_paths.h"
#include "archives/rar/rar_archive.h"
#include "archives/source_walk.h"

namespace quillmere {
namespace {

Result<std::vector<std::uint8_t>> read_whole_file(const fs::path& path, std::uint64_t expected_size,
                                                  ArchiveProgress* progress) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail_errno(errno);
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(expected_size));
  std::uint8_t buffer[64 * 1024];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      return fail_errno(error);
    }
    if (got == 0) break;
    data.insert(data.end(), buffer, buffer + got);
    if (progress != nullptr) {
      if (auto advanced = progress->advance(static_cast<std::uint64_t>(got)); !advanced) {
        ::close(fd);
        return std::unexpected(advanced.error());
      }
    }
    // A file that grows past the format's limit while it is read.
    if (data.size() > rar13_max_member_size) break;
  }
  ::close(fd);
  return data;
}

Status write_file_in_one_step(const fs::path& destination, const std::vector<std::uint8_t>& bytes) {
  auto opened = open_archive_destination(destination);
  if (!opened) return std::unexpected(opened.error());
  int fd = *opened;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      ::unlink(destination.c_str());
      return fail_errno(error);
    }
    done += static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0 && errno != EINTR) {
    int error = errno;
    ::unlink(destination.c_str());
    return fail_errno(error);
  }
  return {};
}

}  // namespace

Status collect_path_for_rar(const fs::path& source, const std::string& entry_name,
                            std::vector<RarStoredArchiveEntry>& entries, ArchiveProgress* progress) {
  return walk_archive_source(
      source, entry_name, FolderEntryNaming::Plain,
      [&](const ArchiveWalkItem& item) -> Status {
        RarStoredArchiveEntry entry;
        entry.name = item.entry_name;
        if (item.is_folder) {
          entry.attributes = rar_folder_attributes;
        } else if (!S_ISREG(item.metadata.st_mode)) {
          // Devices, pipes and sockets are stored as empty files: opening or
          // reading them could block or never end.
          entry.attributes = rar_file_attributes;
        } else {
          // Refused before the file is read rather than after.
          if (static_cast<std::uint64_t>(item.metadata.st_size) > rar13_max_member_size) {
            return std::unexpected(rar_error_to_io(RarError{"RAR member is 4 GiB or larger"}));
          }
          auto data = read_whole_file(item.path, static_cast<std::uint64_t>(item.metadata.st_size), progress);
          if (!data) return std::unexpected(data.error());
          entry.data = std::move(*data);
          entry.attributes = rar_file_attributes;
        }
        entries.push_back(std::move(entry));
        return {};
      },
      std::nullopt, progress);
}

Result<std::uint64_t> create_rar_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                         ArchiveProgress progress) {
  if (auto measured = measure_archive_sources(sources, progress); !measured) return std::unexpected(measured.error());
  std::vector<RarStoredArchiveEntry> entries;
  for (const fs::path& source : sources) {
    auto name = archive_entry_name_for_path(source);
    if (!name) return std::unexpected(name.error());
    if (auto collected = collect_path_for_rar(source, *name, entries, &progress); !collected) {
      return std::unexpected(collected.error());
    }
  }
  if (auto go_on = progress.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  auto bytes = build_rar_stored_archive(entries, RarArchiveVersion::Rar14);
  if (!bytes) return std::unexpected(rar_error_to_io(bytes.error()));
  if (auto written = write_file_in_one_step(destination, *bytes); !written) return std::unexpected(written.error());
  return sources.size();
}

}  // namespace quillmere
