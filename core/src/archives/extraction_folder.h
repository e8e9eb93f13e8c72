#pragma once
// The new folder an archive is extracted into. Every file and folder is made
// relative to an open handle of that folder, one component at a time and
// without following symbolic links, so that no entry can land outside it even
// if a name check were wrong.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "io_error.h"

namespace quillmere {

// A file being written during extraction; closed when it goes away.
class ExtractedFile {
 public:
  explicit ExtractedFile(int fd) : fd_(fd) {}
  ExtractedFile(ExtractedFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ExtractedFile& operator=(ExtractedFile&&) = delete;
  ~ExtractedFile();

  Status write_all(std::span<const std::byte> bytes);
  Status write_all(const void* data, std::size_t size) {
    return write_all(std::span(static_cast<const std::byte*>(data), size));
  }
  // Closes now and reports the close error (a full disk can surface here).
  Status close();

 private:
  int fd_;
};

class ExtractionFolder {
 public:
  // Creates `destination` with its missing parents (mode 0777 before the
  // process mask) and opens it; a symbolic link in its place is refused.
  static Result<ExtractionFolder> create(const std::filesystem::path& destination);

  ExtractionFolder(ExtractionFolder&& other) noexcept;
  ExtractionFolder& operator=(ExtractionFolder&&) = delete;
  ~ExtractionFolder();

  const std::filesystem::path& path() const { return path_; }

  // `relative` comes from one of the entry-path rules: no root, "." or "..".
  // Creates the folder and its missing parents (mode 0777 before the mask).
  Status make_folder(const std::filesystem::path& relative);
  // Creates the missing parents, then the file (created or truncated, mode
  // 0666 before the mask). A folder in its place fails with the system error.
  Result<ExtractedFile> create_file(const std::filesystem::path& relative);
  // Removes a file this extraction made (damaged data must not stay behind
  // looking whole).
  void remove_file(const std::filesystem::path& relative);

  // How many files and folders this extraction has made: a mark for
  // `remove_made_since`.
  std::size_t made_count() const { return made_.size(); }
  // Takes back what was made after `mark`, newest first: the entries begun
  // ahead of one that failed.
  void remove_made_since(std::size_t mark);

  // Takes back everything this extraction made, newest first, the folder
  // itself last; what others put there meanwhile stays, and so do the
  // folders holding it.
  void remove_everything_made();

 private:
  ExtractionFolder(std::filesystem::path path, int fd, bool made) : path_(std::move(path)), fd_(fd), made_root_(made) {}

  // A handle of the folder `relative` (made when missing); the caller must
  // not close it. The last one is remembered, since entries come in runs.
  Result<int> open_folder(const std::string& relative);

  std::filesystem::path path_;
  int fd_;
  bool made_root_ = false;
  std::string cached_relative_;
  int cached_fd_ = -1;
  // What this extraction created, relative to the folder, in order.
  struct MadeItem {
    std::string relative;
    bool is_folder;
  };
  std::vector<MadeItem> made_;
};

// Makes the destination folder, runs `extract` into it and returns its count.
// A cancelled extraction takes back everything it made; any other failure
// leaves what was written so far.
template <class Extract>
Result<std::uint64_t> extract_into_new_folder(const std::filesystem::path& destination, Extract&& extract) {
  auto folder = ExtractionFolder::create(destination);
  if (!folder) return std::unexpected(folder.error());
  Result<std::uint64_t> count = extract(*folder);
  if (!count && count.error().kind() == ErrorKind::Interrupted) folder->remove_everything_made();
  return count;
}

}  // namespace quillmere
