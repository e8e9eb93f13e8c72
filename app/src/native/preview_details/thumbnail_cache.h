#pragma once
// The thumbnail service of a window. The views call texture_for_request in
// every frame in which an item is visible and draw the texture they get, or
// a built-in icon while they get nothing. The service keeps GPU textures in
// memory (at most 2048, at most 8 previews above 320 pixels), hands the work
// to up to 4-8 short-lived worker threads through an unbounded channel, and
// retries failures that may pass (not NotFound or InvalidData) twice, 3
// seconds apart at the earliest, while the item is still asked for.
//
// Nothing is generated in the frame. Previews of 129 to 320 pixels (the
// preview pane's first picture, the extra-large icons) are only read from a
// PNG already in the disk cache within the frame; a miss goes to the
// workers at the head of the queue.
//
// Only the interface thread touches the service; workers share nothing with
// it but the channel. A texture that leaves the memory cache is released at
// the next frame pass, never under a frame that may have drawn it. The
// generator, clock, texture uploader and thread spawner can be replaced, so
// the rules can be tested without threads or GL.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "io_error.h"
#include "native/navigation/thumbnail_request.h"
#include "native/preview_details/color_image.h"
#include "native/preview_details/thumbnail_generation.h"
#include "native/preview_details/thumbnail_requests.h"
#include "platform/background_job.h"

namespace quillmere::native {

using NativeThumbnailClock = std::chrono::steady_clock;

// A texture on the GPU, released when the last holder lets go.
class NativeThumbnailTexture {
 public:
  virtual ~NativeThumbnailTexture() = default;
  virtual std::uintptr_t id() const = 0;
};
using NativeThumbnailTextureHandle = std::shared_ptr<const NativeThumbnailTexture>;

using NativeThumbnailGenerator = std::function<Result<NativeColorImage>(const NativeThumbnailRequest&)>;
// Uploads a picture as a texture with linear filtering and no mipmaps; the
// name ("quicklook:{mode}:{size}:{path}") identifies it for debugging.
using NativeThumbnailUploader =
    std::function<NativeThumbnailTextureHandle(const NativeColorImage& image, const std::string& name)>;
// The in-frame read of a cached PNG: the picture when the request's output
// file exists and decodes (a damaged file is deleted).
using NativeThumbnailCachedReader = std::function<std::optional<NativeColorImage>(const NativeThumbnailRequest&)>;
using NativeThumbnailSpawner = std::function<void(std::function<void()> job)>;

// What the service needs of the frame: the toolkit's cumulative pass
// number and repaint requests.
class NativeThumbnailFrame {
 public:
  virtual ~NativeThumbnailFrame() = default;
  virtual std::uint64_t pass_number() const = 0;
  virtual void request_repaint() = 0;
  virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
};

struct NativeThumbnailFailure {
  std::string message;
  std::optional<NativeThumbnailClock::time_point> retry_at;
  std::uint32_t attempt = 1;  // failed attempts so far
  bool transient = false;
};

struct NativeThumbnailTextureEntry {
  NativeThumbnailTextureHandle texture;
  float width = 0;
  float height = 0;
};
struct NativeThumbnailPendingEntry {
  std::uint32_t attempt = 0;  // failed attempts before the one running
};
using NativeThumbnailCacheEntry =
    std::variant<NativeThumbnailTextureEntry, NativeThumbnailPendingEntry, NativeThumbnailFailure>;

struct NativeThumbnailGenerationResult {
  NativeThumbnailCacheKey key;
  NativeThumbnailRequest request;
  Result<NativeColorImage> image;
};

struct NativeThumbnailAnswer {
  std::uintptr_t texture_id = 0;
  float width = 0;
  float height = 0;
};

struct NativeThumbnailServiceParts {
  std::filesystem::path root;
  NativeThumbnailGenerator generator;
  NativeThumbnailUploader uploader;
  NativeThumbnailCachedReader cached_reader;              // default: the request's output file
  std::function<NativeThumbnailClock::time_point()> now;  // default: the steady clock
  NativeThumbnailSpawner spawn;                           // default: a detached thread per job
  std::size_t worker_limit = 0;                           // 0: processors clamped to 4..8
};

class NativeThumbnailCache {
 public:
  static constexpr std::size_t results_per_pass = 24;
  static constexpr std::uint32_t attempt_limit = 3;
  static constexpr std::chrono::seconds retry_delay{3};
  static constexpr std::size_t texture_limit = 2048;
  static constexpr std::size_t large_preview_limit = 8;
  static constexpr std::uint32_t large_preview_above = 320;
  static constexpr std::uint32_t in_frame_preview_min = 129;
  static constexpr std::uint32_t in_frame_preview_max = 320;

  // The window's service: the cache root from the environment (older cache
  // versions deleted), the real generator, OpenGL textures.
  static NativeThumbnailCache create(NativeThumbnailGenerationTools tools = {});

  explicit NativeThumbnailCache(NativeThumbnailServiceParts parts);
  NativeThumbnailCache(NativeThumbnailCache&&) = default;
  NativeThumbnailCache& operator=(NativeThumbnailCache&&) = default;

  // The per-frame call: the texture and its pixel size, or nothing yet.
  std::optional<NativeThumbnailAnswer> texture_for_request(NativeThumbnailFrame& frame,
                                                           const NativeThumbnailRequest& request);
  // Takes the finished work (within the pass's drain limit) and starts the
  // waiting work, as every request does: the frame loop calls it once a
  // frame, so results come in and the activity ends while no view asks.
  void take_finished_generations(NativeThumbnailFrame& frame);
  // Stores an entry; textures enter the recency list and the memory limits apply.
  void insert_cache_entry(const NativeThumbnailCacheKey& key, NativeThumbnailCacheEntry entry);
  // Drops the waiting work (a new folder is being listed); running workers
  // still deliver.
  void cancel_queued_background_icon_generations();
  // While held, new work waits in the queue and no worker starts: the
  // window's first frame is put on screen before its pictures are made.
  // Releasing starts the waiting work.
  void hold_generations();
  void release_generations();
  // "Clear icon cache": every entry, texture and queued job, then the whole
  // cache folder on disk.
  Status clear_all();

  const std::filesystem::path& root() const { return root_; }
  // The icon-extraction activity shows while this holds.
  bool busy() const { return !queue_.empty() || in_flight_ > 0; }
  std::size_t queued() const { return queue_.size(); }
  std::size_t in_flight() const { return in_flight_; }
  std::size_t batch_total() const { return batch_total_; }
  std::size_t batch_done() const { return batch_done_; }
  std::size_t worker_limit() const { return worker_limit_; }
  std::size_t texture_count() const { return lru_.size(); }
  const NativeThumbnailCacheEntry* entry(const NativeThumbnailCacheKey& key) const;
  // The request's picture failed and will not be tried again (an error that
  // lasts, or the attempts are used up): no picture is coming.
  bool gave_up_on(const NativeThumbnailRequest& request) const;

 private:
  NativeThumbnailCache(
      std::pair<platform::Sender<NativeThumbnailGenerationResult>, platform::Receiver<NativeThumbnailGenerationResult>>
          channel,
      NativeThumbnailServiceParts parts);
  void drain(NativeThumbnailFrame& frame);
  void start_waiting_work();
  void spawn_reserved_background_icon_generation(NativeThumbnailCacheKey key, NativeThumbnailRequest request);
  // `attempt`: the number this attempt has, should the upload fail.
  void store_image(const NativeThumbnailCacheKey& key, const NativeThumbnailRequest& request,
                   const NativeColorImage& image, std::uint32_t attempt);
  std::uint32_t pending_attempt(const NativeThumbnailCacheKey& key) const;
  void record_failure(const NativeThumbnailCacheKey& key, const IoError& error, std::uint32_t attempt,
                      bool from_worker);
  void generate(const NativeThumbnailCacheKey& key, const NativeThumbnailRequest& request, std::uint32_t attempt);
  void forget_lru(const NativeThumbnailCacheKey& key);
  // Keeps a dropped texture until the next frame pass: the current frame may
  // already have drawn it.
  void retire(const NativeThumbnailCacheEntry& entry);

  using KeyHash = NativeThumbnailCacheKeyHash;
  using Recency = std::list<NativeThumbnailCacheKey>;

  platform::Sender<NativeThumbnailGenerationResult> sender_;
  platform::Receiver<NativeThumbnailGenerationResult> receiver_;
  std::filesystem::path root_;
  std::deque<std::pair<NativeThumbnailCacheKey, NativeThumbnailRequest>> queue_;
  Recency lru_;
  std::unordered_map<NativeThumbnailCacheKey, Recency::iterator, KeyHash> lru_positions_;
  // The large previews among `lru_`, kept as they enter and leave it, so that
  // an insert need not count a list of up to texture_limit keys.
  std::size_t large_in_lru_ = 0;
  std::unordered_map<NativeThumbnailCacheKey, NativeThumbnailCacheEntry, KeyHash> entries_;
  std::size_t in_flight_ = 0;
  bool held_ = false;
  std::size_t batch_total_ = 0;
  std::size_t batch_done_ = 0;
  std::optional<std::uint64_t> last_pass_;
  std::size_t drained_this_pass_ = 0;
  std::vector<NativeThumbnailTextureHandle> retired_;

  NativeThumbnailGenerator generator_;
  NativeThumbnailUploader uploader_;
  NativeThumbnailCachedReader cached_reader_;
  std::function<NativeThumbnailClock::time_point()> now_;
  NativeThumbnailSpawner spawn_;
  std::size_t worker_limit_;
  bool log_failures_;
};

// The cache root: $XDG_CACHE_HOME (unset, empty or relative: ~/.cache), then
// "quillmere/quicklook/v2"; without a home folder, the temporary
// folder's "quillmere-quicklook/v2".
std::filesystem::path native_thumbnail_cache_root(const char* xdg_cache_home, const char* home,
                                                  const std::filesystem::path& temporary_folder);

// Deletes the folders of older cache versions beside the root ("v" and
// digits only, not "v2"); only real folders, never through a symbolic link.
void native_delete_old_thumbnail_cache_versions(const std::filesystem::path& root);

// NotFound and InvalidData are permanent; everything else is retried after 3 seconds.
NativeThumbnailFailure native_thumbnail_failure_from_error(const IoError& error, std::uint32_t attempt,
                                                           NativeThumbnailClock::time_point now);

// Runs the generator and turns an exception into Other "thumbnail generation panicked".
Result<NativeColorImage> catch_thumbnail_generation_panic(const NativeThumbnailGenerator& generator,
                                                          const NativeThumbnailRequest& request);

// Processors clamped to 4..8; 4 when unknown (0).
std::size_t native_thumbnail_worker_limit(std::size_t processors);

}  // namespace quillmere::native
