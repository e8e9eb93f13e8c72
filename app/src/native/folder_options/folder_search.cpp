/*
 * Searches a folder tree breadth first for entries whose name matches the query or, if the
 * settings ask for it, whose archive listing or text does. The query is trimmed and lowered once,
 * then each entry goes through the name test and, only if that fails, the costlier look inside.
 * Metadata is read for hits alone. During the walk a denied permission skips the folder or entry,
 * while other directory errors end the search. Reaching a limit ends it with the hits so far.
 */
#include "native/folder_options/folder_search.h"

#include <deque>
#include <optional>
#include <unordered_set>

#include "archives/preview/archive_preview.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/folder_options/search_hit_rules.h"
#include "native/folder_options/search_name_rules.h"
#include "platform/bounded_file.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// `query` must be lowered already, since only the text is lowered here. ASCII text cannot hold a
// query with other characters, so that case is answered without searching; "Report.TXT" with "txt"
// needs just the ASCII lowering.
bool lowered_text_contains(std::string_view text, std::string_view query) {
  if (is_ascii(text)) {
    if (!is_ascii(query)) return false;
    return ascii_lower(text).find(query) != std::string::npos;
  }
  return unicode_lower(text).find(query) != std::string::npos;
}

// The tests of one search, from cheap to expensive.
class EntryTest {
 public:
  // A structured query switches off both looks inside, whatever the settings say.
  EntryTest(std::string_view query, const NativeFolderOptionsSearchOptions& settings) : query_(query), names_(query) {
    archives_ = !names_.structured() && settings.compressed_files;
    contents_ = !names_.structured() && settings.mode == NativeFolderOptionsSearchMode::AlwaysContents;
  }

  // Tells the walk whether the kind must be worked out before the name test.
  bool reads_kind() const { return names_.reads_kind() || archives_ || contents_; }
  bool looks_inside() const { return archives_ || contents_; }

  bool name_matches(std::string_view raw_name, std::string_view name, FileKind kind) const {
    return names_.matches(raw_name, name, kind);
  }

  // An archive is judged by its entry names only, never by its bytes, even when contents are
  // searched. A listing that cannot be had means no match, not an error.
  bool inside_matches(const fs::path& path, FileKind kind, bool is_folder) const {
    if (kind == FileKind::Archive) {
      if (!archives_) return false;
      auto names = archive_entry_names_with_limit(path, native_search_archive_name_limit);
      if (!names) return false;
      for (const std::string& name : *names) {
        if (lowered_text_contains(name, query_)) return true;
      }
      return false;
    }
    if (is_folder || !contents_) return false;
    auto text = platform::read_regular_file(path, native_search_contents_size_limit);
    // A failed read or bytes that are not valid UTF-8 count as no match, so one such file does not
    // stop the search.
    if (!text || !is_valid_utf8(*text)) return false;
    return lowered_text_contains(*text, query_);
  }

 private:
  std::string query_;
  NativeSearchNameMatcher names_;
  bool archives_ = false;
  bool contents_ = false;
};

bool is_permission_denied(const IoError& error) { return error.kind() == ErrorKind::PermissionDenied; }
bool is_permission_denied(int error_number) {
  return error_kind_from_errno(error_number) == ErrorKind::PermissionDenied;
}

}  // namespace

// Tests a single entry outside the walk. Pass the query lowered: the contents are lowered before
// the comparison, so "Report" would never be found in them.
bool native_search_entry_matches(const fs::path& path, std::string_view name, FileKind kind, bool is_folder,
                                 std::string_view query, const NativeFolderOptionsSearchOptions& settings) {
  if (native_search_name_matches(path, name, kind, query)) return true;
  const EntryTest test(query, settings);
  return test.looks_inside() && test.inside_matches(path, kind, is_folder);
}

FileEntry native_search_file_entry(fs::path path, std::string name, FileKind kind,
                                   const platform::EntryMetadata& metadata) {
  FileEntry entry;
  entry.name = std::move(name);
  entry.set_path(std::move(path));
  entry.is_dir = metadata.type == platform::DirectoryEntryType::Directory;
  entry.kind = kind;
  // A folder keeps the default size of FileEntry.
  if (!entry.is_dir) entry.size = metadata.size;
  entry.modified = metadata.modified;
  entry.created = metadata.created;
  entry.accessed = metadata.accessed;
  return entry;
}

// Cancelling returns an error and drops the hits found, while a limit returns them as a normal
// result. `cancel` may be null.
Result<std::vector<FileEntry>> native_search_directory_entries(const fs::path& folder, std::string_view query,
                                                               const NativeFolderOptionsSearchOptions& settings,
                                                               const std::atomic<bool>* cancel,
                                                               const NativeFolderSearchLimits& limits) {
  const std::string_view trimmed = trim_unicode_whitespace(query);
  // A blank query is a plain listing of the folder, without subfolders; settings, limits and
  // `cancel` play no part.
  if (trimmed.empty()) return native_list_directory_entries(folder);
  const std::string lowered = unicode_lower(trimmed);
  const EntryTest test(lowered, settings);
  // Relaxed order is enough, as the flag only says stop and guards no other data.
  auto cancelled = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };

  std::vector<FileEntry> results;
  // The two Applications folders are listed with their system twins first,
  // without a limit; the walk then reads the top folder again.
  const bool listed_first = native_system_application_directory(folder).has_value();
  if (listed_first) {
    auto listing = native_list_directory_entries(folder);
    if (!listing) return std::unexpected(listing.error());
    for (FileEntry& entry : *listing) {
      if (native_search_hit_test(entry, lowered, settings)) results.push_back(std::move(entry));
    }
  }

  std::size_t examined = 0;
  // Hits from the first listing count towards the result limit, but its entries are not counted as
  // examined. If that listing alone fills the limit, the walk reads nothing.
  auto limit_reached = [&] { return results.size() >= limits.results || examined >= limits.examined_entries; };
  // First in, first out: nearer folders are read before deeper ones, so a limit cuts off the
  // deeper ones first.
  std::deque<fs::path> queue;
  queue.push_back(folder);
  bool halted = false;
  while (!queue.empty() && !halted) {
    if (cancelled()) return fail_cancelled();
    if (limit_reached()) break;
    const fs::path current = std::move(queue.front());
    queue.pop_front();
    Result<NativeDirectoryEntrySequence> sequence = native_read_directory(current);
    if (!sequence) {
      // This holds for the top folder too: if it may not be read here, the walk adds no hits and
      // reports no error.
      if (is_permission_denied(sequence.error())) continue;
      return std::unexpected(sequence.error());
    }
    while (true) {
      if (cancelled()) return fail_cancelled();
      // Checked again for each entry, since one folder can hold more than the limits allow.
      if (limit_reached()) {
        halted = true;
        break;
      }
      std::optional<Result<NativeDirectoryRawItem>> item = sequence->next_raw();
      // An empty optional is the end of the folder; an error inside it concerns a single item.
      if (!item) break;
      if (!*item) {
        if (is_permission_denied(item->error())) continue;
        return std::unexpected(item->error());
      }
      NativeDirectoryRawItem& raw = **item;
      // Counted before any test, so entries skipped below use up the limit as well.
      ++examined;
      std::expected<platform::DirectoryEntryType, int> type = raw.reader->type_of(raw.raw);
      if (!type) {
        if (is_permission_denied(type.error())) continue;
        return fail_errno(type.error());
      }
      const bool is_folder = *type == platform::DirectoryEntryType::Directory;
      // Declared out here because `name` may become a view of it. Path and kind still use the raw
      // name, so the path names the real entry.
      std::string lossy_name;
      std::string_view name = raw.raw.name;
      if (!is_valid_utf8(name)) {
        lossy_name = lossy_utf8(name);
        name = lossy_name;
      }
      // Such a folder is neither tested nor walked.
      if (is_folder && native_search_should_skip_system_directory(name, settings)) continue;

      std::optional<FileKind> kind;
      // Worked out on first use and then kept, like the path below, so an entry that needs neither
      // costs neither.
      auto kind_of_entry = [&] {
        if (!kind) kind = FileKind::from_path(fs::path(raw.raw.name), is_folder);
        return *kind;
      };
      std::optional<fs::path> path;
      auto path_of_entry = [&]() -> const fs::path& {
        if (!path) path = *raw.folder / raw.raw.name;
        return *path;
      };

      // When no test reads the kind, Other is passed and the kind is not worked out for a mere
      // miss.
      bool matched =
          test.name_matches(raw.raw.name, name, test.reads_kind() ? kind_of_entry() : FileKind(FileKind::Other));
      if (!matched && test.looks_inside()) matched = test.inside_matches(path_of_entry(), kind_of_entry(), is_folder);
      if (matched) {
        std::expected<platform::EntryMetadata, int> metadata = raw.reader->metadata_of(raw.raw.name);
        if (!metadata) {
          if (is_permission_denied(metadata.error())) continue;
          return fail_errno(metadata.error());
        }
        results.push_back(native_search_file_entry(path_of_entry(), std::string(name), kind_of_entry(), *metadata));
      }
      // Folders are walked whether they matched or not. The path is moved only here, after its
      // last use; a hit already has its own copy.
      if (is_folder) queue.push_back(path ? std::move(*path) : *raw.folder / raw.raw.name);
    }
  }

  // The walk has read the top folder a second time, so its hits can be in the list twice.
  if (listed_first) {
    std::unordered_set<std::string> seen;
    native_remove_duplicate_search_hits(results, seen);
  }
  // Sorting comes last and changes only the order; which hits are present was settled by the walk
  // and its limits.
  native_sort_search_hits(results, folder);
  return results;
}

}  // namespace quillmere::native
