#include "native/preview_details/folder_info/folder_contents_scan.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/folder_sizes.h"

namespace quillmere::native {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

std::uint64_t saturating_blocks_bytes(std::uint64_t blocks) {
  std::uint64_t bytes = 0;
  return __builtin_mul_overflow(blocks, std::uint64_t{512}, &bytes) ? UINT64_MAX : bytes;
}

std::string child_path(const std::string& folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

}  // namespace

NativeFolderContentsSummary native_scan_folder_contents(const std::filesystem::path& folder,
                                                        const std::atomic<bool>& cancel,
                                                        NativeFolderScanClock::time_point& progress_timer,
                                                        const NativeFolderScanProgress& progress) {
  NativeFolderContentsSummary totals;
  std::vector<std::string> to_visit{folder.native()};
  platform::FolderSizeReader reader;
  platform::SizedEntry entry;
  while (!to_visit.empty()) {
    const std::string current = std::move(to_visit.back());
    to_visit.pop_back();
    if (!reader.open(current)) continue;
    while (true) {
      if (cancel.load(std::memory_order_relaxed)) return totals;
      const auto step = reader.next(entry);
      if (step == platform::SizedEntryStep::End) break;
      if (step == platform::SizedEntryStep::Unreadable) continue;
      if (entry.type == platform::DirectoryEntryType::Directory) {
        ++totals.folder_count;
        if (!entry.other_volume) to_visit.push_back(child_path(current, entry.name));
        continue;
      }
      ++totals.file_count;
      totals.total_bytes = saturating_add(totals.total_bytes, entry.size);
      totals.allocated_bytes = saturating_add(totals.allocated_bytes, saturating_blocks_bytes(entry.blocks));
    }
    const auto now = NativeFolderScanClock::now();
    if (now - progress_timer >= native_folder_scan_progress_interval) {
      progress_timer = now;
      if (!cancel.load(std::memory_order_relaxed) && progress) progress(totals);
    }
  }
  totals.complete = true;
  return totals;
}

}  // namespace quillmere::native
