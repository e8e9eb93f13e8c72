/*
 * Builds a XAR file in two streams that are joined at the end. create opens the destination and an
 * unlinked heap file and starts the XML table; the caller then adds records through toc() and data
 * through append_heap. finish closes the table, compresses and hashes it, and writes header,
 * table, checksum and heap in that order. It can run only once, as it closes the XML and gives up
 * the destination descriptor.
 */
#include "archives/xar/xar_builder.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "archives/archive_output_file.h"
#include "archives/xar/xar_digest.h"
#include "archives/xar/xar_layout.h"

namespace quillmere {
namespace {

constexpr std::size_t toc_checksum_size = 32;  // SHA-256

// write may take fewer bytes than asked, so the loop goes on from where it stopped: 60 of 100
// written leaves 40 for the next pass. A signal that interrupts the call just repeats it.
Status write_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail_errno(errno);
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

std::string utc_now_text() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

// Works in one pass over the input, so the "&" of an entity it adds is not escaped again: "a<b"
// becomes "a&lt;b".
std::string xml_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

Result<XarBuilder> XarBuilder::create(const std::filesystem::path& destination) {
  auto opened = open_archive_destination(destination);
  if (!opened) return std::unexpected(opened.error());
  int destination_fd = *opened;
  std::filesystem::path folder = destination.parent_path();
  if (folder.empty()) folder = ".";
  // A fixed short name: one built from the destination's could pass the
  // system's limit on the length of a name.
  std::string pattern = (folder / ".xar-heap-XXXXXX").string();
  // mkstemp writes the chosen name into the pattern in place, which is the name unlinked below.
  // The data then lives as long as the descriptor stays open.
  int heap_fd = ::mkstemp(pattern.data());
  if (heap_fd < 0) {
    // Saved at once, since close and unlink may overwrite errno.
    int error = errno;
    ::close(destination_fd);
    ::unlink(destination.c_str());  // made by this call, so nothing is left
    return fail_errno(error);
  }
  ::unlink(pattern.c_str());
  XarBuilder builder(destination_fd, heap_fd);
  // Appended piece by piece: GCC 12 at -O3 reports a false overlap
  // (-Wrestrict) in `"literal" + std::string&&`, which inserts at the front.
  std::string& toc = builder.toc_;
  // The table is left open for records. The offset 0 and size 32 given here must agree with
  // toc_checksum_size and with finish, which puts the checksum at the start of the heap.
  toc.assign(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xar>\n <toc>\n"
      "  <checksum style=\"sha256\">\n   <offset>0</offset>\n   <size>32</size>\n  </checksum>\n"
      "  <creation-time>");
  toc += utc_now_text();
  toc += "</creation-time>\n";
  return builder;
}

XarBuilder::XarBuilder(XarBuilder&& other) noexcept
    : destination_fd_(other.destination_fd_), heap_fd_(other.heap_fd_), toc_(std::move(other.toc_)) {
  // The moved-from builder gives up both descriptors, so its destructor does not close files the
  // new one still uses.
  other.destination_fd_ = -1;
  other.heap_fd_ = -1;
}

XarBuilder::~XarBuilder() {
  if (destination_fd_ >= 0) ::close(destination_fd_);
  if (heap_fd_ >= 0) ::close(heap_fd_);
}

std::optional<ArchiveWalkExclusion> XarBuilder::destination_identity() const {
  return walk_exclusion_for_descriptor(destination_fd_);
}

Status XarBuilder::append_heap(std::span<const std::uint8_t> bytes) {
  return write_all(heap_fd_, bytes.data(), bytes.size());
}

Status XarBuilder::finish() {
  toc_ += " </toc>\n</xar>\n";
  uLongf compressed_size = compressBound(static_cast<uLong>(toc_.size()));
  std::vector<std::uint8_t> compressed(compressed_size);
  // compressed_size goes in as the room available and comes out as the bytes used, hence the
  // resize below.
  if (compress2(compressed.data(), &compressed_size, reinterpret_cast<const Bytef*>(toc_.data()),
                static_cast<uLong>(toc_.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return fail(ErrorKind::Other, "XAR table of contents could not be compressed");
  }
  compressed.resize(compressed_size);
  auto digest = xar::Digest::for_style("sha256");
  if (!digest) return fail(ErrorKind::Other, "SHA-256 is not available");
  // The checksum covers the table as compressed, not the XML text.
  digest->update(compressed);
  const std::vector<std::uint8_t> toc_checksum = digest->finish();
  if (toc_checksum.size() != toc_checksum_size) return fail(ErrorKind::Other, "SHA-256 is not available");

  // Algorithm 3 names its digest after the fixed header, padded to 4 bytes.
  static constexpr char digest_name[] = "sha256";
  // The size counts the closing NUL: 7 bytes for "sha256" round up to 8. The header size field
  // includes these 8 bytes, so a reader finds the table after them.
  const std::size_t name_field = (sizeof digest_name + 3) / 4 * 4;
  std::vector<std::uint8_t> header;
  xar::put_be(header, xar::magic, 4);
  xar::put_be(header, xar::header_size + name_field, 2);
  xar::put_be(header, xar::version, 2);
  xar::put_be(header, compressed.size(), 8);
  xar::put_be(header, toc_.size(), 8);
  xar::put_be(header, xar::checksum_other, 4);
  header.insert(header.end(), digest_name, digest_name + sizeof digest_name - 1);
  header.resize(xar::header_size + name_field, 0);

  if (auto done = write_all(destination_fd_, header.data(), header.size()); !done) return done;
  if (auto done = write_all(destination_fd_, compressed.data(), compressed.size()); !done) return done;
  // These 32 bytes open the heap, so the first byte passed to append_heap lands at heap offset 32,
  // and the offsets in the records must allow for that.
  if (auto done = write_all(destination_fd_, toc_checksum.data(), toc_checksum.size()); !done) return done;

  // Appending left the file position at the end, so the copy has to rewind first.
  if (::lseek(heap_fd_, 0, SEEK_SET) < 0) return fail_errno(errno);
  std::vector<std::uint8_t> buffer(64 * 1024);
  while (true) {
    ssize_t got = ::read(heap_fd_, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail_errno(errno);
    }
    if (got == 0) break;
    if (auto done = write_all(destination_fd_, buffer.data(), static_cast<std::size_t>(got)); !done) return done;
  }
  int fd = destination_fd_;
  // Cleared before the close so that the destructor cannot close the same number a second time.
  destination_fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return fail_errno(errno);
  return {};
}

}  // namespace quillmere
