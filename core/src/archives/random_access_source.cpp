#include "archives/random_access_source.h"

#include <cerrno>
#include <cstring>

namespace quillmere {
namespace {

class FileSource final : public RandomAccessSource {
 public:
  FileSource(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
  ~FileSource() override { std::fclose(file_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t size() const override { return size_; }

  Status read_at(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    if (!contains(offset, out.size())) return fail(ErrorKind::InvalidData, "archive ends unexpectedly");
    if (out.empty()) return {};
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return fail_errno(errno);
    std::size_t done = std::fread(out.data(), 1, out.size(), file_);
    if (done != out.size()) {
      if (std::ferror(file_)) return fail_errno(errno);
      return fail(ErrorKind::InvalidData, "archive ends unexpectedly");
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
