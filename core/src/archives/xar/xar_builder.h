#pragma once
// Assembles a XAR archive: records are appended to the table of contents as
// they come, member data goes to a hidden heap file beside the destination
// (unlinked at once, so it never shows), and `finish` writes the header, the
// compressed table, its SHA-256 checksum and the heap into the destination.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "archives/source_walk.h"
#include "io_error.h"

namespace quillmere {

class XarBuilder {
 public:
  // Creates (or truncates) the destination and the heap file; when the heap
  // file cannot be made, the destination is removed again.
  static Result<XarBuilder> create(const std::filesystem::path& destination);
  XarBuilder(XarBuilder&& other) noexcept;
  XarBuilder& operator=(XarBuilder&&) = delete;
  ~XarBuilder();

  // The table of contents as XML text, written by the record writer.
  std::string& toc() { return toc_; }
  // The archive file itself, which the record writer must leave out.
  std::optional<ArchiveWalkExclusion> destination_identity() const;
  // Appends archived bytes to the heap.
  Status append_heap(std::span<const std::uint8_t> bytes);

  Status finish();

 private:
  XarBuilder(int destination_fd, int heap_fd) : destination_fd_(destination_fd), heap_fd_(heap_fd) {}
  int destination_fd_;
  int heap_fd_;
  std::string toc_;
};

// "&", "<", ">" and quotes as XML entities.
std::string xml_escaped(std::string_view text);

}  // namespace quillmere
