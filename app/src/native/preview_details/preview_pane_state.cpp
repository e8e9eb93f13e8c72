/*
 * Hashes the sampled text, files finished reads and looks them up. A result from the read jobs
 * goes through accept_read into the cache for its kind, where text_sample and archive_summary find
 * it by file version. accept_read stores a sample or summary without asking whether its file is
 * still selected; the version test in the lookups keeps it from being taken for another file's.
 */
#include "native/preview_details/preview_pane_state.h"

#include <bit>
#include <cstring>

#include "shell/window_shell.h"

namespace quillmere::native {

namespace {

struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL;
  std::uint64_t v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL;
  std::uint64_t v3 = 0x7465646279746573ULL;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void compress(std::uint64_t word) {
    v3 ^= word;
    round();
    v0 ^= word;
  }
};

// Built by shifts, so the hash is the same on hosts of either byte order; count is at most 8.
std::uint64_t little_endian_word(const unsigned char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return word;
}

}  // namespace

std::uint64_t native_markdown_text_hash(std::string_view text) {
  SipState state;  // both keys zero: the constants alone
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size() + 1;  // the closing 0xFF
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) state.compress(little_endian_word(bytes + at, 8));
  unsigned char tail[8] = {};
  const std::size_t left = text.size() - at;
  std::memcpy(tail, bytes + at, left);
  tail[left] = 0xFF;
  // The top byte of the last word holds the length. With 7 bytes left the 0xFF already sits there,
  // so the length needs a word of its own. A text of 10 bytes leaves 2, and one word takes them,
  // the 0xFF and the length 11.
  if (left + 1 == 8) {
    state.compress(little_endian_word(tail, 8));
    std::memset(tail, 0, sizeof tail);
    state.compress((static_cast<std::uint64_t>(length) & 0xFF) << 56);
  } else {
    state.compress(little_endian_word(tail, 8) | ((static_cast<std::uint64_t>(length) & 0xFF) << 56));
  }
  state.v2 ^= 0xFF;
  for (int i = 0; i < 3; ++i) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

NativePreviewReadJobs native_preview_read_jobs_for_window() {
  return NativePreviewReadJobs(native_run_preview_read, platform::spawn_background_job,
                               [] { shell::request_window_repaint_from_any_thread(); });
}

// Null means not read for this version; a failed read is cached too and comes back as its error.
// The pointer holds until text_cache is replaced or reset.
const Result<NativeTextPreviewSample>* NativePreviewPaneState::text_sample(
    const NativePreviewFileVersion& version) const {
  if (!text_cache || !(text_cache->version == version)) return nullptr;
  return &text_cache->result;
}

const Result<ArchivePreviewSummary>* NativePreviewPaneState::archive_summary(
    const NativePreviewFileVersion& version) const {
  if (!archive_cache || !(archive_cache->version == version)) return nullptr;
  return &archive_cache->result;
}

std::optional<Result<std::string>> NativePreviewPaneState::accept_read(NativePreviewReadResult result) {
  switch (result.key.kind) {
    case NativePreviewReadKind::TextSample:
      // std::get throws when the value's type does not fit the kind, so a reader must pair them as
      // native_run_preview_read does.
      text_cache = NativePreviewTextCache{std::move(result.key.version),
                                          std::get<Result<NativeTextPreviewSample>>(std::move(result.value))};
      return std::nullopt;
    case NativePreviewReadKind::ArchiveSummary:
      archive_cache = NativeArchivePreviewCache{std::move(result.key.version),
                                                std::get<Result<ArchivePreviewSummary>>(std::move(result.value))};
      return std::nullopt;
    case NativePreviewReadKind::PdfPageCount:
      pdf_page_count = std::pair(std::move(result.key.version), std::get<std::optional<std::size_t>>(result.value));
      return std::nullopt;
    case NativePreviewReadKind::ArchiveListing:
      // A listing that is no longer awaited is dropped; the reset lets each request yield one
      // listing at most.
      if (!awaited_listing || !(*awaited_listing == result.key.version)) return std::nullopt;
      awaited_listing.reset();
      return std::get<Result<std::string>>(std::move(result.value));
  }
  return std::nullopt;
}

}  // namespace quillmere::native
