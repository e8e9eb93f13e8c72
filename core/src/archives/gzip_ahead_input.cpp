// The decompressed stream of a gzip file, inflated ahead on a lent thread: a
// gzip stream cannot be split, but while the TAR reader hands one file's data
// to its writer, the next blocks are being inflated.

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "archives/tar_reader.h"

namespace quillmere {
namespace {

// Blocks inflated and not yet read, at most; each is the inflater's block
// (256 KiB at most).
constexpr std::size_t kBlocksAhead = 8;

struct AheadState {
  explicit AheadState(GzipFileInflater gzip) : inflater(std::move(gzip)) {}
  GzipFileInflater inflater;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<char>> ready;
  std::vector<std::vector<char>> spare;  // blocks read already, for reuse
  std::optional<IoError> error;
  bool ended = false;          // the inflater gave its last block (or failed)
  bool reader_gone = false;    // nobody reads any more
  bool producer_done = false;  // the lent thread let go of the state
};

void inflate_ahead(AheadState& state) {
  for (;;) {
    std::vector<char> block;
    {
      std::unique_lock lock(state.mutex);
      state.changed.wait(lock, [&] { return state.reader_gone || state.ready.size() < kBlocksAhead; });
      if (state.reader_gone) break;
      if (!state.spare.empty()) {
        block = std::move(state.spare.back());
        state.spare.pop_back();
      }
    }
    auto next = state.inflater.next_block();
    std::lock_guard lock(state.mutex);
    if (!next || next->empty()) {
      if (!next) state.error = next.error();
      state.ended = true;
      break;
    }
    block.assign(next->begin(), next->end());
    state.ready.push_back(std::move(block));
    state.changed.notify_all();
  }
  std::lock_guard lock(state.mutex);
  state.producer_done = true;
  state.changed.notify_all();
}

class GzipAheadInput final : public TarInput {
 public:
  GzipAheadInput(GzipFileInflater inflater, const ArchiveWorkers& workers)
      : state_(std::make_shared<AheadState>(std::move(inflater))) {
    workers.submit([state = state_] { inflate_ahead(*state); });
  }
  GzipAheadInput(const GzipAheadInput&) = delete;
  GzipAheadInput& operator=(const GzipAheadInput&) = delete;
  // Stops the lent thread and waits for it to let go of the file.
  ~GzipAheadInput() override {
    std::unique_lock lock(state_->mutex);
    state_->reader_gone = true;
    state_->changed.notify_all();
    state_->changed.wait(lock, [&] { return state_->producer_done; });
  }

  Result<std::size_t> read(char* out, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      if (offset_ == current_.size()) {
        std::unique_lock lock(state_->mutex);
        if (!current_.empty() || current_.capacity() > 0) state_->spare.push_back(std::move(current_));
        current_ = {};
        offset_ = 0;
        state_->changed.notify_all();
        state_->changed.wait(lock, [&] { return !state_->ready.empty() || state_->ended; });
        if (state_->ready.empty()) {
          if (state_->error) return std::unexpected(*state_->error);
          break;
        }
        current_ = std::move(state_->ready.front());
        state_->ready.pop_front();
        state_->changed.notify_all();
      }
      const std::size_t take = std::min(size - done, current_.size() - offset_);
      std::memcpy(out + done, current_.data() + offset_, take);
      offset_ += take;
      done += take;
    }
    return done;
  }

 private:
  std::shared_ptr<AheadState> state_;
  std::vector<char> current_;
  std::size_t offset_ = 0;
};

}  // namespace

Result<std::unique_ptr<TarInput>> tar_gzip_file_input(const std::filesystem::path& path,
                                                      const ArchiveWorkers& workers) {
  if (!workers.parallel()) return tar_gzip_file_input(path);
  auto inflater = GzipFileInflater::open(path);
  if (!inflater) return std::unexpected(inflater.error());
  return std::unique_ptr<TarInput>(std::make_unique<GzipAheadInput>(std::move(*inflater), workers));
}

}  // namespace quillmere
