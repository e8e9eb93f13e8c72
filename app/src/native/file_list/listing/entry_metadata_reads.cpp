#include "native/file_list/listing/entry_metadata_reads.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/background_job.h"
#include "platform/processor_count.h"

namespace quillmere::native {
namespace {

// Below this many entries per thread, starting a thread costs more than it saves.
constexpr std::size_t kEntriesPerThread = 4096;
constexpr std::size_t kMostThreads = 4;

// A failed read of one range: where it failed and why.
struct RangeFailure {
  std::size_t at = SIZE_MAX;
  int error = 0;
};

// `own_descriptors`: read through descriptors of this thread's own, since
// threads sharing one descriptor bump one counter in the kernel at every call.
void read_range(const std::vector<NativeMetadataRequest>& requests, std::size_t begin, std::size_t end,
                bool own_descriptors, std::vector<platform::EntryMetadata>& metadata, RangeFailure& failure) {
  const platform::DirectoryReader* shared = nullptr;
  std::optional<platform::DirectoryReader> own;
  for (std::size_t i = begin; i < end; ++i) {
    const NativeMetadataRequest& request = requests[i];
    if (request.reader != shared) {
      shared = request.reader;
      own.reset();
      if (own_descriptors) {
        if (auto reopened = shared->reopen()) own.emplace(std::move(*reopened));
      }
    }
    const platform::DirectoryReader& reader = own ? *own : *shared;
    std::expected<platform::EntryMetadata, int> read =
        reader.metadata_of(platform::DirectoryEntryView{std::string_view(request.name), request.type});
    if (!read) {
      failure = RangeFailure{i, read.error()};
      return;
    }
    metadata[i] = *read;
  }
}

}  // namespace

std::size_t native_metadata_read_threads(std::size_t count, std::size_t processors) {
  const std::size_t by_count = std::max<std::size_t>(count / kEntriesPerThread, 1);
  return std::min({by_count, kMostThreads, std::max<std::size_t>(processors, 1)});
}

std::expected<std::vector<platform::EntryMetadata>, int> native_read_entry_metadata(
    const std::vector<NativeMetadataRequest>& requests) {
  std::vector<platform::EntryMetadata> metadata(requests.size());
  const std::size_t threads = native_metadata_read_threads(requests.size(), platform::usable_processor_count());
  std::vector<RangeFailure> failures(threads);
  const auto range_start = [&](std::size_t range) { return requests.size() * range / threads; };
  platform::run_on_helper_threads(threads, [&](std::size_t range) {
    read_range(requests, range_start(range), range_start(range + 1), threads > 1, metadata, failures[range]);
  });
  // The ranges are in request order: the first failure met is the first one.
  for (const RangeFailure& failure : failures) {
    if (failure.at != SIZE_MAX) return std::unexpected(failure.error);
  }
  return metadata;
}

}  // namespace quillmere::native
