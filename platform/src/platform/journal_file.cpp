/*
 * Creates, locks, writes, reads and removes journal files, and finds the folder and machine
 * identity that go with them. A JournalFile comes either from create, which makes a fresh file, or
 * from take_over, which claims an existing one; both hand it a descriptor that already carries the
 * lock. Appending, reading and removing then work through that descriptor, and the lock lasts as
 * long as it stays open. The listing picks up only names with the final suffix, so files still
 * being set up stay out of it.
 */
#include "platform/journal_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/directory_reader.h"

namespace quillmere::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view journal_suffix = ".journal";

// The mode is set on each call, so a folder that already existed is narrowed to its owner too.
// Only the last folder of the path gets it, and a failing chmod does not stop the journal.
SysStatus make_folders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return sys_fail(ec.value());
  (void)::chmod(folder.c_str(), 0700);
  return {};
}

std::string random_hex() {
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without kernel randomness, the low 32 bits of process id and time are written twice:
    // 0x01020304 becomes "0403020104030201".
    const auto fallback = static_cast<unsigned long>(::getpid()) ^ static_cast<unsigned long>(::time(nullptr));
    for (std::size_t k = 0; k < sizeof bytes; ++k) bytes[k] = static_cast<unsigned char>(fallback >> (8 * (k % 4)));
  }
  std::string out;
  char digits[3];
  for (const unsigned char b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    out += digits;
  }
  return out;
}

// A write may take only part of the data: if 4 of 10 bytes go out, the next round writes the
// remaining 6. After an error, the part already written stays in the file.
SysStatus write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return sys_fail(errno);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::optional<fs::path> state_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // An empty value fails this test as well and falls through to HOME.
  if (state != nullptr && state[0] == '/') return fs::path(state) / "quillmere";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return fs::path(home) / ".local" / "state" / "quillmere";
}

std::string machine_identity() {
  const int fd = ::open("/etc/machine-id", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[128];
  ssize_t n;
  do {
    n = ::read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return {};
  std::string text(buffer, static_cast<std::size_t>(n));
  // One line of hex digits; anything else is no identity at all.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // A newline or space inside the text also fails here, so "ab12\n" gives "ab12" while "ab\n12"
  // gives an empty string.
  for (const char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
  }
  return text;
}

SysResult<JournalFile> JournalFile::create(const fs::path& folder) {
  if (auto made = make_folders(folder); !made) return std::unexpected(made.error());
  // Only a name that is already taken leads to another try; any other error ends the call at once.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string stem = "operation-" + std::to_string(::getpid()) + "-" + random_hex();
    const fs::path pending = folder / (stem + ".new");
    const fs::path named = folder / (stem + std::string(journal_suffix));
    const int fd = ::open(pending.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return sys_fail(errno);
    }
    FileHandle handle(fd);
    // The lock belongs to the open file, not to its name, so it survives the rename. Renaming
    // first would show other processes an unlocked journal.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(pending.c_str(), named.c_str()) != 0) {
      // Saved first, because the unlink below may overwrite errno.
      const int error_number = errno;
      (void)::unlink(pending.c_str());
      return sys_fail(error_number);
    }
    return JournalFile(named, std::move(handle));
  }
  return sys_fail(EEXIST);
}

SysResult<JournalFile> JournalFile::take_over(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return sys_fail(errno);
  FileHandle handle(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return sys_fail(errno);
  // Another start may have finished with it and removed it meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0) return sys_fail(errno);
  // This must come after the lock. The file may have been unlinked between open and flock, and the
  // lock would then be held on a file without a name.
  if (st.st_nlink == 0) return sys_fail(ENOENT);
  return JournalFile(file, std::move(handle));
}

SysStatus JournalFile::append(std::string_view record, bool flush) {
  // A file from take_over starts at offset 0, so without this seek the first append would
  // overwrite its oldest records.
  if (::lseek(handle_.get(), 0, SEEK_END) < 0) return sys_fail(errno);
  if (auto written = write_all(handle_.get(), record); !written) return written;
  if (!flush) return {};
  if (::fdatasync(handle_.get()) != 0) return sys_fail(errno);
  return {};
}

// Reads with pread at its own offset, so the descriptor's position stays untouched.
SysResult<std::string> JournalFile::read_all() const {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(handle_.get(), buffer, sizeof buffer, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return sys_fail(errno);
    }
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

// Unlinking before closing means no other process can lock the file while it still has a name. A
// file that is already gone counts as removed, and a close error is reported ahead of an unlink
// error.
SysStatus JournalFile::remove() {
  const int removed = ::unlink(path_.c_str());
  const int error_number = errno;
  if (auto closed = handle_.close(); !closed) return closed;
  if (removed != 0 && error_number != ENOENT) return sys_fail(error_number);
  return {};
}

std::vector<fs::path> journal_files_in(const fs::path& folder) {
  std::vector<fs::path> out;
  auto reader = DirectoryReader::open(folder);
  if (!reader) return out;
  // The loop ends on a failed read as well as at the end of the folder, and the names found so far
  // are still returned.
  while (auto item = reader->next()) {
    if (!*item) break;
    const std::string& name = (*item)->name;
    // A file named just ".journal" has no stem and is skipped.
    if (name.size() > journal_suffix.size() && name.ends_with(journal_suffix)) out.push_back(folder / name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace quillmere::platform
