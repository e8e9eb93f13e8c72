/*
 * Checks how change events for a watched folder become an updated list of entries. The batch tests
 * feed queued events through a fake receiver and check which become changed children, which ask
 * for a rescan and which are ignored. The merge tests hand changed paths, a reader and an ordering
 * to the merge, which updates the list in place. The reader answers with an entry, with nothing
 * for an item that is gone, or with an error, and each answer has its own effect on the list.
 */
#include "native/file_list/listing/folder_changes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "core/support/temp_folder.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/shortcuts_drag/finder_alias.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// Stands in for the receiving end of the event channel, with a queue the test fills by hand and a
// flag for the senders having gone.
struct FakeReceiver {
  std::deque<NativeFolderChangeEvent> queue;
  bool senders_gone = false;
  std::optional<NativeFolderChangeEvent> try_receive() {
    if (queue.empty()) return std::nullopt;
    auto event = queue.front();
    queue.pop_front();
    return event;
  }
  platform::ReceiveStatus status() const {
    // Waiting events come before the disconnect: with the senders gone, the status stays Value
    // until the queue is empty, so no queued event is lost behind a Disconnected.
    if (!queue.empty()) return platform::ReceiveStatus::Value;
    return senders_gone ? platform::ReceiveStatus::Disconnected : platform::ReceiveStatus::Empty;
  }
};

TEST(FolderChangeBatch, ABurstIsSpreadOverFramesOf128) {
  FakeReceiver receiver;
  // The 200 events name 150 paths, f0 to f49 twice. The first 128 events are f0 to f127 and the
  // repeats all fall in the second batch, so neither batch holds a path twice and the child counts
  // equal the events taken.
  for (int i = 0; i < 200; ++i) receiver.queue.push_back({"/d/f" + std::to_string(i % 150)});
  auto first = native_take_folder_change_events(receiver, "/d");
  EXPECT_EQ(first.taken, 128u);
  EXPECT_TRUE(first.affects_folder);
  EXPECT_EQ(first.changed_children.size(), 128u);
  auto second = native_take_folder_change_events(receiver, "/d");
  EXPECT_EQ(second.taken, 72u);
  EXPECT_EQ(second.changed_children.size(), 72u);  // f128..f149, then f0..f49
  EXPECT_FALSE(second.disconnected);
  auto third = native_take_folder_change_events(receiver, "/d");
  EXPECT_EQ(third.taken, 0u);
  EXPECT_FALSE(third.affects_folder);
}

TEST(FolderChangeBatch, SortsEventsIntoChildrenRescansAndUnrelatedPaths) {
  FakeReceiver receiver;
  // Only direct children count as changed: "/d/sub/deep" lies a level too low and "/other/x" is
  // outside. The two events for "/d/a" give one changed child.
  receiver.queue = {{"/d/sub/deep"}, {"/other/x"}, {"/d/a"}, {"/d/a"}};
  auto children_only = native_take_folder_change_events(receiver, "/d");
  EXPECT_TRUE(children_only.affects_folder);
  EXPECT_FALSE(children_only.needs_rescan);
  EXPECT_EQ(children_only.changed_children, std::vector<fs::path>{"/d/a"});

  receiver.queue = {{"/d/sub/deep"}, {"/e/f"}};
  EXPECT_FALSE(native_take_folder_change_events(receiver, "/d").affects_folder);

  receiver.queue = {{"/d", true}};
  EXPECT_TRUE(native_take_folder_change_events(receiver, "/d").needs_rescan);
  // An event for the folder itself asks for a rescan even without the flag set above, and the
  // trailing slash must not make "/d/" look like a child with an empty name.
  receiver.queue = {{"/d/"}};
  EXPECT_TRUE(native_take_folder_change_events(receiver, "/d").needs_rescan);

  receiver.queue = {{"/d/z"}};
  // The last event and the disconnect arrive in the same batch: the one event is taken, and the
  // status read after it already reports that the senders are gone.
  receiver.senders_gone = true;
  auto last = native_take_folder_change_events(receiver, "/d");
  EXPECT_EQ(last.taken, 1u);
  EXPECT_TRUE(last.disconnected);
}

FileEntry entry_of(const fs::path& path, bool is_dir = false) {
  FileEntry entry;
  entry.name = path.filename().string();
  entry.set_path(path);
  entry.is_dir = is_dir;
  return entry;
}

// Reads a changed item the way the listing does: links not followed.
Result<std::optional<FileEntry>> read_with_lstat(const fs::path& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    // A missing item is a successful read with no entry, which lets the merge remove it. Any other
    // errno is returned as an error, which must not be taken for a deletion.
    if (errno == ENOENT) return std::optional<FileEntry>();
    return fail_errno(errno);
  }
  FileEntry entry = entry_of(path, S_ISDIR(info.st_mode));
  if (!entry.is_dir) entry.size = static_cast<std::uint64_t>(info.st_size);
  return std::optional(entry);
}

// A set hides repeated paths, so the tests that use this also compare the number of entries.
std::set<fs::path> paths_of(const std::vector<FileEntry>& entries) {
  std::set<fs::path> paths;
  for (const auto& e : entries) paths.insert(e.path());
  return paths;
}

std::set<fs::path> folder_content(const fs::path& folder) {
  std::set<fs::path> paths;
  for (const auto& item : fs::directory_iterator(folder)) paths.insert(item.path());
  return paths;
}

bool by_name(const FileEntry& a, const FileEntry& b) { return a.name < b.name; }

TEST(FolderChangeMerge, CreateRenameWriteAndDeleteEndWithTheFolderContent) {
  testing::TempFolder temp;
  std::vector<FileEntry> entries;
  for (int i = 0; i < 300; ++i) entries.push_back(*read_with_lstat(temp.file("keep" + std::to_string(i))).value());
  temp.file("old.txt");
  temp.file("gone.txt");
  temp.file("grows.txt", "a");
  for (const char* name : {"old.txt", "gone.txt", "grows.txt"}) entries.push_back(*read_with_lstat(temp / name).value());
  std::ranges::sort(entries, by_name);

  fs::rename(temp / "old.txt", temp / "new.txt");
  fs::remove(temp / "gone.txt");
  temp.file("grows.txt", "abcdef");
  temp.folder("made");
  // A rename is reported as two paths, the old one to remove and the new one to add.
  // "never-existed" is neither in the list nor on disk and must leave no trace. The list starts
  // with 303 entries, loses old.txt and gone.txt, gains new.txt and made, and ends with 303 again.
  const std::vector<fs::path> changed = {temp / "old.txt", temp / "new.txt", temp / "gone.txt", temp / "grows.txt",
                                         temp / "made", temp / "never-existed"};
  EXPECT_TRUE(native_merge_folder_changes(entries, changed, read_with_lstat, by_name));
  EXPECT_EQ(paths_of(entries), folder_content(temp.path()));
  EXPECT_EQ(entries.size(), folder_content(temp.path()).size());
  const auto grows = std::ranges::find(entries, temp / "grows.txt", &FileEntry::path);
  ASSERT_NE(grows, entries.end());
  EXPECT_EQ(grows->size, 6u);
  // The listing order holds: new items sit among the others, not at the end.
  EXPECT_TRUE(std::ranges::is_sorted(entries, by_name));

  // Nothing new on disk: nothing changes.
  EXPECT_FALSE(native_merge_folder_changes(entries, changed, read_with_lstat, by_name));
}

TEST(FolderChangeMerge, AChangedItemKnowsWhetherItIsALink) {
  testing::TempFolder temp;
  temp.file("a.txt", "x");
  temp.file("b.txt", "y");
  Result<std::vector<FileEntry>> listed = native_list_directory_entries(temp.path());
  ASSERT_TRUE(listed);
  std::vector<FileEntry> entries = std::move(*listed);
  fs::remove(temp / "b.txt");
  // The link points to a regular file, so a reader that followed it would describe a.txt and miss
  // that b.txt has become a link.
  fs::create_symlink(temp / "a.txt", temp / "b.txt");
  const std::vector<fs::path> changed = {temp / "b.txt"};
  EXPECT_TRUE(native_merge_folder_changes(entries, changed, native_read_changed_entry, by_name));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].is_symlink, false);
  EXPECT_EQ(entries[1].is_symlink, true);
  EXPECT_EQ(entries[1].path(), temp / "b.txt");
}

// The re-read of a changed item reads no bytes: an alias file keeps what its
// listing read for as long as it still may be one.
TEST(FolderChangeMerge, AnAliasFileKeepsWhatItsListingReadOfIt) {
  testing::TempFolder temp;
  const fs::path target = temp.file("target.txt", "x");
  ASSERT_TRUE(native_write_finder_alias(target, temp / "kept.alias"));
  ASSERT_TRUE(native_write_finder_alias(target, temp / "grown.alias"));
  Result<std::vector<FileEntry>> listed = native_list_directory_entries(temp.path());
  ASSERT_TRUE(listed);
  std::vector<FileEntry> entries = std::move(*listed);
  ASSERT_EQ(entries.size(), 3u);
  ASSERT_TRUE(entries[0].is_alias && entries[1].is_alias);  // grown, kept

  const std::string bytes = *native_finder_alias_data(target);
  temp.file("kept.alias", bytes + "/elsewhere");  // still a small "*.alias" file
  // The alias bytes plus a full limit's worth of padding exceed the size limit, so this file loses
  // its alias mark, while kept.alias grows by just the 10 bytes of "/elsewhere" and keeps it.
  temp.file("grown.alias", bytes + std::string(native_alias_file_limit, 'a'));
  const std::vector<fs::path> changed = {temp / "kept.alias", temp / "grown.alias"};
  EXPECT_TRUE(native_merge_folder_changes(entries, changed, native_read_changed_entry, by_name));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_FALSE(entries[0].is_alias);  // too large to be one
  EXPECT_TRUE(entries[1].is_alias);
  EXPECT_EQ(entries[1].size, bytes.size() + 10);
}

TEST(FolderChangeMerge, RemovalsAndInsertionsKeepTheOrderAcrossTheWholeList) {
  // Items "/d/<number>" in name order; a fake disk holds the truth.
  auto name = [](int i) {
    char text[16];
    // Zero padding makes text order equal number order (00250 before 01500), so the ascending set
    // of numbers gives the expected names directly.
    std::snprintf(text, sizeof text, "%05d", i);
    return std::string(text);
  };
  std::set<int> on_disk;
  std::vector<FileEntry> entries;
  for (int i = 0; i < 1000; i += 2) {
    on_disk.insert(i);
    entries.push_back(entry_of("/d/" + name(i)));
  }
  std::vector<fs::path> changed;
  // Each number is toggled on the fake disk. 0, 500, 998, 250 and 252 are listed and go away; the
  // other seven are new, 1500 too, as the list ends at 998. That turns 500 entries into 502, with
  // edits at the front, in the middle and past the end. The paths are not in order, so the merge
  // may not count on sorted input.
  for (int i : {0, 1, 3, 500, 501, 998, 999, 1500, 1501, 250, 251, 252}) {
    changed.push_back("/d/" + name(i));
    if (on_disk.contains(i)) {
      on_disk.erase(i);
    } else {
      on_disk.insert(i);
    }
  }
  auto reader = [&](const fs::path& path) -> Result<std::optional<FileEntry>> {
    if (!on_disk.contains(std::stoi(path.filename().string()))) return std::optional<FileEntry>();
    return std::optional(entry_of(path));
  };
  EXPECT_TRUE(native_merge_folder_changes(entries, changed, reader, by_name));
  std::vector<std::string> expected;
  for (int i : on_disk) expected.push_back(name(i));
  std::vector<std::string> shown;
  for (const auto& e : entries) shown.push_back(e.name.str());
  EXPECT_EQ(shown, expected);
}

TEST(FolderChangeMerge, AnUnreadableItemKeepsItsEntryAndARepeatIsRemoved) {
  // "/d/a" is in the list twice. Its re-read finds the item unchanged, yet the merge has to drop
  // the repeat and report a change for that alone, while "/d/b", whose read fails with EACCES,
  // stays as it was.
  std::vector<FileEntry> entries = {entry_of("/d/a"), entry_of("/d/b"), entry_of("/d/a")};
  auto reader = [](const fs::path& path) -> Result<std::optional<FileEntry>> {
    if (path == "/d/b") return fail_errno(EACCES);
    return std::optional(entry_of(path));
  };
  const std::vector<fs::path> changed = {"/d/a", "/d/b"};
  EXPECT_TRUE(native_merge_folder_changes(entries, changed, reader, by_name));
  EXPECT_EQ(paths_of(entries), (std::set<fs::path>{"/d/a", "/d/b"}));
  EXPECT_EQ(entries.size(), 2u);
}

// Found by binary search in a listing or by the pass, a merge ends the same:
// the same entries in listing order and the same items reported.
TEST(FolderChangeMerge, ABinarySearchInTheListingFindsWhatThePassFinds) {
  struct Case {
    const char* what;
    std::vector<std::string> gone;
    std::vector<std::string> made_folders;  // an item (new or a file before) that is now a folder
    std::vector<std::string> written;       // a file given another size
    std::vector<std::string> made_files;
  };
  const std::vector<Case> cases = {
      {"a new file before, among and after the others", {}, {}, {}, {"A0", "f0500x", "zz"}},
      {"files and a folder gone", {"f0000", "f0999", "d03"}, {}, {}, {}},
      {"a file replaced by a folder of its name", {}, {"f0400"}, {}, {}},
      {"a folder replaced by a file of its name", {"d05"}, {}, {}, {"d05"}},
      {"written, gone, made and a name in another case", {"f0002"}, {"newdir"}, {"f0003", "F0700"}, {"F0004"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, FileEntry> disk;
    const auto put = [&](const std::string& name, bool is_dir, std::uint64_t size) {
      FileEntry entry = entry_of("/d/" + name, is_dir);
      if (!is_dir) entry.size = size;
      // Replacing the entry under an existing name is what turns the file f0400 into a folder
      // without erasing it first.
      disk.insert_or_assign(name, entry);
    };
    for (int i = 0; i < 10; ++i) put("d0" + std::to_string(i), true, 0);
    for (int i = 0; i < 1000; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%04d", i);
      put(name, false, 1);
    }
    put("F0700", false, 1);
    std::vector<FileEntry> listed;
    for (const auto& [name, entry] : disk) listed.push_back(entry);
    // A binary search finds items only in a list sorted by the same ordering the merge is given,
    // and the map's own order need not be that one.
    std::ranges::sort(listed, native_listing_order_less);

    std::vector<fs::path> changed;
    // Removals go first, so "d05" can be erased as a folder and then put back as a file. Its path
    // is then in `changed` twice, and both ways of merging must cope with the repeat.
    for (const auto& name : c.gone) disk.erase(name), changed.push_back("/d/" + name);
    for (const auto& name : c.made_folders) put(name, true, 0), changed.push_back("/d/" + name);
    for (const auto& name : c.written) put(name, false, 77), changed.push_back("/d/" + name);
    for (const auto& name : c.made_files) put(name, false, 5), changed.push_back("/d/" + name);
    const auto reader = [&](const fs::path& path) -> Result<std::optional<FileEntry>> {
      const auto found = disk.find(path.filename().string());
      if (found == disk.end()) return std::optional<FileEntry>();
      return std::optional(found->second);
    };

    std::vector<FileEntry> passed = listed;
    std::vector<FileEntry> searched = listed;
    NativeFolderMergeDelta passed_delta;
    NativeFolderMergeDelta searched_delta;
    EXPECT_TRUE(native_merge_folder_changes(passed, changed, reader, native_listing_order_less, nullptr, &passed_delta));
    // The final `true` is the one difference in how the two merges are asked to work: it selects
    // the binary search. Each merge gets its own copy of the list because it edits in place.
    EXPECT_TRUE(native_merge_folder_changes(searched, changed, reader, native_listing_order_less, nullptr,
                                            &searched_delta, true));
    std::vector<FileEntry> expected;
    for (const auto& [name, entry] : disk) expected.push_back(entry);
    std::ranges::sort(expected, native_listing_order_less);
    const auto texts = [](const std::vector<FileEntry>& entries) {
      std::vector<std::string> out;
      for (const FileEntry& e : entries) {
        // Joins path, folder mark and size, so f0003 rewritten with 77 bytes reads "/d/f000377"
        // and a folder "/d/newdir/0". A changed kind or size therefore shows up as well as a
        // changed place.
        out.push_back(e.path().native() + (e.is_dir ? "/" : "") + std::to_string(e.size.value_or(0)));
      }
      return out;
    };
    EXPECT_EQ(texts(searched), texts(expected));
    EXPECT_EQ(texts(passed), texts(expected));
    // The deltas are compared with each other and not with fixed lists: what counts here is that
    // both ways report the same items in the same sequence.
    EXPECT_EQ(texts(searched_delta.removed), texts(passed_delta.removed));
    EXPECT_EQ(texts(searched_delta.added), texts(passed_delta.added));
    EXPECT_EQ(texts(searched_delta.refreshed_before), texts(passed_delta.refreshed_before));
    EXPECT_EQ(texts(searched_delta.refreshed_after), texts(passed_delta.refreshed_after));
  }
}

}  // namespace
}  // namespace quillmere::native
