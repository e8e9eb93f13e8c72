#pragma once
// The views' icon requests kept from one frame to the next. Building a
// request makes its cache paths and hashes them, for every visible row in
// every frame; a row seen in the frame before finds its request here
// instead. A request is kept while its row stays on screen (one frame
// without being asked drops it), made again when the entry's kind or time
// changes, and all are dropped with the folders' custom-icon answers.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

#include "model/file_entry.h"
#include "native/navigation/thumbnail_request.h"

namespace quillmere::native {

class NativeIconRequestMemo {
 public:
  // The entry's request at `size`: the kept one, else `make()`'s, kept. A
  // request is found by the entry's place in memory and its size, and only
  // taken when the entry there still has its path, kind and time.
  template <class Make>
  const std::optional<NativeThumbnailRequest>& request_for(const FileEntry& entry, std::uint32_t size, Make&& make) {
    auto [at, added] = kept_.try_emplace(Key{&entry, size});
    Kept& kept = at->second;
    if (added || !kept.matches(entry)) {
      ++made_;
      kept = Kept::of(entry, make());
    }
    kept.frame = frame_;
    return kept.request;
  }

  // A new frame: what neither this frame nor the last one asked is dropped.
  void begin_frame() {
    ++frame_;
    std::erase_if(kept_, [this](const auto& item) { return item.second.frame + 1 < frame_; });
  }
  void forget() { kept_.clear(); }
  // How many requests were made rather than found, for tests.
  std::uint64_t made() const { return made_; }

 private:
  using Key = std::pair<const FileEntry*, std::uint32_t>;
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<const void*>()(key.first) ^ (static_cast<std::size_t>(key.second) << 1);
    }
  };
  struct Kept {
    std::filesystem::path path;
    std::optional<FileTime> modified;
    bool is_dir = false;
    FileKind kind = FileKind::Other;
    std::optional<NativeThumbnailRequest> request;
    std::uint64_t frame = 0;

    static Kept of(const FileEntry& entry, std::optional<NativeThumbnailRequest> request) {
      return {entry.path(), entry.modified, entry.is_dir, entry.kind, std::move(request), 0};
    }
    bool matches(const FileEntry& entry) const {
      return modified == entry.modified && is_dir == entry.is_dir && kind == entry.kind && entry.path_is(path);
    }
  };

  std::unordered_map<Key, Kept, KeyHash> kept_;
  std::uint64_t frame_ = 0;
  std::uint64_t made_ = 0;
};

}  // namespace quillmere::native
