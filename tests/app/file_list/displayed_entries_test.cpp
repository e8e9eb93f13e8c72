#include "native/file_list/displayed_entries.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "file_list_test_entries.h"

namespace quillmere::native {
namespace {

using testing::file_entry;
using testing::folder_entry;
using testing::names_of;
using Names = std::vector<std::string>;

// A folder's worth of everything the rules look at: hidden and protected
// names, kinds, a folder sorted after files by name.
std::vector<FileEntry> mixed_entries() {
  return {file_entry("zeta.txt"),  file_entry(".cache"),     folder_entry("src"),
          file_entry("photo.png"), file_entry("desktop.ini"), file_entry("b.zip"),
          file_entry("main.rs"),  folder_entry(".git"),     file_entry("notes.bin")};
}

struct Case {
  const char* what;
  NativeLocationKind kind;
  bool show_hidden;
  bool hide_protected;
  NativeContentFilter filter;
  std::string query;
  Names expected;
};

TEST(NativeDisplayedEntries, EachLocationAppliesItsRule) {
  const NativeFolderEntries entries(mixed_entries());
  using K = NativeLocationKind;
  using F = NativeContentFilter;
  const Case cases[] = {
      {"a folder hides hidden and protected items, folders first", K::Folder, false, true, F::All, "",
       {"src", "b.zip", "main.rs", "notes.bin", "photo.png", "zeta.txt"}},
      {"shown hidden items; protected ones still hidden", K::Folder, true, true, F::All, "",
       {".git", "src", ".cache", "b.zip", "main.rs", "notes.bin", "photo.png", "zeta.txt"}},
      {"nothing hidden at all", K::Folder, true, false, F::All, "",
       {".git", "src", ".cache", "b.zip", "desktop.ini", "main.rs", "notes.bin", "photo.png", "zeta.txt"}},
      {"the folders filter", K::Folder, true, true, F::Folders, "", {".git", "src"}},
      {"the pictures filter", K::Folder, false, true, F::Pictures, "", {"photo.png"}},
      {"the source code filter", K::Folder, false, true, F::SourceCode, "", {"main.rs"}},
      {"the archives filter", K::Folder, false, true, F::Archives, "", {"b.zip"}},
      // Only the content filter on the pages: their lists are what the page
      // model made, hidden names included.
      {"Home sorts but hides nothing", K::Home, false, true, F::All, "",
       {".git", "src", ".cache", "b.zip", "desktop.ini", "main.rs", "notes.bin", "photo.png", "zeta.txt"}},
      {"Locations keep their order", K::ThisPc, false, true, F::Folders, "", {"src", ".git"}},
      {"Network keeps its order", K::Network, false, true, F::All, "",
       {"zeta.txt", ".cache", "src", "photo.png", "desktop.ini", "b.zip", "main.rs", ".git", "notes.bin"}},
      {"the Gallery keeps its order and takes the query", K::Gallery, false, true, F::All, " IN ",
       {"desktop.ini", "main.rs", "notes.bin"}},
      {"the Gallery's filter", K::Gallery, false, true, F::Pictures, "", {"photo.png"}},
      {"the Trash sorts and filters by kind", K::Trash, false, true, F::Other, "", {".cache", "desktop.ini", "notes.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NativeFileViewSettings settings;
    settings.content_filter = c.filter;
    NativeViewOptions options;
    options.show_hidden = c.show_hidden;
    options.hide_protected_os_files = c.hide_protected;
    const NativeDisplayedEntriesSource source{.location_kind = c.kind, .entries = &entries, .placeholders = nullptr, .query = c.query};
    EXPECT_EQ(names_of(native_displayed_entries(source, settings, options)), c.expected);
  }
}

TEST(NativeDisplayedEntries, PlaceholdersJoinTheFolderUnderTheSameRules) {
  const NativeFolderEntries entries({file_entry("b.txt"), folder_entry("a")});
  FileEntry hidden_placeholder = file_entry(".hidden-config");
  FileEntry placeholder_folder = folder_entry("docs");
  const NativeFolderEntries placeholders({file_entry("c.png"), hidden_placeholder, placeholder_folder});
  NativeFileViewSettings settings;
  const NativeViewOptions options;
  NativeDisplayedEntriesSource source{.location_kind = NativeLocationKind::Folder, .entries = &entries,
                                      .placeholders = &placeholders, .query = ""};
  EXPECT_EQ(names_of(native_displayed_entries(source, settings, options)), (Names{"a", "docs", "b.txt", "c.png"}));
  settings.content_filter = NativeContentFilter::Pictures;
  EXPECT_EQ(names_of(native_displayed_entries(source, settings, options)), (Names{"c.png"}));
  // Descending keeps folders first.
  settings.content_filter = NativeContentFilter::All;
  settings.sort_descending = true;
  EXPECT_EQ(names_of(native_displayed_entries(source, settings, options)), (Names{"docs", "a", "c.png", "b.txt"}));
  // No list yet: nothing.
  source.entries = nullptr;
  EXPECT_TRUE(native_displayed_entries(source, settings, options).empty());
}

TEST(NativeDisplayedEntries, TheCacheWorksTheListOutOnlyWhenAnInputChanged) {
  NativeFolderEntries entries(mixed_entries());
  NativeDisplayedEntries cache;
  NativeFileViewSettings settings;
  NativeViewOptions options;
  NativeDisplayedEntriesSource source{.location_kind = NativeLocationKind::Folder, .entries = &entries, .placeholders = nullptr, .query = ""};
  const auto shown = [&] { return cache.view(source, settings, options).entries.size(); };

  EXPECT_EQ(shown(), 6u);
  EXPECT_EQ(shown(), 6u);
  EXPECT_EQ(cache.builds(), 1u);
  // A view option that hides nothing here, such as the status bar, is no input.
  options.show_status_bar = false;
  EXPECT_EQ(shown(), 6u);
  EXPECT_EQ(cache.builds(), 1u);

  options.show_hidden = true;
  EXPECT_EQ(shown(), 8u);
  settings.content_filter = NativeContentFilter::Folders;
  EXPECT_EQ(shown(), 2u);
  settings.sort_key = NativeSortKey::Size;
  EXPECT_EQ(shown(), 2u);
  EXPECT_EQ(cache.builds(), 4u);
  entries.assign({folder_entry("only")});
  EXPECT_EQ(shown(), 1u);
  EXPECT_EQ(cache.builds(), 5u);
  // The group key regroups without working the list out again.
  settings.group_key = NativeGroupKey::Type;
  EXPECT_EQ(cache.view(source, settings, options).groups.size(), 1u);
  EXPECT_EQ(cache.builds(), 5u);

  // Another location's list, and the Gallery's query.
  const NativeFolderEntries images({file_entry("sun.png"), file_entry("moon.png")});
  source = {.location_kind = NativeLocationKind::Gallery, .entries = &images, .placeholders = nullptr, .query = ""};
  settings.content_filter = NativeContentFilter::All;
  EXPECT_EQ(shown(), 2u);
  source.query = "moon";
  EXPECT_EQ(shown(), 1u);
  EXPECT_EQ(cache.builds(), 7u);
  cache.invalidate();
  EXPECT_EQ(shown(), 1u);
  EXPECT_EQ(cache.builds(), 8u);
}

// Ungrouped, the views that draw by groups and those that draw the list see
// the same entries in the same order, the Gallery's own order included, and
// the entries are the source's own, not copies; grouping and ungrouping again
// gives the list back whole.
TEST(NativeDisplayedEntries, TheUngroupedGroupIsTheListItself) {
  const NativeFolderEntries images(
      {file_entry("zulu.png"), folder_entry("trip"), file_entry("alpha.txt"), file_entry("mid.png")});
  NativeDisplayedEntries cache;
  NativeFileViewSettings settings;
  const NativeViewOptions options;
  const NativeDisplayedEntriesSource gallery{
      .location_kind = NativeLocationKind::Gallery, .entries = &images, .placeholders = nullptr, .query = ""};
  const Names page_order{"zulu.png", "trip", "alpha.txt", "mid.png"};
  const auto group_names = [](const NativeDisplayedEntries::View& view) {
    Names names;
    for (const NativeEntryGroup& group : view.groups) {
      for (const FileEntry& entry : group.entries) names.push_back(entry.name.str());
    }
    return names;
  };
  const auto names_in = [](NativeEntryList entries) {
    Names names;
    for (const FileEntry& entry : entries) names.push_back(entry.name.str());
    return names;
  };

  NativeDisplayedEntries::View view = cache.view(gallery, settings, options);
  ASSERT_EQ(view.groups.size(), 1u);
  EXPECT_EQ(names_in(view.entries), page_order);
  EXPECT_EQ(group_names(view), page_order);
  EXPECT_EQ(&view.entries[0], &images[0]);
  EXPECT_EQ(&view.groups.front().entries[1], &images[1]);

  settings.group_key = NativeGroupKey::Type;
  view = cache.view(gallery, settings, options);
  EXPECT_EQ(names_in(view.entries), page_order);
  EXPECT_GT(view.groups.size(), 1u);
  settings.group_key = NativeGroupKey::None;
  view = cache.view(gallery, settings, options);
  EXPECT_EQ(names_in(view.entries), page_order);
  EXPECT_EQ(group_names(view), page_order);
  settings.group_key = NativeGroupKey::Type;
  EXPECT_EQ(names_in(cache.view(gallery, settings, options).entries), page_order);
  EXPECT_EQ(cache.builds(), 1u);
  for (const NativeEntryGroup& group : cache.view(gallery, settings, options).groups) {
    for (const FileEntry& entry : group.entries) {
      EXPECT_TRUE(&entry >= &images.front() && &entry <= &images.back()) << entry.name;
    }
  }

  // A folder's sorted list, ungrouped after a grouping.
  const NativeFolderEntries folder({file_entry("b.txt"), folder_entry("a"), file_entry("c.png")});
  const NativeDisplayedEntriesSource listed{
      .location_kind = NativeLocationKind::Folder, .entries = &folder, .placeholders = nullptr, .query = ""};
  settings.group_key = NativeGroupKey::None;
  view = cache.view(listed, settings, options);
  EXPECT_EQ(group_names(view), (Names{"a", "b.txt", "c.png"}));
  EXPECT_EQ(names_in(view.entries), (Names{"a", "b.txt", "c.png"}));
}

// A view lends the source's entries: while it is held, the folder may be
// listed again (a rename committed inside a row) or changed, and the view
// still shows what it showed; the next view shows the new list.
TEST(NativeDisplayedEntries, AHeldViewOutlivesAChangeOfItsSource) {
  NativeFolderEntries entries({file_entry("b.txt"), file_entry("a.txt")});
  const NativeFolderEntries placeholders({file_entry("c.txt")});
  NativeDisplayedEntries cache;
  NativeFileViewSettings settings;
  const NativeViewOptions options;
  const NativeDisplayedEntriesSource source{
      .location_kind = NativeLocationKind::Folder, .entries = &entries, .placeholders = &placeholders, .query = ""};
  const auto names_in = [](NativeEntryList list) {
    Names names;
    for (const FileEntry& entry : list) names.push_back(entry.name.str());
    return names;
  };
  const Names before{"a.txt", "b.txt", "c.txt"};
  {
    const NativeDisplayedEntries::View held = cache.view(source, settings, options);
    entries.assign({file_entry("renamed.txt"), file_entry("a.txt")});
    EXPECT_EQ(names_in(held.entries), before);
    EXPECT_EQ(names_in(held.groups.front().entries), before);
    EXPECT_EQ(names_in(cache.view(source, settings, options).entries), (Names{"a.txt", "c.txt", "renamed.txt"}));
    // The older view still holds its own lists after the cache made new ones.
    EXPECT_EQ(names_in(held.entries), before);
  }
  {
    settings.group_key = NativeGroupKey::Name;
    const NativeDisplayedEntries::View held = cache.view(source, settings, options);
    ASSERT_EQ(held.groups.size(), 2u);
    // A change while the list is lent edits a copy, with a new generation
    // even where the edit itself changes nothing.
    const std::uint64_t generation = entries.generation();
    EXPECT_FALSE(entries.change([](std::vector<FileEntry>&) { return false; }));
    EXPECT_NE(entries.generation(), generation);
    EXPECT_TRUE(entries.change([](std::vector<FileEntry>& list) {
      list.clear();
      return true;
    }));
    EXPECT_EQ(names_in(held.groups[0].entries), (Names{"a.txt", "c.txt"}));
    EXPECT_EQ(names_in(held.groups[1].entries), (Names{"renamed.txt"}));
    EXPECT_EQ(names_in(cache.view(source, settings, options).entries), (Names{"c.txt"}));
  }
  // Nobody holds the list now: a change edits it in place and keeps the
  // generation when nothing changed.
  const std::uint64_t generation = entries.generation();
  EXPECT_FALSE(entries.change([](std::vector<FileEntry>&) { return false; }));
  EXPECT_EQ(entries.generation(), generation);
}

TEST(NativeDisplayedEntries, HiddenNames) {
  for (const char* name : {".cache", ".x", "..."}) EXPECT_TRUE(native_entry_name_is_hidden(name)) << name;
  for (const char* name : {".", "..", "a.", "cache", ""}) EXPECT_FALSE(native_entry_name_is_hidden(name)) << name;
}

}  // namespace
}  // namespace quillmere::native
