/*
 * Gives archive readers bytes at a given offset, from an open file or from memory, behind one
 * interface. Both sources test the requested range against their size before touching any data, so
 * a read outside it fails with the same InvalidData error. The file size is measured once at
 * opening and kept, so a file that shrinks later is noticed only when a read comes back empty.
 */
#include "archives/random_access_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillmere {
namespace {

class FileSource final : public RandomAccessSource {
 public:
  FileSource(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
  // The source owns the handle; copying is deleted below so that it is closed only once.
  ~FileSource() override { std::fclose(file_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t size() const override { return size_; }

  // Positioned reads, so that threads unpacking different members can share
  // one source.
  Status read_at(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    if (!contains(offset, out.size())) return fail(ErrorKind::InvalidData, "archive ends unexpectedly");
    const int fd = ::fileno(file_);
    while (!out.empty()) {
      const ssize_t n = ::pread(fd, out.data(), out.size(), static_cast<off_t>(offset));
      if (n < 0) {
        // An interrupted call transferred nothing, so the same range is tried again.
        if (errno == EINTR) continue;
        return fail_errno(errno);
      }
      // End of file inside the checked range means the file is shorter than when it was measured.
      // Without this exit the loop would never finish.
      if (n == 0) return fail(ErrorKind::InvalidData, "archive ends unexpectedly");
      // A read may return less than asked: after 60 of 100 bytes, the next round asks for 40 at an
      // offset 60 higher.
      out = out.subspan(static_cast<std::size_t>(n));
      offset += static_cast<std::uint64_t>(n);
    }
    return {};
  }

 private:
  std::FILE* file_;
  std::uint64_t size_;
};

class MemorySource final : public RandomAccessSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  Status read_at(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    if (!contains(offset, out.size())) return fail(ErrorKind::InvalidData, "archive ends unexpectedly");
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return {};
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace

Result<std::unique_ptr<RandomAccessSource>> open_file_source(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return fail_errno(errno);
  if (fseeko(file, 0, SEEK_END) != 0) {
    // Saved first because fclose can overwrite errno.
    int error = errno;
    std::fclose(file);
    return fail_errno(error);
  }
  off_t end = ftello(file);
  if (end < 0) {
    int error = errno;
    std::fclose(file);
    return fail_errno(error);
  }
  return std::make_unique<FileSource>(file, static_cast<std::uint64_t>(end));
}

std::unique_ptr<RandomAccessSource> memory_source(std::span<const std::uint8_t> bytes) {
  return std::make_unique<MemorySource>(bytes);
}

}  // namespace quillmere
