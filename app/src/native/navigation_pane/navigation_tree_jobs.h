#pragma once
// The folder tree's background builds: one job per new key, never two at
// once. A key asked for while a job runs waits, and a newer one replaces it;
// so expanding folders fast starts one build after another, not a storm.
// Results arrive over a channel the frame drains without waiting.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "native/navigation_pane/navigation_tree_rows.h"

namespace quillmere::native {

class NativeNavigationTreeJobs {
 public:
  using Build = std::function<Result<std::vector<FolderTreeRow>>(const NativeNavigationTreeRowsLoadKey&)>;
  // Runs the work on a thread of its own (or, in tests, wherever it likes).
  using Runner = std::function<void(std::function<void()>)>;

  NativeNavigationTreeJobs();
  NativeNavigationTreeJobs(Build build, Runner runner);

  // The rows of `key` are wanted: started at once when nothing runs, else
  // kept as the one waiting key. Nothing when it already runs or waits.
  void request(const NativeNavigationTreeRowsLoadKey& key);
  // The results that arrived, oldest first; each frees the runner for the
  // waiting key, which starts here.
  std::vector<NativeNavigationTreeRowsLoadResult> take_results();

  bool busy() const { return running_.has_value() || waiting_.has_value(); }
  const std::optional<NativeNavigationTreeRowsLoadKey>& running() const { return running_; }
  const std::optional<NativeNavigationTreeRowsLoadKey>& waiting() const { return waiting_; }

 private:
  struct Channel {
    std::mutex mutex;
    std::deque<NativeNavigationTreeRowsLoadResult> results;
  };
  void start(const NativeNavigationTreeRowsLoadKey& key);

  Build build_;
  Runner runner_;
  std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
  std::optional<NativeNavigationTreeRowsLoadKey> running_;
  std::optional<NativeNavigationTreeRowsLoadKey> waiting_;
};

}  // namespace quillmere::native
