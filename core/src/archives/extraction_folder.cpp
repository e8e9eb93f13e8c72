/*
 * Creates the files and folders of an extraction underneath one open directory handle and keeps a
 * journal of what it made. Both make_folder and create_file go through open_folder, which walks a
 * path one component at a time and remembers the last folder reached. New items are appended to
 * the journal in creation order, so a parent precedes its contents, and undoing works backwards
 * from the end. The folder owns the root handle and the cached one; handles given out by
 * open_folder are only borrowed.
 */
#include "archives/extraction_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// The components of a relative entry path; anything that could step outside
// (an absolute path, "." or "..", or a NUL that would cut a name short) is
// refused here as a second line of defence.
Result<std::vector<std::string>> checked_components(const std::string& relative) {
  std::vector<std::string> parts;
  if (!relative.empty() && relative.front() == '/') return fail_errno(EPERM);
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    // The refusal covers "." as well, so callers must pass paths already reduced to normal
    // components. Empty pieces, as in "a//b", are merely skipped below.
    if (part == "." || part == ".." || part.find('\0') != std::string::npos) return fail_errno(EPERM);
    if (!part.empty()) parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

// Opens (making it first when missing) the folder `name` inside `parent`,
// refusing a symbolic link in its place; `made` tells whether it was made.
Result<int> enter_folder(int parent, const std::string& name, bool& made) {
  made = ::mkdirat(parent, name.c_str(), 0777) == 0;
  // EEXIST says only that something has the name; the open below decides whether it is a real
  // folder.
  if (!made && errno != EEXIST) return fail_errno(errno);
  int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail_errno(errno == ELOOP ? ENOTDIR : errno);
  return fd;
}

}  // namespace

ExtractedFile::~ExtractedFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status ExtractedFile::write_all(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail_errno(errno);
    }
    // write may accept fewer bytes than asked, so the loop goes on with the remainder.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

Status ExtractedFile::close() {
  int fd = fd_;
  // Cleared before closing, so the destructor cannot close the same number again after it may have
  // been given to another file. EINTR is not retried for the same reason.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return fail_errno(errno);
  return {};
}

Result<ExtractionFolder> ExtractionFolder::create(const fs::path& destination) {
  std::error_code ec;
  // False when the folder was there already; remove_everything_made then leaves the folder itself
  // in place.
  const bool made = fs::create_directories(destination, ec);
  if (ec) return fail_code(ec);
  // The folder was just made; a link in its place (put there by someone
  // else since) would send every entry to wherever it leads.
  int fd = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail_errno(errno == ELOOP ? ENOTDIR : errno);
  return ExtractionFolder(destination, fd, made);
}

ExtractionFolder::ExtractionFolder(ExtractionFolder&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(other.fd_),
      made_root_(other.made_root_),
      cached_relative_(std::move(other.cached_relative_)),
      cached_fd_(other.cached_fd_),
      made_(std::move(other.made_)) {
  // The moved-from object must give up both handles, or its destructor would close them under the
  // new owner.
  other.fd_ = -1;
  other.cached_fd_ = -1;
}

ExtractionFolder::~ExtractionFolder() {
  if (cached_fd_ >= 0) ::close(cached_fd_);
  if (fd_ >= 0) ::close(fd_);
}

Result<int> ExtractionFolder::open_folder(const std::string& relative) {
  if (relative.empty()) return fd_;
  if (cached_fd_ >= 0 && relative == cached_relative_) return cached_fd_;
  auto parts = checked_components(relative);
  if (!parts) return std::unexpected(parts.error());
  int current = fd_;
  std::string walked;
  for (const auto& part : *parts) {
    bool made = false;
    auto next = enter_folder(current, part, made);
    // Each intermediate handle is closed once the next step has been tried, but fd_ must stay open
    // for the object's lifetime.
    if (current != fd_) ::close(current);
    if (!next) return std::unexpected(next.error());
    walked += walked.empty() ? part : "/" + part;
    // Recorded at once rather than after the walk, so that if "a" is made and "a/b" fails, "a" can
    // still be taken back.
    if (made) made_.push_back(MadeItem{walked, true});
    current = *next;
  }
  if (current == fd_) return fd_;
  if (cached_fd_ >= 0) ::close(cached_fd_);
  cached_fd_ = current;
  cached_relative_ = relative;
  return current;
}

Status ExtractionFolder::make_folder(const fs::path& relative) {
  auto fd = open_folder(relative.native());
  if (!fd) return std::unexpected(fd.error());
  return {};
}

Result<ExtractedFile> ExtractionFolder::create_file(const fs::path& relative) {
  const std::string& text = relative.native();
  const std::size_t slash = text.rfind('/');
  const std::string parent = slash == std::string::npos ? std::string() : text.substr(0, slash);
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return fail_errno(EPERM);
  auto folder = open_folder(parent);
  if (!folder) return std::unexpected(folder.error());
  int fd = ::openat(*folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    // Only a file that O_EXCL proves new is recorded; one that is replaced gets no second journal
    // entry.
    made_.push_back(MadeItem{parent.empty() ? name : parent + "/" + name, false});
  } else if (errno == EEXIST) {
    // An earlier entry of the same name: the later one replaces it.
    fd = ::openat(*folder, name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) return fail_errno(errno == ELOOP ? EEXIST : errno);
  return ExtractedFile(fd);
}

void ExtractionFolder::remove_file(const fs::path& relative) {
  if (fd_ >= 0) ::unlinkat(fd_, relative.c_str(), 0);
}

void ExtractionFolder::remove_made_since(std::size_t mark) {
  // The cached folder may be among those about to be removed, and a later entry must not be
  // created through a handle to a deleted folder.
  if (cached_fd_ >= 0) ::close(cached_fd_);
  cached_fd_ = -1;
  cached_relative_.clear();
  // For "a", "a/b", "a/b/x" the file goes first, then "a/b", then "a", since a folder can be
  // removed only when empty.
  while (made_.size() > mark) {
    const MadeItem& item = made_.back();
    ::unlinkat(fd_, item.relative.c_str(), item.is_folder ? AT_REMOVEDIR : 0);
    made_.pop_back();
  }
}

void ExtractionFolder::remove_everything_made() {
  remove_made_since(0);
  // rmdir fails on a folder that still holds something, which is what keeps other people's files.
  // Parents made along with the destination are not removed.
  if (made_root_) ::rmdir(path_.c_str());
}

}  // namespace quillmere
