/*
 * Drives the thumbnail cache one step at a time. The fixture replaces picture making, texture
 * upload, the disk read, the clock and the start of workers, so nothing happens behind a test's
 * back. A request without a ready picture starts a job or waits in the queue; run_jobs carries out
 * the started jobs, and a request in a later pass takes their results and starts waiting work.
 * That is why tests raise frame.pass between run_jobs and the next request. The last tests check
 * plain rules, and one uses real threads.
 */
#include "native/preview_details/thumbnail_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <thread>

#include "core/support/temp_folder.h"
#include "picture_fixtures.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quillmere::testing::TempFolder;

// Records what the cache asks of a frame. The pass number moves only when a test raises it, which
// is how a test tells a new frame from a second request in the same one.
class FakeFrame final : public NativeThumbnailFrame {
 public:
  std::uint64_t pass_number() const override { return pass; }
  void request_repaint() override { ++repaints; }
  void request_repaint_after(std::chrono::milliseconds delay) override { delays.push_back(delay); }

  std::uint64_t pass = 1;
  int repaints = 0;
  std::vector<std::chrono::milliseconds> delays;
};

class FakeTexture final : public NativeThumbnailTexture {
 public:
  // The caller's count goes up here and down in the destructor, so it shows how many textures are
  // still held anywhere, not just how many the cache lists.
  FakeTexture(int& alive, std::uintptr_t id) : alive_(alive), id_(id) { ++alive_; }
  ~FakeTexture() override { --alive_; }
  std::uintptr_t id() const override { return id_; }

 private:
  // A reference, so the count has to outlive the texture.
  int& alive_;
  std::uintptr_t id_;
};

// A service whose workers run only when the test says so, with a clock the
// test moves and textures it counts.
class ThumbnailService : public ::testing::Test {
 protected:
  // The lambdas capture the fixture, so a test can change outcomes, the clock or the disk answer
  // after the cache was made. A worker limit of 0 leaves the number to the cache.
  NativeThumbnailCache make(std::size_t worker_limit = 0) {
    NativeThumbnailServiceParts parts;
    parts.root = temp / "cache" / "v2";
    parts.generator = [this](const NativeThumbnailRequest& request) -> Result<NativeColorImage> {
      // Counted before any failure, so generated is the number of attempts, not of pictures.
      ++generated;
      if (request.source == "/throws") throw std::runtime_error("boom");
      if (auto found = outcomes.find(request.source.string()); found != outcomes.end()) {
        if (!found->second.empty()) {
          const auto error = found->second.front();
          // The last answer is never removed, so a list with one error fails at every attempt.
          if (found->second.size() > 1) found->second.erase(found->second.begin());
          // An empty optional in the list means that this attempt succeeds.
          if (error) return std::unexpected(*error);
        }
      }
      // Half as high as wide, so that tests can tell the picture's own size from the square that
      // was asked for.
      return testing::solid_image(request.size, request.size / 2, {1, 2, 3});
    };
    parts.uploader = [this](const NativeColorImage&, const std::string& name) -> NativeThumbnailTextureHandle {
      names.push_back(name);
      return std::make_shared<FakeTexture>(textures_alive, ++next_texture);
    };
    parts.cached_reader = [this](const NativeThumbnailRequest& request) -> std::optional<NativeColorImage> {
      // Counted even when nothing is found, which separates a disk read that missed from one that
      // was never tried.
      ++cached_reads;
      if (!cached_on_disk) return std::nullopt;
      return testing::solid_image(request.size, request.size, {9, 9, 9});
    };
    parts.now = [this] { return now; };
    parts.spawn = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    parts.worker_limit = worker_limit;
    return NativeThumbnailCache(std::move(parts));
  }

  // Runs the workers started so far, in the order they started.
  void run_jobs() {
    // Taken out of the member first because a job may start another one, which would grow the
    // vector during the loop. Such a job waits for the next call.
    auto running = std::move(jobs);
    jobs.clear();
    for (auto& job : running) job();
  }

  static NativeThumbnailRequest request(const std::string& source, std::uint32_t size = 64,
                                        NativeThumbnailMode mode = NativeThumbnailMode::Icon) {
    return native_thumbnail_request_for_source_path_with_resource_and_version(source, "/cache", mode, size, {}, {})
        .value();
  }
  static NativeThumbnailRequest icon(int i) { return request("/f/" + std::to_string(i) + ".txt"); }
  static NativeThumbnailRequest preview(const std::string& source, std::uint32_t size) {
    return request(source, size, NativeThumbnailMode::Preview);
  }
  static NativeThumbnailCacheKey key(const NativeThumbnailRequest& request) {
    return NativeThumbnailCacheKey::from_request(request);
  }
  static NativeThumbnailTextureEntry texture_entry(int& alive, std::uintptr_t id) {
    return NativeThumbnailTextureEntry{std::make_shared<FakeTexture>(alive, id), 4, 4};
  }

  TempFolder temp;
  FakeFrame frame;
  std::vector<std::function<void()>> jobs;
  // Errors the generator answers for a source, one per attempt (the last repeats).
  std::map<std::string, std::vector<std::optional<IoError>>> outcomes;
  NativeThumbnailClock::time_point now{std::chrono::hours(1)};
  int generated = 0;
  int cached_reads = 0;
  // Decides whether the replaced disk read finds a picture or misses.
  bool cached_on_disk = false;
  int textures_alive = 0;
  std::uintptr_t next_texture = 0;
  std::vector<std::string> names;
};

TEST_F(ThumbnailService, AHundredIconsStartTheWorkersAndWaitInTheQueue) {
  NativeThumbnailCache cache = make();
  const std::size_t limit = cache.worker_limit();
  EXPECT_GE(limit, 4u);
  EXPECT_LE(limit, 8u);
  // The first few requests each start a worker and the others queue up, so the running and the
  // waiting ones add up to 100.
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(cache.texture_for_request(frame, icon(i)));
  EXPECT_EQ(jobs.size(), limit);
  EXPECT_EQ(cache.queued(), 100 - limit);
  EXPECT_EQ(cache.in_flight(), limit);
  EXPECT_EQ(cache.batch_total(), 100u);
  EXPECT_TRUE(cache.busy());

  // Each round finishes the running workers, and the one request after it takes their results and
  // lets waiting icons start. With 4 workers that is 25 rounds; the bound of 200 turns a cache
  // that never gets done into a failure instead of an endless loop.
  for (int frames = 0; cache.busy() && frames < 200; ++frames) {
    run_jobs();
    ++frame.pass;
    cache.texture_for_request(frame, icon(0));
  }
  EXPECT_FALSE(cache.busy());
  EXPECT_EQ(cache.batch_done(), 100u);
  // icon(0) was asked for in every round, yet each icon was made once.
  EXPECT_EQ(generated, 100);
  for (int i = 0; i < 100; ++i) {
    auto answer = cache.texture_for_request(frame, icon(i));
    ASSERT_TRUE(answer) << i;
    EXPECT_EQ(answer->width, 64.0f);
    EXPECT_EQ(answer->height, 32.0f);
  }
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check.
  EXPECT_EQ(names.front().rfind("quicklook:Icon:64:/f/", 0), 0u) << names.front();
}

TEST_F(ThumbnailService, HeldWorkWaitsInTheQueueUntilReleased) {
  NativeThumbnailCache cache = make(2);
  cache.hold_generations();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(cache.texture_for_request(frame, icon(i)));
  // While work is held, even taking results must not start a worker.
  cache.take_finished_generations(frame);
  EXPECT_TRUE(jobs.empty());
  EXPECT_EQ(cache.queued(), 3u);
  EXPECT_TRUE(cache.busy());
  // Released: the workers start in the order asked, up to the limit.
  cache.release_generations();
  EXPECT_EQ(jobs.size(), 2u);
  EXPECT_EQ(cache.queued(), 1u);
  // The two finished workers free their places only when their results are taken; the third icon
  // starts then. The direct call takes them without a new pass.
  run_jobs();
  cache.take_finished_generations(frame);
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(cache.texture_for_request(frame, icon(0)));
}

TEST_F(ThumbnailService, AtMost24ResultsAreTakenInOnePass) {
  // One worker for each of the 30 icons, so all of them finish in a single run_jobs and more
  // results are ready than one pass may take.
  NativeThumbnailCache cache = make(30);
  for (int i = 0; i < 30; ++i) cache.texture_for_request(frame, icon(i));
  run_jobs();
  ++frame.pass;
  cache.texture_for_request(frame, icon(0));
  EXPECT_EQ(cache.texture_count(), 24u);
  // Six results are left over, and without a repaint no later pass might come to take them.
  EXPECT_EQ(frame.repaints, 1);
  cache.texture_for_request(frame, icon(1));  // the same pass: nothing more
  EXPECT_EQ(cache.texture_count(), 24u);
  ++frame.pass;
  cache.texture_for_request(frame, icon(0));
  EXPECT_EQ(cache.texture_count(), 30u);
  EXPECT_EQ(cache.batch_done(), 30u);
  // The second pass took the last six and asked for a repaint as well.
  EXPECT_EQ(frame.repaints, 2);
}

TEST_F(ThumbnailService, InFramePreviewsOnlyReadTheDiskCache) {
  NativeThumbnailCache cache = make(1);
  // With a picture on disk, a preview of the right size is answered in the call itself and needs
  // no worker.
  cached_on_disk = true;
  auto answer = cache.texture_for_request(frame, preview("/p/a.png", 320));
  ASSERT_TRUE(answer);  // in this very frame
  EXPECT_EQ(answer->width, 320.0f);
  EXPECT_TRUE(jobs.empty());

  // Sizes outside 129..320 never read in the frame.
  for (std::uint32_t size : {128u, 321u}) {
    const int reads = cached_reads;
    EXPECT_FALSE(cache.texture_for_request(frame, preview("/p/b" + std::to_string(size) + ".png", size)));
    EXPECT_EQ(cached_reads, reads) << size;
  }
  // The only worker went to the first of the two.
  ASSERT_EQ(jobs.size(), 1u);  // 128 runs, 321 waits
  EXPECT_EQ(cache.queued(), 1u);

  // A miss goes to the workers, ahead of what waits.
  cached_on_disk = false;
  EXPECT_FALSE(cache.texture_for_request(frame, preview("/p/c.png", 256)));
  // The new miss and the 321 preview wait; the checks below show which goes first.
  EXPECT_EQ(cache.queued(), 2u);
  run_jobs();
  ++frame.pass;
  // Any request in the new pass takes the finished 128 preview and frees the worker, and icon(0)
  // itself joins the queue.
  cache.texture_for_request(frame, icon(0));
  run_jobs();  // the next worker took the 256-pixel preview
  ++frame.pass;
  EXPECT_TRUE(cache.texture_for_request(frame, preview("/p/c.png", 256)));
  // The 321 preview was asked for earlier than the 256 one, yet its worker has not run.
  EXPECT_FALSE(cache.texture_for_request(frame, preview("/p/b321.png", 321)));
}

TEST_F(ThumbnailService, PermanentFailuresStayAndPassingOnesAreRetriedTwice) {
  NativeThumbnailCache cache = make(8);
  outcomes["/f/gone.txt"] = {IoError::make(ErrorKind::NotFound, "gone")};
  outcomes["/f/slow.txt"] = {IoError::make(ErrorKind::TimedOut, "slow")};
  const auto gone = request("/f/gone.txt"), slow = request("/f/slow.txt");
  // Both start at once with 8 workers, so the two kinds of failure come back in the same pass.
  cache.texture_for_request(frame, gone);
  cache.texture_for_request(frame, slow);
  run_jobs();
  ++frame.pass;
  EXPECT_FALSE(cache.texture_for_request(frame, gone));
  const auto* failure = std::get_if<NativeThumbnailFailure>(cache.entry(key(gone)));
  ASSERT_TRUE(failure);
  EXPECT_FALSE(failure->transient);
  // No time to try again is set, since a missing file is not expected to come back by itself.
  EXPECT_FALSE(failure->retry_at);
  // No picture is coming for it: the preview can say so at once.
  EXPECT_TRUE(cache.gave_up_on(gone));

  for (std::uint32_t attempt = 1; attempt <= 3; ++attempt) {
    // Cleared so that the check below counts only what this round asks for.
    frame.delays.clear();
    EXPECT_FALSE(cache.texture_for_request(frame, slow));
    failure = std::get_if<NativeThumbnailFailure>(cache.entry(key(slow)));
    ASSERT_TRUE(failure) << attempt;
    EXPECT_EQ(failure->attempt, attempt);
    EXPECT_TRUE(failure->transient);
    // Given up only once the last attempt failed.
    EXPECT_EQ(cache.gave_up_on(slow), attempt == 3) << attempt;
    // After the third failure there is no further wait to check, and the test after the loop shows
    // that none was asked for.
    if (attempt == 3) break;
    // Not before 3 seconds have passed; a repaint is asked for then.
    ASSERT_EQ(frame.delays.size(), 1u);
    EXPECT_EQ(frame.delays.front(), 3000ms);
    // 1 second is too early, and the 2 seconds added below reach exactly 3, when the next attempt
    // is due. The retry is started by a request, not by the clock alone.
    now += 1s;
    cache.texture_for_request(frame, slow);
    EXPECT_TRUE(jobs.empty());
    now += 2s;
    cache.texture_for_request(frame, slow);
    ASSERT_EQ(jobs.size(), 1u) << attempt;
    // The failure gives way to a pending entry while the retry runs, so a picture may still come.
    EXPECT_TRUE(std::holds_alternative<NativeThumbnailPendingEntry>(*cache.entry(key(slow))));
    EXPECT_FALSE(cache.gave_up_on(slow));
    run_jobs();
    ++frame.pass;
  }
  EXPECT_TRUE(frame.delays.empty());  // three attempts: no more repaints for it
  // Long past any retry time, so only the limit of three attempts keeps new jobs from starting.
  now += 1h;
  for (int i = 0; i < 5; ++i) {
    cache.texture_for_request(frame, slow);
    cache.texture_for_request(frame, gone);
  }
  EXPECT_TRUE(jobs.empty());
  // One attempt for the missing file and three for the slow one.
  EXPECT_EQ(generated, 4);
}

TEST_F(ThumbnailService, APanicOfTheGeneratorIsAFailureThatMayPass) {
  NativeThumbnailCache cache = make(8);
  cache.texture_for_request(frame, request("/throws"));
  // The exception must be caught inside the job, or it would leave run_jobs and end the test here.
  run_jobs();
  ++frame.pass;
  // An unrelated icon is enough, because the first request of a pass takes all waiting results
  // within the limit.
  cache.texture_for_request(frame, icon(0));
  const auto* failure = std::get_if<NativeThumbnailFailure>(cache.entry(key(request("/throws"))));
  ASSERT_TRUE(failure);
  // The text of the exception, "boom", does not appear in the entry.
  EXPECT_EQ(failure->message, "thumbnail generation panicked");
  EXPECT_TRUE(failure->transient);
}

TEST_F(ThumbnailService, FailuresAreLoggedWhenAskedFor) {
  ::setenv("ZQM_PERF_LOG", "1", 1);
  // The variable is set only while the cache is made, so the choice has to be made by then and
  // kept.
  NativeThumbnailCache cache = make(8);
  ::unsetenv("ZQM_PERF_LOG");
  outcomes["/f/bad.txt"] = {IoError::make(ErrorKind::InvalidData, "unsupported image format")};
  cache.texture_for_request(frame, request("/f/bad.txt"));
  run_jobs();
  ++frame.pass;
  ::testing::internal::CaptureStderr();
  // Capturing starts after the job has run, so the line must be written when the result is taken,
  // not by the worker.
  cache.texture_for_request(frame, icon(0));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[zqm-thumb] extract failed (permanent) attempt 1: unsupported image format\n");
}

TEST_F(ThumbnailService, LargePreviewsAndTexturesBeyondTheLimitsAreEvicted) {
  NativeThumbnailCache cache = make(8);
  // Nine previews of 400, one more than the eight large ones the cache keeps.
  for (int i = 0; i < 9; ++i)
    cache.insert_cache_entry(key(preview("/p/" + std::to_string(i), 400)), texture_entry(textures_alive, i));
  // 320 is the largest size that does not count as large, so this entry takes none of the eight
  // places.
  cache.insert_cache_entry(key(preview("/p/small", 320)), texture_entry(textures_alive, 100));
  cache.insert_cache_entry(key(icon(1)), texture_entry(textures_alive, 101));
  EXPECT_EQ(cache.entry(key(preview("/p/0", 400))), nullptr);  // the oldest large one
  EXPECT_NE(cache.entry(key(preview("/p/1", 400))), nullptr);
  // Eleven were made and the cache lists ten; the evicted texture is kept until the next pass.
  EXPECT_EQ(textures_alive, 11);  // this frame may have drawn it
  ++frame.pass;
  EXPECT_TRUE(cache.texture_for_request(frame, icon(1)));
  EXPECT_EQ(textures_alive, 10);
  // The ninth large one again, so the oldest left, number 1, goes. The small preview stays
  // although it was stored earlier than this one.
  cache.insert_cache_entry(key(preview("/p/9", 1024)), texture_entry(textures_alive, 102));
  EXPECT_EQ(cache.entry(key(preview("/p/1", 400))), nullptr);
  EXPECT_NE(cache.entry(key(preview("/p/small", 320))), nullptr);

  NativeThumbnailCache many = make(8);
  int alive = 0;
  // Fills the cache exactly to its limit of 2048 textures, with nothing evicted yet.
  for (int i = 0; i < 2048; ++i) many.insert_cache_entry(key(icon(i)), texture_entry(alive, i));
  EXPECT_EQ(many.texture_count(), 2048u);
  many.insert_cache_entry(key(icon(0)), texture_entry(alive, 5000));  // stored again: now the newest
  many.insert_cache_entry(key(icon(2048)), texture_entry(alive, 2048));
  EXPECT_EQ(many.texture_count(), 2048u);
  EXPECT_NE(many.entry(key(icon(0))), nullptr);
  // Number 1 became the oldest when 0 was stored again, so 2048 pushed it out.
  EXPECT_EQ(many.entry(key(icon(1))), nullptr);
  ++frame.pass;
  many.texture_for_request(frame, icon(0));
  // 2050 textures were made; the replaced one and the evicted one are released with the new pass.
  EXPECT_EQ(alive, 2048);
}

// The large previews are counted as they enter and leave the recency list:
// one stored again, one pushed out by the texture limit and a cleared cache
// leave no count behind that would evict a newer one early.
TEST_F(ThumbnailService, EveryWayOutOfTheRecencyListLowersTheLargePreviewCount) {
  int alive = 0;
  const auto large = [](int i) { return key(preview("/p/" + std::to_string(i), 400)); };
  // Tells whether every large preview from one number to the other, both included, is still in the
  // cache.
  const auto large_held = [&](NativeThumbnailCache& cache, int from, int to) {
    for (int i = from; i <= to; ++i) {
      if (cache.entry(large(i)) == nullptr) return false;
    }
    return true;
  };

  NativeThumbnailCache again = make(8);
  // Stored three times but held once. If each store counted, the seven below would bring the count
  // to 10 and evict entries early.
  for (int round = 0; round < 3; ++round) again.insert_cache_entry(large(0), texture_entry(alive, 1));
  for (int i = 1; i < 8; ++i) again.insert_cache_entry(large(i), texture_entry(alive, 1));
  EXPECT_TRUE(large_held(again, 0, 7));
  // The ninth distinct preview is the first that exceeds the limit.
  again.insert_cache_entry(large(8), texture_entry(alive, 1));
  EXPECT_EQ(again.entry(large(0)), nullptr);
  EXPECT_TRUE(large_held(again, 1, 8));

  NativeThumbnailCache pushed = make(8);
  pushed.insert_cache_entry(large(0), texture_entry(alive, 1));
  // With the preview before them these make 2049 textures, so the preview is removed by the
  // texture limit, not by the limit on large ones.
  for (int i = 0; i < 2048; ++i) pushed.insert_cache_entry(key(icon(i)), texture_entry(alive, 1));
  EXPECT_EQ(pushed.entry(large(0)), nullptr);  // the oldest texture of all
  // All eight fit only if the removed preview is no longer counted.
  for (int i = 1; i <= 8; ++i) pushed.insert_cache_entry(large(i), texture_entry(alive, 1));
  EXPECT_TRUE(large_held(pushed, 1, 8));

  NativeThumbnailCache cleared = make(8);
  for (int i = 0; i < 8; ++i) cleared.insert_cache_entry(large(i), texture_entry(alive, 1));
  ASSERT_TRUE(cleared.clear_all());
  // Eight new numbers, so a count left from before clear_all would evict some of them.
  for (int i = 10; i < 18; ++i) cleared.insert_cache_entry(large(i), texture_entry(alive, 1));
  EXPECT_TRUE(large_held(cleared, 10, 17));
}

TEST_F(ThumbnailService, CancellingDropsWaitingWorkButRunningWorkersDeliver) {
  NativeThumbnailCache cache = make(4);
  for (int i = 0; i < 10; ++i) cache.texture_for_request(frame, icon(i));
  // Icons 0 to 3 are running and 4 to 9 are waiting; only the waiting six are dropped.
  cache.cancel_queued_background_icon_generations();
  EXPECT_EQ(cache.queued(), 0u);
  EXPECT_EQ(cache.in_flight(), 4u);
  // A dropped icon leaves no pending entry behind, which would keep a later request from starting
  // it.
  EXPECT_EQ(cache.entry(key(icon(9))), nullptr);
  EXPECT_NE(cache.entry(key(icon(3))), nullptr);
  run_jobs();
  ++frame.pass;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(cache.texture_for_request(frame, icon(i))) << i;
  EXPECT_EQ(cache.in_flight(), 0u);
  // Asked again, a dropped item is made anew.
  cache.texture_for_request(frame, icon(9));
  EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(ThumbnailService, ClearingEverythingWhileWorkersRun) {
  NativeThumbnailCache cache = make(4);
  // An older file on disk, to show that clearing removes the folder as well as what is in memory.
  temp.file("cache/v2/icon-64/old.png", "png");
  cache.insert_cache_entry(key(icon(100)), texture_entry(textures_alive, 1));
  for (int i = 0; i < 6; ++i) cache.texture_for_request(frame, icon(i));
  ASSERT_TRUE(cache.clear_all());
  // The versioned folder goes, but its parent stays.
  EXPECT_FALSE(fs::exists(temp / "cache" / "v2"));
  EXPECT_TRUE(fs::exists(temp / "cache"));
  EXPECT_EQ(cache.queued(), 0u);
  // Icon 0 loses its entry although its worker is still running.
  EXPECT_EQ(cache.entry(key(icon(0))), nullptr);
  EXPECT_EQ(cache.entry(key(icon(100))), nullptr);
  EXPECT_EQ(textures_alive, 1);  // until the frame that may have drawn it is over
  run_jobs();
  ++frame.pass;
  cache.texture_for_request(frame, icon(100));
  // Icons 0 to 3; the two that were waiting are gone and nothing made them.
  EXPECT_EQ(cache.texture_count(), 4u);  // what the running workers made is stored again
  // The texture of icon 100 was released with the new pass, so just the four new ones remain.
  EXPECT_EQ(textures_alive, 4);
}

TEST(ThumbnailServiceThreads, WorkersOnRealThreadsDeliverThroughTheChannel) {
  // No clock, disk read or way to start a job is set here, so the cache uses its own.
  NativeThumbnailServiceParts parts;
  parts.root = "/nonexistent/v2";
  parts.generator = [](const NativeThumbnailRequest& request) -> Result<NativeColorImage> {
    std::this_thread::sleep_for(5ms);
    return testing::solid_image(request.size, request.size, {0, 0, 0});
  };
  parts.uploader = [](const NativeColorImage&, const std::string&) -> NativeThumbnailTextureHandle {
    // Static, so that the count outlives the textures that refer to it.
    static int alive = 0;
    return std::make_shared<FakeTexture>(alive, 1);
  };
  NativeThumbnailCache cache(std::move(parts));
  FakeFrame frame;
  std::vector<NativeThumbnailRequest> requests;
  for (int i = 0; i < 40; ++i) {
    requests.push_back(native_thumbnail_request_for_source_path_with_resource_and_version(
                           "/f/" + std::to_string(i), "/c", NativeThumbnailMode::Icon, 32, {}, {})
                           .value());
  }
  // Ends the loop if a result never arrives; the check on ready then fails.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  std::size_t ready = 0;
  while (ready < requests.size() && std::chrono::steady_clock::now() < deadline) {
    ++frame.pass;
    // Counted anew in each pass, so the loop ends only when all 40 answer in the same pass.
    ready = 0;
    for (const auto& request : requests) ready += cache.texture_for_request(frame, request).has_value();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(ready, requests.size());
  EXPECT_FALSE(cache.busy());
}

TEST(ThumbnailServiceRules, TheCacheRoot) {
  const fs::path temporary = "/tmp";
  // The first folder is used only if it is absolute; null, empty and relative values fall through
  // to the home folder. Without a home the temporary folder is used, with a single folder name
  // that carries the program's name.
  EXPECT_EQ(native_thumbnail_cache_root("/x/cache", "/home/a", temporary), "/x/cache/quillmere/quicklook/v2");
  EXPECT_EQ(native_thumbnail_cache_root(nullptr, "/home/a", temporary),
            "/home/a/.cache/quillmere/quicklook/v2");
  EXPECT_EQ(native_thumbnail_cache_root("", "/home/a", temporary), "/home/a/.cache/quillmere/quicklook/v2");
  EXPECT_EQ(native_thumbnail_cache_root("relative", "/home/a", temporary),
            "/home/a/.cache/quillmere/quicklook/v2");
  EXPECT_EQ(native_thumbnail_cache_root(nullptr, "", temporary), "/tmp/quillmere-quicklook/v2");
  EXPECT_EQ(native_thumbnail_cache_root(nullptr, nullptr, temporary), "/tmp/quillmere-quicklook/v2");
  EXPECT_EQ(native_thumbnail_cache_root("/x", nullptr, temporary), "/x/quillmere/quicklook/v2");
}

TEST(ThumbnailServiceRules, OlderCacheVersionsAreDeletedButNothingThroughALink) {
  TempFolder temp;
  const fs::path quicklook = temp.folder("quicklook");
  // Only v followed by digits alone counts as a version. v10 goes too although 10 is above 2,
  // while the given v2 stays and the other names do not match.
  for (const char* name : {"v1", "v10", "v2", "v", "v1a", "w1"}) temp.file(fs::path("quicklook") / name / "a.png", "x");
  // It has the name of a version but is a plain file, and only folders are removed.
  temp.file("quicklook/v3", "a plain file");
  const fs::path precious = temp.file("elsewhere/keep.txt", "mine");
  // Deleting through this link would reach keep.txt outside the cache, so both the link and the
  // file are checked afterwards.
  fs::create_directory_symlink(temp / "elsewhere", quicklook / "v4");
  native_delete_old_thumbnail_cache_versions(quicklook / "v2");
  EXPECT_FALSE(fs::exists(quicklook / "v1"));
  EXPECT_FALSE(fs::exists(quicklook / "v10"));
  for (const char* kept : {"v2", "v", "v1a", "w1", "v3"}) EXPECT_TRUE(fs::exists(quicklook / kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(quicklook / "v4"));
  EXPECT_TRUE(fs::exists(precious));
}

TEST(ThumbnailServiceRules, FailureKindsAndWorkerLimits) {
  const auto now = NativeThumbnailClock::time_point(10s);
  // These two kinds are final: no time to try again, whatever the attempt number, which is passed
  // through as given.
  for (ErrorKind kind : {ErrorKind::NotFound, ErrorKind::InvalidData}) {
    const auto failure = native_thumbnail_failure_from_error(IoError::make(kind, "x"), 2, now);
    EXPECT_FALSE(failure.transient);
    EXPECT_FALSE(failure.retry_at);
    EXPECT_EQ(failure.attempt, 2u);
  }
  for (ErrorKind kind : {ErrorKind::Other, ErrorKind::TimedOut, ErrorKind::PermissionDenied, ErrorKind::InvalidInput}) {
    const auto failure = native_thumbnail_failure_from_error(IoError::make(kind, "x"), 1, now);
    EXPECT_TRUE(failure.transient);
    // The time is counted from the now that was passed in, so 10 seconds becomes 13.
    EXPECT_EQ(failure.retry_at, now + 3s);
  }
  EXPECT_EQ(native_thumbnail_failure_from_error(IoError::from_errno(ENOSPC), 1, now).message,
            "No space left on device");
  // The number of processors kept between 4 and 8, so 0 gives 4 and 64 gives 8.
  const std::pair<unsigned, std::size_t> limits[] = {{0, 4}, {1, 4}, {4, 4}, {6, 6}, {8, 8}, {64, 8}};
  for (const auto& [processors, limit] : limits) EXPECT_EQ(native_thumbnail_worker_limit(processors), limit);
}

}  // namespace
}  // namespace quillmere::native
