#include "native/file_list/listing/directory_listing.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "model/file_kind.h"
#include "native/file_list/listing/entry_metadata_reads.h"
#include "native/file_list/view_sort_keys.h"
#include "native/formatting_files/display_text.h"
#include "native/shortcuts_drag/finder_alias.h"
#include "paths/path_parts.h"
#include "text/hangul.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

void apply_metadata(FileEntry& entry, const platform::EntryMetadata& metadata) {
  entry.is_dir = metadata.type == platform::DirectoryEntryType::Directory;
  // Metadata read through a link shows what it points to: only a link seen
  // as one tells.
  if (metadata.type == platform::DirectoryEntryType::SymbolicLink) entry.is_symlink = true;
  entry.kind = FileKind::from_extension(entry.extension(), entry.is_dir);
  if (!entry.is_dir) entry.size = metadata.size;
  entry.modified = metadata.modified;
  entry.created = metadata.created;
  entry.accessed = metadata.accessed;
}

}  // namespace

std::string native_directory_entry_name(const std::string& raw_name) {
  return is_valid_utf8(raw_name) ? raw_name : lossy_utf8(raw_name);
}

std::string native_take_directory_entry_name(std::string& raw_name) {
  return is_valid_utf8(raw_name) ? std::move(raw_name) : lossy_utf8(raw_name);
}

std::optional<std::filesystem::path> native_system_application_directory(const std::filesystem::path& folder) {
  if (paths_equal(folder, "/Applications")) return std::filesystem::path("/System/Applications");
  if (paths_equal(folder, "/Applications/Utilities")) return std::filesystem::path("/System/Applications/Utilities");
  return std::nullopt;
}

Result<NativeDirectoryEntrySequence> native_read_directory(const std::filesystem::path& folder) {
  NativeDirectoryEntrySequence sequence;
  sequence.folder_ = folder;
  auto reader = platform::DirectoryReader::open(folder);
  if (!reader) return fail_errno(reader.error());
  sequence.folder_reader_.emplace(std::move(*reader));
  if (std::optional<std::filesystem::path> twin = native_system_application_directory(folder)) {
    auto twin_reader = platform::DirectoryReader::open(*twin);
    if (twin_reader) {
      sequence.twin_ = std::move(twin);
      sequence.twin_reader_.emplace(std::move(*twin_reader));
    } else if (error_kind_from_errno(twin_reader.error()) != ErrorKind::NotFound) {
      return fail_errno(twin_reader.error());
    }
  }
  return sequence;
}

std::optional<Result<NativeDirectoryViewItem>> NativeDirectoryEntrySequence::next_view() {
  while (true) {
    platform::DirectoryReader& reader = in_twin_ ? *twin_reader_ : *folder_reader_;
    std::optional<std::expected<platform::DirectoryEntryView, int>> item = reader.next_view();
    if (!item) {
      if (in_twin_ || !twin_reader_) return std::nullopt;
      in_twin_ = true;
      continue;
    }
    if (!*item) return Result<NativeDirectoryViewItem>(fail_errno(item->error()));
    if (twin_reader_) {
      // Only folders with a twin pay for the duplicate rule.
      const std::string name((*item)->name);
      bool inserted = seen_lower_names_.insert(unicode_lower(native_directory_entry_name(name))).second;
      if (in_twin_ && !inserted) continue;
    }
    const std::filesystem::path* base = in_twin_ ? &*twin_ : &folder_;
    return Result<NativeDirectoryViewItem>(NativeDirectoryViewItem{base, **item, &reader});
  }
}

std::optional<Result<NativeDirectoryRawItem>> NativeDirectoryEntrySequence::next_raw() {
  std::optional<Result<NativeDirectoryViewItem>> item = next_view();
  if (!item) return std::nullopt;
  if (!*item) return Result<NativeDirectoryRawItem>(std::unexpected(item->error()));
  const NativeDirectoryViewItem& view = **item;
  return Result<NativeDirectoryRawItem>(NativeDirectoryRawItem{
      view.folder, platform::RawDirectoryEntry{std::string(view.entry.name), view.entry.type}, view.reader});
}

std::optional<Result<NativeDirectoryItem>> NativeDirectoryEntrySequence::next() {
  std::optional<Result<NativeDirectoryRawItem>> item = next_raw();
  if (!item) return std::nullopt;
  if (!*item) return Result<NativeDirectoryItem>(std::unexpected(item->error()));
  NativeDirectoryRawItem& raw = **item;
  NativeDirectoryItem out{*raw.folder / raw.raw.name, std::move(raw.raw), raw.reader};
  return Result<NativeDirectoryItem>(std::move(out));
}

namespace {

// One entry read but not yet made. Both listings read the whole folder
// first, sort the names, then make each entry once, in listing order, in a
// list sized once: most of the time of listing 100,000 entries went into
// growing, sorting and moving a list of finished entries. The names wait
// back to back in one text, so that reading makes no string per entry and
// the entries' names are made in listing order, side by side.
struct PendingEntry {
  std::size_t name_at = 0;      // in the pending names: the entry's name as text
  std::uint16_t name_size = 0;  // a name is at most 255 bytes, three times that once made readable
  bool in_twin = false;
  bool is_dir = false;
  bool is_symlink = false;
};

}  // namespace

namespace {

// The listing of at most `limit` entries as the folder gives them; `whole`
// tells whether it held no more.
Result<std::vector<FileEntry>> read_listing(const std::filesystem::path& folder, bool with_metadata, std::size_t limit,
                                            bool& whole) {
  whole = true;
  Result<NativeDirectoryEntrySequence> sequence = native_read_directory(folder);
  if (!sequence) return std::unexpected(sequence.error());
  std::vector<PendingEntry> pending;
  std::string names;                                       // each followed by a NUL, for the status calls
  std::unordered_map<std::size_t, std::string> raw_names;  // the bytes of names that are not UTF-8
  std::vector<NativeMetadataRequest> requests;             // full listing only, one per pending entry
  const std::filesystem::path* folders[2] = {nullptr, nullptr};
  while (std::optional<Result<NativeDirectoryViewItem>> item = sequence->next_view()) {
    if (!*item) return std::unexpected(item->error());
    if (pending.size() == limit) {
      whole = false;
      break;
    }
    const NativeDirectoryViewItem& current = **item;
    platform::DirectoryEntryType type = current.entry.type;
    if (!with_metadata) {
      std::expected<platform::DirectoryEntryType, int> read = current.reader->type_of(current.entry);
      if (!read) return fail_errno(read.error());
      type = *read;
    }
    PendingEntry& entry = pending.emplace_back();
    // The folder or its twin: the sequence reads one, then the other.
    entry.in_twin = folders[0] != nullptr && current.folder != folders[0];
    folders[entry.in_twin ? 1 : 0] = current.folder;
    entry.is_dir = type == platform::DirectoryEntryType::Directory;
    entry.is_symlink = type == platform::DirectoryEntryType::SymbolicLink;
    entry.name_at = names.size();
    if (is_valid_utf8(current.entry.name)) {
      names.append(current.entry.name);
    } else {
      names.append(lossy_utf8(current.entry.name));
      raw_names.emplace(pending.size() - 1, std::string(current.entry.name));
    }
    entry.name_size = static_cast<std::uint16_t>(names.size() - entry.name_at);
    names.push_back('\0');
    if (with_metadata) requests.push_back(NativeMetadataRequest{current.reader, nullptr, current.entry.type});
  }
  const auto name_of = [&](const PendingEntry& entry) {
    return std::string_view(names).substr(entry.name_at, entry.name_size);
  };

  // The full listing reads every entry's metadata once the folder is read,
  // on a few threads for a large folder. The names are in place by now.
  std::vector<platform::EntryMetadata> metadata;
  if (with_metadata) {
    for (std::size_t i = 0; i < pending.size(); ++i) {
      const auto raw = raw_names.empty() ? raw_names.end() : raw_names.find(i);
      requests[i].name = raw != raw_names.end() ? raw->second.c_str() : names.data() + pending[i].name_at;
    }
    std::expected<std::vector<platform::EntryMetadata>, int> read = native_read_entry_metadata(requests);
    if (!read) return fail_errno(read.error());
    metadata = std::move(*read);
    for (std::size_t i = 0; i < pending.size(); ++i) {
      pending[i].is_dir = metadata[i].type == platform::DirectoryEntryType::Directory;
      pending[i].is_symlink = metadata[i].type == platform::DirectoryEntryType::SymbolicLink;
    }
  }

  NativeViewSortKeys keys(pending.size());
  for (const PendingEntry& entry : pending) keys.add(name_of(entry), entry.is_dir, 0);
  const std::vector<std::uint32_t> order = std::move(keys).order(false);

  // The entries share their folder's path (and the twin's); a name that is
  // not valid UTF-8 is not its path's last component, so its entry keeps its
  // whole path.
  const SharedFolderPath shared[2] = {SharedFolderPath(folders[0] != nullptr ? *folders[0] : folder),
                                      SharedFolderPath(folders[1] != nullptr ? *folders[1] : std::filesystem::path())};
  // Room for the items the watch adds later (a sixty-fourth more, left
  // untouched until then, so not resident): the first of them are put in
  // place instead of moving a large folder's entries to new storage in a
  // frame.
  std::vector<FileEntry> entries;
  entries.reserve(pending.size() + pending.size() / 64 + 16);
  for (std::size_t at = 0; at < order.size(); ++at) {
    // The pending entries are visited in sorted order: fetched ahead.
    if (at + 2 * native_fetch_ahead < order.size()) __builtin_prefetch(&pending[order[at + 2 * native_fetch_ahead]]);
    if (at + native_fetch_ahead < order.size()) {
      __builtin_prefetch(names.data() + pending[order[at + native_fetch_ahead]].name_at);
    }
    const std::uint32_t index = order[at];
    const PendingEntry& source = pending[index];
    const SharedFolderPath& base = shared[source.in_twin ? 1 : 0];
    EntryName name(name_of(source));
    if (raw_names.empty()) {
      entries.push_back(FileEntry::in_folder(base, std::move(name)));
    } else if (const auto raw = raw_names.find(index); raw == raw_names.end()) {
      entries.push_back(FileEntry::in_folder(base, std::move(name)));
    } else {
      FileEntry& placed = entries.emplace_back();
      placed.set_path(base.get() / raw->second);
      placed.name = std::move(name);
    }
    FileEntry& entry = entries.back();
    // Both listings read the items without following links.
    entry.is_symlink = source.is_symlink;
    if (with_metadata) {
      apply_metadata(entry, metadata[index]);
    } else {
      entry.is_dir = source.is_dir;
      entry.kind = FileKind::from_extension(entry.extension(), entry.is_dir);
    }
    // The listing runs as a job: the few "*.alias" files are read here, once,
    // so that their labels cost a frame nothing.
    native_read_finder_alias_flag(entry);
  }
  return entries;
}

}  // namespace

Result<std::vector<FileEntry>> native_read_listing(const std::filesystem::path& folder, bool with_metadata) {
  bool whole = true;
  return read_listing(folder, with_metadata, std::numeric_limits<std::size_t>::max(), whole);
}

Result<NativeListingPart> native_read_quick_listing_part(const std::filesystem::path& folder, std::size_t limit) {
  NativeListingPart part;
  Result<std::vector<FileEntry>> entries = read_listing(folder, false, limit, part.whole);
  if (!entries) return std::unexpected(entries.error());
  part.entries = std::move(*entries);
  return part;
}

Result<std::vector<FileEntry>> native_list_directory_entries(const std::filesystem::path& folder) {
  return native_read_listing(folder, true);
}

void native_sort_file_entries(std::vector<FileEntry>& entries) {
  if (entries.size() < 2) return;
  NativeViewSortKeys keys(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i + native_fetch_ahead < entries.size()) native_fetch_text(entries[i + native_fetch_ahead].name);
    keys.add(entries[i].name, entries[i].is_dir, 0);
  }
  native_apply_order(entries, std::move(keys).order(false));
}

bool native_listing_order_less(const FileEntry& a, const FileEntry& b) {
  NativeViewSortKeys keys(2);
  keys.add(a.name, a.is_dir, 0);
  keys.add(b.name, b.is_dir, 0);
  return keys.compare(0, 1, false) < 0;
}

namespace {

bool is_ascii_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Listing order of a name against the probe's (its lower-cased form given):
// the lower-cased names byte by byte, then the names; ASCII names are
// lower-cased as they are compared, with no text made.
int compare_listing_names(std::string_view name, std::string_view probe_lower, std::string_view probe) {
  int c = 0;
  if (is_ascii_text(name)) {
    const std::size_t common = std::min(name.size(), probe_lower.size());
    for (std::size_t i = 0; i < common && c == 0; ++i) {
      char x = name[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + ('a' - 'A'));
      const auto ux = static_cast<unsigned char>(x);
      const auto uy = static_cast<unsigned char>(probe_lower[i]);
      if (ux != uy) c = ux < uy ? -1 : 1;
    }
    if (c == 0 && name.size() != probe_lower.size()) c = name.size() < probe_lower.size() ? -1 : 1;
  } else {
    const int d = std::string_view(unicode_lower(name)).compare(probe_lower);
    c = d < 0 ? -1 : (d > 0 ? 1 : 0);
  }
  if (c != 0) return c;
  const int d = name.compare(probe);
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

}  // namespace

std::optional<std::size_t> native_listing_position_of(std::span<const FileEntry> entries,
                                                      const std::filesystem::path& path) {
  const std::string name = native_directory_entry_name(path.filename().native());
  if (name.empty()) return std::nullopt;
  const std::string lower = is_ascii_text(name) ? ascii_lower(name) : unicode_lower(name);
  const auto files = std::partition_point(entries.begin(), entries.end(), [](const FileEntry& e) { return e.is_dir; });
  for (const auto& [first, last] : {std::pair(entries.begin(), files), std::pair(files, entries.end())}) {
    const auto at = std::partition_point(first, last, [&](const FileEntry& entry) {
      return compare_listing_names(entry.name, lower, name) < 0;
    });
    if (at != last && at->name == name && at->path_is(path)) return static_cast<std::size_t>(at - entries.begin());
  }
  return std::nullopt;
}

FileEntry native_file_entry_from_path_with_metadata(std::filesystem::path path,
                                                    const platform::EntryMetadata& metadata) {
  FileEntry entry;
  std::optional<std::string> name = path_file_name(path);
  // A name that is not UTF-8 is shown with its odd bytes replaced, as a listing shows it.
  entry.name =
      name && !name->empty() ? precompose_hangul_syllables(native_directory_entry_name(*name)) : std::string("/");
  entry.set_path(std::move(path));
  apply_metadata(entry, metadata);
  return entry;
}

Result<FileEntry> native_file_entry_from_path(const std::filesystem::path& path) {
  // The item itself first, to know whether it is a link; a link is read
  // again through it.
  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(path, false);
  if (!metadata) return fail_errno(metadata.error());
  const bool is_symlink = metadata->type == platform::DirectoryEntryType::SymbolicLink;
  if (is_symlink) {
    metadata = platform::read_path_metadata(path, true);
    if (!metadata) return fail_errno(metadata.error());
  }
  FileEntry entry = native_file_entry_from_path_with_metadata(path, *metadata);
  entry.is_symlink = is_symlink;
  return entry;
}

}  // namespace quillmere::native
