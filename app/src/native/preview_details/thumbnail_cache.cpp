/*
 * Answers per-frame texture requests from `entries_`, where a key holds a texture, a pending job
 * or a failure. A missing key or a due retry goes to generate, which reads a cached picture at
 * once, starts a worker or queues the job. Workers send their results through the channel; drain
 * takes them in on a later call, uploads them or records the failure, and frees their slots, which
 * start_waiting_work then refills from the queue. Textures dropped from `entries_` wait in
 * `retired_` until drain sees a new pass.
 */
#include "native/preview_details/thumbnail_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "native/preview_details/thumbnail_files.h"
#include "native/preview_details/thumbnail_texture_upload.h"
#include "platform/processor_count.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

// Judged from the key alone, so insert_cache_entry and forget_lru always agree when they adjust
// `large_in_lru_`. The limit itself is not large: 320 is not, 321 is.
bool is_large_preview(const NativeThumbnailCacheKey& key) {
  return key.mode == NativeThumbnailMode::Preview && key.size > NativeThumbnailCache::large_preview_above;
}

bool is_in_frame_preview(const NativeThumbnailRequest& request) {
  return request.mode == NativeThumbnailMode::Preview && request.size >= NativeThumbnailCache::in_frame_preview_min &&
         request.size <= NativeThumbnailCache::in_frame_preview_max;
}

// Null for pending entries and failures, so retire can be given any entry.
NativeThumbnailTextureHandle texture_of(const NativeThumbnailCacheEntry& entry) {
  const auto* texture = std::get_if<NativeThumbnailTextureEntry>(&entry);
  return texture ? texture->texture : nullptr;
}

std::string texture_name(const NativeThumbnailRequest& request) {
  return "quicklook:" + std::string(native_thumbnail_mode_name(request.mode)) + ":" + std::to_string(request.size) +
         ":" + lossy_utf8(request.source.native());
}

}  // namespace

NativeThumbnailCache NativeThumbnailCache::create(NativeThumbnailGenerationTools tools) {
  // A temporary folder that cannot be named (TMPDIR set to a file) is /tmp.
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) temporary = "/tmp";
  const std::filesystem::path root =
      native_thumbnail_cache_root(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), temporary);
  native_delete_old_thumbnail_cache_versions(root);
  NativeThumbnailServiceParts parts;
  parts.root = root;
  // The tools live inside the generator, and since each job copies the generator, each worker has
  // its own copy of them.
  parts.generator = [tools = std::move(tools)](const NativeThumbnailRequest& request) {
    return generate_thumbnail_color_image(request, tools);
  };
  // The clock, spawner, cached reader and worker limit stay unset here; the constructor fills in
  // their defaults.
  parts.uploader = native_gl_thumbnail_uploader();
  return NativeThumbnailCache(std::move(parts));
}

NativeThumbnailCache::NativeThumbnailCache(NativeThumbnailServiceParts parts)
    : NativeThumbnailCache(platform::make_channel<NativeThumbnailGenerationResult>(), std::move(parts)) {}

// Takes the channel as a pair so that its two ends can be moved into separate members. Failure
// logging is on whenever ZQM_PERF_LOG exists, even with an empty value.
NativeThumbnailCache::NativeThumbnailCache(
    std::pair<platform::Sender<NativeThumbnailGenerationResult>, platform::Receiver<NativeThumbnailGenerationResult>>
        channel,
    NativeThumbnailServiceParts parts)
    : sender_(std::move(channel.first)),
      receiver_(std::move(channel.second)),
      root_(std::move(parts.root)),
      generator_(std::move(parts.generator)),
      uploader_(std::move(parts.uploader)),
      cached_reader_(std::move(parts.cached_reader)),
      now_(std::move(parts.now)),
      spawn_(std::move(parts.spawn)),
      worker_limit_(parts.worker_limit ? parts.worker_limit
                                       : native_thumbnail_worker_limit(platform::usable_processor_count())),
      log_failures_(std::getenv("ZQM_PERF_LOG") != nullptr) {
  if (!cached_reader_) {
    cached_reader_ = [](const NativeThumbnailRequest& request) {
      return native_read_cached_thumbnail_image(request.output_path);
    };
  }
  if (!now_) now_ = [] { return NativeThumbnailClock::now(); };
  if (!spawn_) spawn_ = [](std::function<void()> job) { platform::spawn_background_job(std::move(job)); };
}

std::optional<NativeThumbnailAnswer> NativeThumbnailCache::texture_for_request(NativeThumbnailFrame& frame,
                                                                               const NativeThumbnailRequest& request) {
  // Finished work is taken in first, so a result that has just arrived can answer this very
  // request, and the slots it frees go to waiting jobs before a new one competes for them.
  drain(frame);
  start_waiting_work();

  const NativeThumbnailCacheKey key = NativeThumbnailCacheKey::from_request(request);
  const auto now = now_();

  // Stays empty when nothing is to be started: the key has a texture, is pending, or failed and is
  // not due.
  std::optional<std::uint32_t> attempts_before;
  const auto found = entries_.find(key);
  if (found == entries_.end()) {
    attempts_before = 0;
  } else if (const auto* failure = std::get_if<NativeThumbnailFailure>(&found->second)) {
    // A retry is due from the exact moment of `retry_at`. With a limit of 3, a failure at attempt
    // 2 is tried once more; if that fails too it is recorded as attempt 3 and stays.
    const bool due =
        failure->transient && failure->attempt < attempt_limit && !(failure->retry_at && *failure->retry_at > now);
    if (due) attempts_before = failure->attempt;
  }
  if (attempts_before) generate(key, request, *attempts_before);

  // Looked up again because generate may have added or replaced the entry, which makes `found` and
  // the failure pointer unusable. An in-frame read may already have stored a texture.
  const auto answer = entries_.find(key);
  if (answer == entries_.end()) return std::nullopt;
  if (const auto* texture = std::get_if<NativeThumbnailTextureEntry>(&answer->second)) {
    return NativeThumbnailAnswer{texture->texture ? texture->texture->id() : 0, texture->width, texture->height};
  }
  if (const auto* failure = std::get_if<NativeThumbnailFailure>(&answer->second)) {
    if (failure->transient && failure->attempt < attempt_limit && failure->retry_at) {
      const auto wait = std::max(NativeThumbnailClock::duration::zero(), *failure->retry_at - now);
      // Brings the view back to ask again when the retry falls due. Rounding up matters: 2000.4 ms
      // becomes 2001, whereas 2000 would wake the frame just before the retry is allowed.
      frame.request_repaint_after(std::chrono::ceil<std::chrono::milliseconds>(wait));
    }
  }
  return std::nullopt;
}

void NativeThumbnailCache::take_finished_generations(NativeThumbnailFrame& frame) {
  drain(frame);
  start_waiting_work();
}

// `attempt` is the number of failures so far. It is kept in the pending entry, and one is added
// when the outcome is recorded.
void NativeThumbnailCache::generate(const NativeThumbnailCacheKey& key, const NativeThumbnailRequest& request,
                                    std::uint32_t attempt) {
  const bool in_frame = is_in_frame_preview(request);
  if (in_frame) {
    // Decoding a cached PNG is cheap enough for the frame; making one is not.
    if (auto cached = cached_reader_(request)) {
      store_image(key, request, *cached, attempt + 1);
      return;
    }
  }
  // With nothing running or waiting, the progress counts start over at 0 of 1; otherwise the job
  // joins the current batch. Pictures read within the frame have returned above and are not
  // counted.
  if (in_flight_ == 0 && queue_.empty()) {
    batch_done_ = 0;
    batch_total_ = 1;
  } else {
    ++batch_total_;
  }
  if (!held_ && in_flight_ < worker_limit_) {
    // The slot is reserved here, before the job starts, and given back when drain receives its
    // result.
    ++in_flight_;
    spawn_reserved_background_icon_generation(key, request);
  } else if (in_frame) {
    queue_.emplace_front(key, request);
  } else {
    queue_.emplace_back(key, request);
  }
  if (auto found = entries_.find(key); found != entries_.end()) retire(found->second);
  // The pending entry keeps later frames from starting the same key again. Writing it after the
  // spawn is harmless, since a result waits in the channel until the next drain.
  entries_.insert_or_assign(key, NativeThumbnailPendingEntry{attempt});
}

// All requests of one pass share a budget of 24 results, which bounds the uploads in a frame. Of
// 30 finished jobs, 24 are taken in now and 6 in the next pass.
void NativeThumbnailCache::drain(NativeThumbnailFrame& frame) {
  const std::uint64_t pass = frame.pass_number();
  if (last_pass_ != pass) {
    last_pass_ = pass;
    drained_this_pass_ = 0;
    // The frame that may still have drawn them has been shown.
    retired_.clear();
  } else if (drained_this_pass_ >= results_per_pass) {
    return;
  }
  std::size_t handled = 0;
  while (drained_this_pass_ < results_per_pass) {
    auto result = receiver_.try_receive();
    if (!result) break;
    if (in_flight_ > 0) --in_flight_;
    if (batch_done_ < batch_total_) ++batch_done_;
    if (result->image) {
      // The failure count is read from the pending entry, which has to happen before storing the
      // outcome replaces it.
      store_image(result->key, result->request, *result->image, pending_attempt(result->key) + 1);
    } else {
      record_failure(result->key, result->image.error(), pending_attempt(result->key) + 1, true);
    }
    ++drained_this_pass_;
    ++handled;
  }
  // Views that asked earlier in this pass may have got nothing, so another frame is needed to show
  // the new pictures and to take in results left over by the limit.
  if (handled > 0) frame.request_repaint();
}

void NativeThumbnailCache::hold_generations() { held_ = true; }

void NativeThumbnailCache::release_generations() {
  held_ = false;
  start_waiting_work();
}

// Fills every free slot from the head of the queue. The entries are already pending from generate,
// so only the slot count changes.
void NativeThumbnailCache::start_waiting_work() {
  while (!held_ && in_flight_ < worker_limit_ && !queue_.empty()) {
    auto [key, request] = std::move(queue_.front());
    queue_.pop_front();
    ++in_flight_;
    spawn_reserved_background_icon_generation(std::move(key), std::move(request));
  }
}

// The caller must already have raised `in_flight_`. The job owns copies of the sender and
// generator and does not capture `this`, so it never reaches into the cache, even if that is moved
// meanwhile.
void NativeThumbnailCache::spawn_reserved_background_icon_generation(NativeThumbnailCacheKey key,
                                                                     NativeThumbnailRequest request) {
  spawn_([sender = sender_, generator = generator_, key = std::move(key), request = std::move(request)]() mutable {
    // An exception has to become a result as well: drain frees a slot only on receiving one, so a
    // lost result would occupy its slot for good.
    auto image = catch_thumbnail_generation_panic(generator, request);
    sender.send(NativeThumbnailGenerationResult{std::move(key), std::move(request), std::move(image)});
  });
}

// Uploads on the calling thread, from drain or from an in-frame read. A missing uploader or a null
// texture is recorded as Other, which is transient, so the picture is generated again later,
// within the attempt limit.
void NativeThumbnailCache::store_image(const NativeThumbnailCacheKey& key, const NativeThumbnailRequest& request,
                                       const NativeColorImage& image, std::uint32_t attempt) {
  NativeThumbnailTextureHandle texture = uploader_ ? uploader_(image, texture_name(request)) : nullptr;
  if (!texture) {
    record_failure(key, IoError::make(ErrorKind::Other, "thumbnail texture could not be uploaded"), attempt, false);
    return;
  }
  insert_cache_entry(key, NativeThumbnailTextureEntry{std::move(texture), static_cast<float>(image.width),
                                                      static_cast<float>(image.height)});
}

// Gives 0 when the entry is gone or no longer pending, for instance after clear_all, so the
// arriving result counts as a first attempt.
std::uint32_t NativeThumbnailCache::pending_attempt(const NativeThumbnailCacheKey& key) const {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return 0;
  const auto* pending = std::get_if<NativeThumbnailPendingEntry>(&found->second);
  return pending ? pending->attempt : 0;
}

void NativeThumbnailCache::record_failure(const NativeThumbnailCacheKey& key, const IoError& error,
                                          std::uint32_t attempt, bool from_worker) {
  NativeThumbnailFailure failure = native_thumbnail_failure_from_error(error, attempt, now_());
  if (log_failures_ && from_worker) {
    std::fprintf(stderr, "[zqm-thumb] extract failed (%s) attempt %u: %s\n",
                 failure.transient ? "transient" : "permanent", failure.attempt, failure.message.c_str());
  }
  insert_cache_entry(key, std::move(failure));
}

// Keeps the list, its positions and the large count in step, and does nothing for an unlisted key.
// It leaves `entries_` alone; a caller that evicts must erase the entry itself.
void NativeThumbnailCache::forget_lru(const NativeThumbnailCacheKey& key) {
  if (auto position = lru_positions_.find(key); position != lru_positions_.end()) {
    if (is_large_preview(key)) --large_in_lru_;
    lru_.erase(position->second);
    lru_positions_.erase(position);
  }
}

void NativeThumbnailCache::insert_cache_entry(const NativeThumbnailCacheKey& key, NativeThumbnailCacheEntry entry) {
  const bool texture = std::holds_alternative<NativeThumbnailTextureEntry>(entry);
  if (auto found = entries_.find(key); found != entries_.end()) retire(found->second);
  entries_.insert_or_assign(key, std::move(entry));
  // Failures and pending entries take no place in the recency list and do not count towards the
  // limits.
  if (!texture) return;

  // Removing the key first avoids listing it twice when a texture is replaced. The order is that
  // of storing: texture_for_request does not move a key.
  forget_lru(key);
  lru_positions_.emplace(key, lru_.insert(lru_.end(), key));
  if (is_large_preview(key)) ++large_in_lru_;

  // A ninth large preview drops the large one stored longest ago and passes over smaller textures
  // ahead of it. The search must succeed, because a count above the limit means the list holds
  // large keys.
  while (large_in_lru_ > large_preview_limit) {
    const auto oldest = std::find_if(lru_.begin(), lru_.end(), is_large_preview);
    // A copy, because forget_lru destroys the list node while the key is still needed to find the
    // entry.
    const NativeThumbnailCacheKey evicted = *oldest;
    forget_lru(evicted);
    if (auto found = entries_.find(evicted); found != entries_.end()) {
      retire(found->second);
      entries_.erase(found);
    }
  }
  while (lru_.size() > texture_limit) {
    const NativeThumbnailCacheKey evicted = lru_.front();
    forget_lru(evicted);
    // A listed key may since have been given a failure or a pending entry, which must survive:
    // erasing a pending one would let the same job start twice.
    if (auto found = entries_.find(evicted);
        found != entries_.end() && std::holds_alternative<NativeThumbnailTextureEntry>(found->second)) {
      retire(found->second);
      entries_.erase(found);
    }
  }
}

void NativeThumbnailCache::retire(const NativeThumbnailCacheEntry& entry) {
  if (auto texture = texture_of(entry)) retired_.push_back(std::move(texture));
}

// Erases the pending entries of the dropped jobs, because one without a job would block its key
// forever. Running jobs are no longer in the queue and keep theirs. A key asked for again starts
// with no failures counted.
void NativeThumbnailCache::cancel_queued_background_icon_generations() {
  for (const auto& [key, request] : queue_) {
    if (auto found = entries_.find(key);
        found != entries_.end() && std::holds_alternative<NativeThumbnailPendingEntry>(found->second)) {
      entries_.erase(found);
    }
  }
  queue_.clear();
}

// Memory is emptied before the disk, so it is clear even when deleting the folder fails and that
// error is returned. `in_flight_` is not reset, because running workers still deliver and drain
// counts them down.
Status NativeThumbnailCache::clear_all() {
  for (const auto& [key, entry] : entries_) retire(entry);
  entries_.clear();
  lru_.clear();
  lru_positions_.clear();
  large_in_lru_ = 0;
  queue_.clear();
  std::error_code error;
  std::filesystem::remove_all(root_, error);
  if (error) return fail_code(error);
  return {};
}

const NativeThumbnailCacheEntry* NativeThumbnailCache::entry(const NativeThumbnailCacheKey& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

// False for an unknown or pending key and for a failure still waiting for its retry, so a caller
// can go on expecting a picture in those cases.
bool NativeThumbnailCache::gave_up_on(const NativeThumbnailRequest& request) const {
  const NativeThumbnailCacheEntry* found = entry(NativeThumbnailCacheKey::from_request(request));
  const auto* failure = found != nullptr ? std::get_if<NativeThumbnailFailure>(found) : nullptr;
  return failure != nullptr && !(failure->transient && failure->attempt < attempt_limit);
}

std::filesystem::path native_thumbnail_cache_root(const char* xdg_cache_home, const char* home,
                                                  const std::filesystem::path& temporary_folder) {
  std::filesystem::path caches;
  // Testing the first character also rejects an empty value, which then falls through to the home
  // folder.
  if (xdg_cache_home && xdg_cache_home[0] == '/') {
    caches = xdg_cache_home;
  } else if (home && *home) {
    caches = std::filesystem::path(home) / ".cache";
  } else {
    return temporary_folder / "quillmere-quicklook" / "v2";
  }
  return caches / "quillmere" / "quicklook" / "v2";
}

// The "v2" spared here must match the last folder name in native_thumbnail_cache_root; if only
// that one changed, the current cache would be deleted at each start. "v1" and "v10" go, while "v"
// and "v1b" stay. Errors are swallowed: a parent that cannot be listed ends the scan, and a folder
// that cannot be deleted is left behind.
void native_delete_old_thumbnail_cache_versions(const std::filesystem::path& root) {
  const std::filesystem::path parent = root.parent_path();
  std::error_code error;
  for (std::filesystem::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 2 || name[0] != 'v' || name == "v2" || !is_valid_utf8(name)) continue;
    if (!std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    // The entry's own type: a link named like a version is left alone.
    std::error_code type_error;
    if (!it->is_directory(type_error) || it->is_symlink(type_error)) continue;
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

NativeThumbnailFailure native_thumbnail_failure_from_error(const IoError& error, std::uint32_t attempt,
                                                           NativeThumbnailClock::time_point now) {
  const bool permanent = error.kind() == ErrorKind::NotFound || error.kind() == ErrorKind::InvalidData;
  NativeThumbnailFailure failure;
  failure.message = error.display_text();
  failure.attempt = attempt;
  failure.transient = !permanent;
  // Left unset for permanent errors, so no repaint is scheduled for them.
  if (!permanent) failure.retry_at = now + NativeThumbnailCache::retry_delay;
  return failure;
}

Result<NativeColorImage> catch_thumbnail_generation_panic(const NativeThumbnailGenerator& generator,
                                                          const NativeThumbnailRequest& request) {
  try {
    if (!generator) return fail(ErrorKind::Other, "thumbnail generation panicked");
    return generator(request);
  } catch (...) {
    return fail(ErrorKind::Other, "thumbnail generation panicked");
  }
}

// For example, 2 processors give 4 workers, 6 give 6 and 16 give 8.
std::size_t native_thumbnail_worker_limit(std::size_t processors) {
  if (processors == 0) return 4;
  return std::clamp<std::size_t>(processors, 4, 8);
}

}  // namespace quillmere::native
