#include "native/file_list/listing/folder_rescan_job.h"

#include <string_view>

#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/file_list/listing/folder_entries.h"
#include "shell/window_shell.h"

namespace quillmere::native {

namespace {

// FNV-1a over bytes, and 64-bit values mixed in the same way.
class ListingDigest {
 public:
  void add_bytes(std::string_view bytes) {
    for (const char c : bytes) step(static_cast<unsigned char>(c));
    step(0);  // so that names cannot run into each other
  }
  void add(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) step(static_cast<unsigned char>(value >> shift));
  }
  template <class T>
  void add_optional(const std::optional<T>& value, std::uint64_t (*as_number)(const T&)) {
    add(value.has_value() ? 1 : 0);
    if (value) add(as_number(*value));
  }
  std::uint64_t value() const { return hash_; }

 private:
  void step(unsigned char byte) { hash_ = (hash_ ^ byte) * 0x100000001b3ULL; }
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

std::uint64_t time_number(const FileTime& time) { return static_cast<std::uint64_t>(time.time_since_epoch().count()); }
std::uint64_t size_number(const std::uint64_t& size) { return size; }
std::uint64_t flag_number(const bool& flag) { return flag ? 1 : 0; }

}  // namespace

std::uint64_t native_folder_listing_digest(std::span<const FileEntry> entries, bool quick) {
  ListingDigest digest;
  digest.add(entries.size());
  for (const FileEntry& entry : entries) {
    digest.add_bytes(entry.name);
    if (quick) continue;
    digest.add(entry.is_dir ? 1 : 0);
    digest.add(static_cast<std::uint64_t>(entry.kind));
    digest.add_optional(entry.is_symlink, flag_number);
    digest.add_optional(entry.size, size_number);
    digest.add_optional(entry.modified, time_number);
    digest.add_optional(entry.created, time_number);
    digest.add_optional(entry.accessed, time_number);
  }
  return digest.value();
}

void NativeFolderRescanJob::start(const std::filesystem::path& path,
                                  std::optional<NativeShownListingDigest> shown_digest,
                                  const NativeKindRanks& kind_ranks) {
  auto [sender, job_receiver] = platform::make_channel<NativeFolderRescanResult>();
  await(path, std::move(job_receiver));
  platform::spawn_background_job([sender = std::move(sender), path, shown_digest, kind_ranks] {
    NativeFolderRescanResult result{path, std::vector<FileEntry>{}, true};
    Result<std::vector<FileEntry>> quick = native_fast_directory_entries(path);
    if (!quick) {
      result.entries = std::unexpected(quick.error());
    } else if (native_folder_shows_quick_listing_first(path, *quick)) {
      result.entries = std::move(*quick);
    } else {
      result.entries = native_list_directory_entries(path);
      result.quick = false;
    }
    if (result.entries) {
      result.digest = native_folder_listing_digest(*result.entries, result.quick);
      if (shown_digest && shown_digest->quick == result.quick && shown_digest->digest == result.digest) {
        result.unchanged = true;
        result.entries->clear();
        result.entries->shrink_to_fit();
      } else {
        result.view_orders = native_entry_view_orders(*result.entries, kind_ranks);
      }
    }
    sender.send(std::move(result));
    shell::request_window_repaint_from_any_thread();
  });
}

void NativeFolderRescanJob::await(const std::filesystem::path& path,
                                  platform::Receiver<NativeFolderRescanResult> job_receiver) {
  folder = path;
  receiver.emplace(std::move(job_receiver));
}

NativeFolderRescanPoll NativeFolderRescanJob::poll() {
  NativeFolderRescanPoll found;
  if (!receiver) return found;
  if (std::optional<NativeFolderRescanResult> result = receiver->try_receive()) {
    found.result = std::move(result);
  } else if (receiver->status() == platform::ReceiveStatus::Disconnected) {
    found.worker_stopped = true;
  } else {
    return found;
  }
  clear();
  return found;
}

void NativeFolderRescanJob::clear() {
  receiver.reset();
  folder.reset();
}

}  // namespace quillmere::native
