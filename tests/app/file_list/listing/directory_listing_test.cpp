/*
 * Checks how a folder on disk becomes a sorted list of entries, and the rules built on that list.
 * A full listing reads sizes and times, a quick one leaves them out, and both must agree on names,
 * order and kinds. The same pair of modes returns in the digests, which can be read straight from
 * the folder or computed from a listing and must match. Tests that need real files work in a
 * TempFolder; the ordering and application rules run on entries made in memory.
 */
#include "native/file_list/listing/directory_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/support/temp_folder.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/file_list/listing/folder_rescan_job.h"

namespace quillmere::native {
namespace {

std::vector<std::string> names_of(const std::vector<FileEntry>& entries) {
  std::vector<std::string> names;
  for (const FileEntry& entry : entries) names.push_back(entry.name.str());
  return names;
}

// Makes an entry without touching the disk. Only name, path and is_dir are set, which is enough
// for the order and application rules tested with it.
FileEntry named(const std::string& name, bool folder = false) {
  FileEntry entry;
  entry.name = name;
  entry.set_path("/f/" + name);
  entry.is_dir = folder;
  return entry;
}

TEST(FolderListing, FullAndQuickListingsAgreeOnNamesOrderAndKinds) {
  testing::TempFolder folder;
  folder.file("Zeta.txt", "12345");
  folder.file("alpha.png", "");
  // "a" and "A" must be two files, so this test needs a file system that tells case apart.
  folder.file("a", "");
  folder.file("A", "");
  folder.folder("zz-folder");
  folder.folder(".hidden");
  std::filesystem::create_symlink(folder / "zz-folder", folder / "link-to-folder");

  Result<std::vector<FileEntry>> full = native_list_directory_entries(folder.path());
  Result<std::vector<FileEntry>> quick = native_fast_directory_entries(folder.path());
  ASSERT_TRUE(full);
  ASSERT_TRUE(quick);
  // Folders come first, then the rest without regard to case, with "A" before "a" to settle the
  // tie. The link stands among the files although its target is a folder. Later lines rely on
  // these places: the last entry is Zeta.txt and index 5 is the link.
  std::vector<std::string> expected{".hidden", "zz-folder", "A", "a", "alpha.png", "link-to-folder", "Zeta.txt"};
  EXPECT_EQ(names_of(*full), expected);
  EXPECT_EQ(names_of(*quick), expected);
  for (const auto* listing : {&*full, &*quick}) {
    for (const FileEntry& entry : *listing) EXPECT_EQ(entry.path(), folder.path() / entry.name);
  }

  const FileEntry& zeta = full->back();
  EXPECT_EQ(zeta.size, 5u);
  EXPECT_TRUE(zeta.modified);
  EXPECT_EQ(zeta.kind, FileKind::Document);
  // The quick listing leaves size and time empty, so code that shows it must cope with both
  // missing.
  EXPECT_FALSE(quick->back().size);
  EXPECT_FALSE(quick->back().modified);

  // A link to a folder is listed as a non-folder; built from its path it is a folder.
  const FileEntry& link = (*full)[5];
  EXPECT_FALSE(link.is_dir);
  // Building from a path follows the link to decide is_dir, but name and path remain those of the
  // link and not of its target.
  Result<FileEntry> followed = native_file_entry_from_path(link.path());
  ASSERT_TRUE(followed);
  EXPECT_TRUE(followed->is_dir);
  EXPECT_EQ(followed->name, "link-to-folder");
  EXPECT_EQ(followed->path(), link.path());
}

TEST(FolderListing, NamesThatAreNotUtf8AndErrors) {
  testing::TempFolder folder;
  folder.file("bad-\xff-name", "");
  Result<std::vector<FileEntry>> listed = native_list_directory_entries(folder.path());
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  // The name is for display and must be valid UTF-8, so the byte 0xff becomes U+FFFD. The path
  // keeps the raw byte; a path rebuilt from the name would not find the file.
  EXPECT_EQ(listed->front().name, "bad-\xEF\xBF\xBD-name");
  EXPECT_EQ(listed->front().path().filename().native(), "bad-\xff-name");
  Result<FileEntry> from_path = native_file_entry_from_path(folder / "bad-\xff-name");
  ASSERT_TRUE(from_path);
  EXPECT_EQ(from_path->name, "bad-\xEF\xBF\xBD-name");
  EXPECT_EQ(from_path->path().filename().native(), "bad-\xff-name");

  // The root path has no last component to take a name from, so the whole path is used.
  Result<FileEntry> root = native_file_entry_from_path("/");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "/");

  std::filesystem::path empty = folder.folder("empty");
  // An empty folder is a success with no entries, distinct from the failure a missing folder
  // gives.
  ASSERT_TRUE(native_list_directory_entries(empty));
  EXPECT_TRUE(native_list_directory_entries(empty)->empty());

  Result<std::vector<FileEntry>> missing = native_list_directory_entries(folder / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
  // This path exists but is a file, and listing it has to fail as well.
  EXPECT_FALSE(native_fast_directory_entries(folder / "bad-\xff-name"));
}

// A part of the quick listing holds at most its limit of the folder's
// entries, in listing order among themselves, and is whole only when the
// folder holds no more: a limit of exactly the folder's size is whole, one
// less is not.
TEST(FolderListing, AQuickListingPartStopsAtItsLimitAndTellsWhetherItIsWhole) {
  testing::TempFolder folder;
  for (int i = 0; i < 10; ++i) folder.file("f" + std::to_string(i) + (i % 2 ? ".txt" : ".png"), "x");
  folder.folder("Sub");
  folder.folder("another");
  Result<std::vector<FileEntry>> quick = native_fast_directory_entries(folder.path());
  ASSERT_TRUE(quick);
  // Ten files and two folders; the limits below are chosen around this 12.
  ASSERT_EQ(quick->size(), 12u);
  struct Case {
    std::size_t limit;
    std::size_t size;
    bool whole;
  };
  // At limit 12 the part is full and also whole, so the entry count alone cannot tell: the reader
  // has to find out whether another entry follows. Limit 0 gives no entries and is not whole,
  // since the folder has some.
  for (const Case& c :
       {Case{0, 0, false}, Case{1, 1, false}, Case{11, 11, false}, Case{12, 12, true}, Case{13, 12, true}}) {
    SCOPED_TRACE(c.limit);
    Result<NativeListingPart> part = native_read_quick_listing_part(folder.path(), c.limit);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->entries.size(), c.size);
    EXPECT_EQ(part->whole, c.whole);
    EXPECT_TRUE(std::is_sorted(part->entries.begin(), part->entries.end(), native_listing_order_less));
    // Entries of the quick listing, with their kinds.
    for (const FileEntry& entry : part->entries) {
      // A part is looked up by name and not compared with the start of the quick listing, because
      // which entries a cut part holds is not fixed here.
      const auto listed = std::ranges::find(*quick, entry.name, &FileEntry::name);
      ASSERT_NE(listed, quick->end()) << entry.name;
      EXPECT_EQ(entry.is_dir, listed->is_dir);
      EXPECT_EQ(entry.kind, listed->kind);
      EXPECT_EQ(entry.path(), listed->path());
    }
    // Only a whole part must equal the quick listing, order included.
    if (c.whole) {
      EXPECT_EQ(names_of(part->entries), names_of(*quick));
    }
  }
  EXPECT_FALSE(native_read_quick_listing_part(folder / "missing", 4));
}

// The rescan's one pass over the folder gives the digest of the entries a
// listing makes of it, whatever their order; and any change a listing would
// show changes it.
TEST(FolderListing, TheDigestReadInOnePassIsTheListingsDigest) {
  testing::TempFolder folder;
  folder.file("b.txt", "12345");
  folder.file("a.png", "");
  folder.folder("sub");
  std::filesystem::create_symlink(folder / "sub", folder / "link");
  folder.file(std::string("bad-\xff-name"), "");
  // Takes the digest straight from the folder, without a list of entries. A failed read is
  // reported and gives 0, so the test goes on to its other checks.
  auto read = [&](bool quick) {
    Result<std::uint64_t> digest = native_read_folder_listing_digest(folder.path(), quick);
    EXPECT_TRUE(digest);
    return digest.value_or(0);
  };
  // Computes the digest from a listing of the same mode: a quick digest belongs to a quick
  // listing, a full one to a full listing.
  auto listed = [&](bool quick) {
    Result<std::vector<FileEntry>> entries =
        quick ? native_fast_directory_entries(folder.path()) : native_list_directory_entries(folder.path());
    EXPECT_TRUE(entries);
    return native_folder_listing_digest(*entries, quick);
  };
  const std::uint64_t quick = read(true);
  const std::uint64_t full = read(false);
  EXPECT_EQ(quick, listed(true));
  EXPECT_EQ(full, listed(false));
  EXPECT_NE(quick, full);
  Result<std::vector<FileEntry>> entries = native_list_directory_entries(folder.path());
  ASSERT_TRUE(entries);
  // Reversing the list must not matter, as a pass over the folder meets entries in no particular
  // order.
  std::reverse(entries->begin(), entries->end());
  EXPECT_EQ(native_folder_listing_digest(*entries, false), full);

  // A new time changes only the full digest; a rename or a file turned
  // folder under the same name changes both.
  std::filesystem::last_write_time(folder / "b.txt",
                                   std::filesystem::last_write_time(folder / "b.txt") - std::chrono::hours(1));
  // The quick listing carries no times, so its digest cannot see this change. Going back a full
  // hour keeps the difference clear of coarse file time steps.
  EXPECT_EQ(read(true), quick);
  EXPECT_NE(read(false), full);
  std::filesystem::rename(folder / "b.txt", folder / "c.txt");
  EXPECT_NE(read(true), quick);
  std::filesystem::rename(folder / "c.txt", folder / "b.txt");
  // With the old name back, the digest returns to its first value: it depends on what the folder
  // holds now and not on the changes in between.
  EXPECT_EQ(read(true), quick);
  // The name stays "a.png", so only the change from file to folder can alter the quick digest.
  std::filesystem::remove(folder / "a.png");
  folder.folder("a.png");
  EXPECT_NE(read(true), quick);

  EXPECT_FALSE(native_read_folder_listing_digest(folder / "gone", true));
}

TEST(FolderListing, ListingOrder) {
  std::vector<FileEntry> entries{named("abc"),   named("Zeta"),   named("ab"), named("Folder", true), named("a"),
                                 named("alpha"), named("Éclair"), named("A"),  named("émile")};
  // "Folder" leads because it is a folder, not for its letter. Names beginning with an accented
  // letter come after "Zeta" and not beside plain "e".
  native_sort_file_entries(entries);
  EXPECT_EQ(names_of(entries),
            (std::vector<std::string>{"Folder", "A", "a", "ab", "abc", "alpha", "Zeta", "Éclair", "émile"}));
  // The comparison the folder watch inserts new entries by is the same order.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Tries all 81 pairs. For i equal to j the result must be false, as the standard sorting and
    // searching algorithms require of a comparison.
    for (std::size_t j = 0; j < entries.size(); ++j) {
      EXPECT_EQ(native_listing_order_less(entries[i], entries[j]), i < j) << entries[i].name << " " << entries[j].name;
    }
  }
}

// The mapping accepts a trailing slash and carries subfolders over, so "/Applications/Utilities"
// keeps its last part. It respects case and gives nothing for paths outside "/Applications".
TEST(FolderListing, SystemTwinsOfTheApplicationsFolder) {
  EXPECT_EQ(native_system_application_directory("/Applications/"), std::filesystem::path("/System/Applications"));
  EXPECT_EQ(native_system_application_directory("/Applications/Utilities"),
            std::filesystem::path("/System/Applications/Utilities"));
  EXPECT_FALSE(native_system_application_directory("/applications"));
  EXPECT_FALSE(native_system_application_directory("/tmp"));
}

TEST(FolderListing, FastApplicationRule) {
  // Builds a folder's content from counts. With package_files the ".app" entries are plain files,
  // which must not count as packages.
  auto entries_with = [](int packages, int others, bool package_files = false) {
    std::vector<FileEntry> entries;
    for (int i = 0; i < packages; ++i) {
      // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
      FileEntry entry = named(std::string("p").append(std::to_string(i)).append(".app"), !package_files);
      entries.push_back(entry);
    }
    // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    for (int i = 0; i < others; ++i)
      entries.push_back(named(std::string("o").append(std::to_string(i)).append(".txt")));
    return entries;
  };
  struct Case {
    const char* folder;
    int packages;
    int others;
    bool package_files;
    bool expected;
  };
  // In an ordinary folder, 4 packages among 8 entries are enough, but 4 among 9 or 3 alone are
  // not, while 8 suffice even among 1000. A folder named Applications, in any case tried here and
  // also with ".localized", needs only 2. A path inside an ".app" package qualifies with no
  // entries at all. Nine ".app" files do not, since none is a folder.
  for (const Case& c :
       {Case{"/data", 8, 992, false, true}, Case{"/data", 4, 4, false, true}, Case{"/data", 4, 5, false, false},
        Case{"/data", 3, 0, false, false}, Case{"/x/Applications", 2, 50, false, true},
        Case{"/x/applications.LOCALIZED", 2, 0, false, true}, Case{"/x/Applications", 1, 50, false, false},
        Case{"/x/Foo.app/Contents", 0, 0, false, true}, Case{"/data", 9, 0, true, false}}) {
    EXPECT_EQ(native_should_use_fast_application_folder_listing(c.folder,
                                                                entries_with(c.packages, c.others, c.package_files)),
              c.expected)
        << c.folder << " " << c.packages << "/" << c.others;
  }
  // Shown from the quick listing first: 64 entries or more, or an application-like folder.
  EXPECT_FALSE(native_folder_shows_quick_listing_first("/data", entries_with(0, 63)));
  EXPECT_TRUE(native_folder_shows_quick_listing_first("/data", entries_with(0, 64)));
  // Two entries are far below 64, so this answer comes from the application rule.
  EXPECT_TRUE(native_folder_shows_quick_listing_first("/x/Applications", entries_with(2, 0)));
}

}  // namespace
}  // namespace quillmere::native
