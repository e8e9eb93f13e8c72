#include "native/file_list/listing/folder_rescan_job.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <expected>
#include <string>
#include <string_view>

#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/file_list/listing/folder_entries.h"
#include "platform/folder_names_stamp.h"
#include "shell/window_shell.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

// One entry's fields, 8 bytes at a time; the entries' hashes are mixed and
// added, so that the digest does not depend on the order the entries come
// in (the folder's read order, or the listing order of the entries made
// from it).
class EntryHash {
 public:
  void add_bytes(std::string_view bytes) {
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + at, 8);
      add(word);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
    // The length ends the name, so that a name cannot run into what follows.
    add(tail ^ (static_cast<std::uint64_t>(bytes.size()) << 56));
  }
  void add(std::uint64_t value) {
    hash_ ^= value * 0x9e3779b97f4a7c15ULL;
    hash_ = ((hash_ << 31) | (hash_ >> 33)) * 0xbf58476d1ce4e5b9ULL;
  }
  template <class T, class F>
  void add_optional(const std::optional<T>& value, F as_number) {
    add(value.has_value() ? 1 : 0);
    if (value) add(as_number(*value));
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// The finaliser of SplitMix64: every bit of the result depends on every
// bit of the value, so that a sum of them does not cancel out.
std::uint64_t mixed(std::uint64_t value) {
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

// What the digest reads of one entry: the name and folder flag in either
// listing, the rest in a full one (the kind follows from the name).
struct DigestedEntry {
  std::string_view name;
  bool is_dir = false;
  std::optional<bool> is_symlink;
  std::optional<std::uint64_t> size;
  std::optional<FileTime> modified;
  std::optional<FileTime> created;
  std::optional<FileTime> accessed;
};

class ListingDigest {
 public:
  explicit ListingDigest(bool quick) : quick_(quick) {}
  void add(const DigestedEntry& entry) {
    EntryHash hash;
    hash.add_bytes(entry.name);
    hash.add(entry.is_dir ? 1 : 0);
    if (!quick_) {
      const auto time_number = [](const FileTime& time) {
        return static_cast<std::uint64_t>(time.time_since_epoch().count());
      };
      hash.add_optional(entry.is_symlink, [](bool flag) { return flag ? 1ULL : 0ULL; });
      hash.add_optional(entry.size, [](std::uint64_t size) { return size; });
      hash.add_optional(entry.modified, time_number);
      hash.add_optional(entry.created, time_number);
      hash.add_optional(entry.accessed, time_number);
    }
    sum_ += mixed(hash.value());
    ++count_;
  }
  std::uint64_t value() const { return mixed(sum_ ^ mixed(count_ + (quick_ ? 1 : 0))); }

 private:
  bool quick_ = false;
  std::uint64_t sum_ = 0;
  std::uint64_t count_ = 0;
};

// The folders whose names a rescan found unchanged, with their stamps then
// (platform/folder_names_stamp.h): while a folder keeps its stamp, its quick
// listing keeps that digest, and the next rescan reads nothing. A few, for
// the folders of a window's tabs.
class StampedDigests {
 public:
  bool still(const std::filesystem::path& folder, std::uint64_t digest) {
    std::lock_guard lock(mutex_);
    const auto found = std::ranges::find_if(known_, [&](const Known& known) { return known.folder == folder; });
    if (found == known_.end() || found->digest != digest) return false;
    const std::optional<platform::FolderNamesStamp> now =
        platform::folder_names_stamp(folder, std::chrono::system_clock::now());
    return now && *now == found->stamp;
  }
  void remember(const std::filesystem::path& folder, std::uint64_t digest, const platform::FolderNamesStamp& stamp) {
    std::lock_guard lock(mutex_);
    std::erase_if(known_, [&](const Known& known) { return known.folder == folder; });
    if (known_.size() == kLimit) known_.erase(known_.begin());
    known_.push_back({folder, digest, stamp});
  }

 private:
  struct Known {
    std::filesystem::path folder;
    std::uint64_t digest = 0;
    platform::FolderNamesStamp stamp;
  };
  static constexpr std::size_t kLimit = 8;
  std::mutex mutex_;
  std::vector<Known> known_;
};

StampedDigests& stamped_digests() {
  static StampedDigests digests;
  return digests;
}

}  // namespace

std::uint64_t native_folder_listing_digest(std::span<const FileEntry> entries, bool quick) {
  ListingDigest digest(quick);
  for (const FileEntry& entry : entries) {
    digest.add(DigestedEntry{entry.name, entry.is_dir, entry.is_symlink, entry.size, entry.modified, entry.created,
                             entry.accessed});
  }
  return digest.value();
}

Result<std::uint64_t> native_read_folder_listing_digest(const std::filesystem::path& folder, bool quick) {
  Result<NativeDirectoryEntrySequence> sequence = native_read_directory(folder);
  if (!sequence) return std::unexpected(sequence.error());
  ListingDigest digest(quick);
  std::string readable;  // a name that is not UTF-8, as its entry shows it
  while (std::optional<Result<NativeDirectoryViewItem>> item = sequence->next_view()) {
    if (!*item) return std::unexpected(item->error());
    const NativeDirectoryViewItem& current = **item;
    DigestedEntry entry;
    entry.name = current.entry.name;
    if (!is_valid_utf8(entry.name)) {
      readable = lossy_utf8(entry.name);
      entry.name = readable;
    }
    if (quick) {
      std::expected<platform::DirectoryEntryType, int> type = current.reader->type_of(current.entry);
      if (!type) return fail_errno(type.error());
      entry.is_dir = *type == platform::DirectoryEntryType::Directory;
    } else {
      // As the full listing reads it: links not followed, no size for a folder.
      std::expected<platform::EntryMetadata, int> metadata = current.reader->metadata_of(current.entry);
      if (!metadata) return fail_errno(metadata.error());
      entry.is_dir = metadata->type == platform::DirectoryEntryType::Directory;
      entry.is_symlink = metadata->type == platform::DirectoryEntryType::SymbolicLink;
      if (!entry.is_dir) entry.size = metadata->size;
      entry.modified = metadata->modified;
      entry.created = metadata->created;
      entry.accessed = metadata->accessed;
    }
    digest.add(entry);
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
    // A folder that did not change is read once, into its digest, and no
    // entries are made. A changed count or name changes the digest, so an
    // equal one also means the folder is still listed the same way.
    if (shown_digest) {
      // A quick listing is names and types only: while the folder's stamp
      // stays, they do. The stamp is taken before the read, so that a
      // change during it shows as a new stamp next time. (A folder read
      // with its system twin has names of two folders.)
      const bool stamped = shown_digest->quick && !native_system_application_directory(path);
      const bool still = stamped && stamped_digests().still(path, shown_digest->digest);
      std::optional<platform::FolderNamesStamp> stamp;
      if (stamped && !still) stamp = platform::folder_names_stamp(path, std::chrono::system_clock::now());
      Result<std::uint64_t> digest =
          still ? Result<std::uint64_t>(shown_digest->digest) : native_read_folder_listing_digest(path, shown_digest->quick);
      if (digest && *digest == shown_digest->digest) {
        if (stamp) stamped_digests().remember(path, *digest, *stamp);
        result.quick = shown_digest->quick;
        result.digest = *digest;
        result.unchanged = true;
        // Nothing to show: the window takes it at its next frame, which
        // starts the next rescan, rather than drawing one for it now.
        sender.send(std::move(result));
        return;
      }
    }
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
