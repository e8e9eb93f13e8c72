/*
 * Checks the texts shown for a file's name and for its type. Entries are built by hand or come
 * from the full and the fast listing, and both listings have to lead to the same texts. Links,
 * shortcuts, packages and aliases have labels of their own, and other files are labelled by their
 * extension. The label of a listed entry rests on what the listing recorded, so two tests change
 * the folder afterwards and still expect the old labels, while a label asked for by path looks at
 * the disk.
 */
#include "native/formatting_files/display_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/support/temp_folder.h"
#include "native/file_list/file_groups.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/file_list/row_icons.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/localization/localization.h"
#include "native/shortcuts_drag/finder_alias.h"
#include "native/shortcuts_drag/shortcut_creation.h"

namespace quillmere::native {
namespace {

// The path is set before the name is moved out of the argument. Whether the entry is a link is not
// set here; tests that depend on it set it themselves.
FileEntry entry_named(std::string name, bool is_dir) {
  FileEntry entry;
  entry.set_path(std::filesystem::path("/data") / name);
  entry.name = std::move(name);
  entry.is_dir = is_dir;
  entry.kind = FileKind::from_path(entry.path(), is_dir);
  return entry;
}

TEST(DisplayNameTest, ExtensionsAndAppSuffix) {
  struct Case {
    const char* name;
    bool is_dir;
    bool show_extensions;
    const char* expected;
  };
  // Only the last extension goes, so "archive.tar.gz" keeps ".tar", and a leading dot starts a
  // name, not an extension. A folder loses ".app" in capitals as well. The last name arrives as
  // three conjoining jamo and is shown as one composed syllable.
  const Case cases[] = {
      {"report.txt", false, false, "report"},
      {"report.txt", false, true, "report.txt"},
      {"archive.tar.gz", false, false, "archive.tar"},
      {".profile", false, false, ".profile"},
      {"name.", false, false, "name"},
      {"Safari.app", true, false, "Safari"},
      {"Safari.APP", true, true, "Safari"},  // folders ignore the extension switch
      {".app", true, false, ".app"},         // not longer than 4 bytes
      {"photos.d", true, false, "photos.d"},
      {"Notes.app", false, false, "Notes"},  // a file loses its extension, not ".app" as such
      {"\u1112\u1161\u11AB.txt", false, false, "\uD55C"},
  };
  for (const auto& c : cases) {
    NativeViewOptions options;
    options.show_extensions = c.show_extensions;
    EXPECT_EQ(native_display_name_for_entry(entry_named(c.name, c.is_dir), options), c.expected) << c.name;
  }
}

// A shortcut made of "notes.txt" (the link and its two companions) shows,
// with the extensions hidden, its whole name with the shortcut's suffix and
// the link badge, in both listings: nothing but the file itself reads "notes".
TEST(DisplayNameTest, AShortcutIsToldApartFromItsTarget) {
  testing::TempFolder temp;
  const std::filesystem::path notes = temp.file("notes.txt", "n");
  Result<std::filesystem::path> shortcut = native_next_shortcut_path(notes);
  ASSERT_TRUE(shortcut);
  ASSERT_TRUE(create_native_shortcut(notes, *shortcut));
  // Built from the localized template, so the test holds whatever its wording. The source name
  // keeps its extension.
  const std::string suffixed = native_format_text("shortcut.base_name", {{"source_name", "notes.txt"}});
  for (const bool quick : {false, true}) {
    SCOPED_TRACE(quick ? "names first" : "full listing");
    Result<std::vector<FileEntry>> listed =
        quick ? native_fast_directory_entries(temp.path()) : native_list_directory_entries(temp.path());
    ASSERT_TRUE(listed);
    // The file, the link and its two companions. Without this count a missing companion would go
    // unnoticed, as the loop checks only what was listed.
    ASSERT_EQ(listed->size(), 4u);
    for (const FileEntry& entry : *listed) {
      const std::string shown = native_display_name_for_entry(entry, NativeViewOptions{});
      if (entry.path() == notes) {
        EXPECT_EQ(shown, "notes");
        EXPECT_FALSE(native_row_icon_shows_link_overlay(entry));
      } else {
        EXPECT_EQ(shown, suffixed) << entry.name;
        EXPECT_TRUE(native_row_icon_shows_link_overlay(entry)) << entry.name;
      }
    }
  }
  // A link to a folder gets the badge too, and its name keeps ".d", since the extension switch
  // does not apply to folders.
  FileEntry folder_link = entry_named("Music.d", true);
  folder_link.is_symlink = true;
  EXPECT_EQ(native_display_name_for_entry(folder_link, NativeViewOptions{}), "Music.d");
  EXPECT_TRUE(native_row_icon_shows_link_overlay(folder_link));
  FileEntry not_a_link = entry_named("plain.txt", false);
  not_a_link.is_symlink = false;
  EXPECT_FALSE(native_row_icon_shows_link_overlay(not_a_link));
}

TEST(FileTypeLabelTest, LinksPackagesAndShortcutsBeforeKinds) {
  const auto folder = std::filesystem::temp_directory_path() / "quillmere-type-labels";
  // Clears what an interrupted run may have left; create_symlink would throw on an existing link.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "Tool.app");
  std::filesystem::create_directories(folder / "Photos.zip");
  std::ofstream(folder / "notes.txt") << "x";
  std::filesystem::create_symlink(folder / "notes.txt", folder / "link.txt");
  std::filesystem::create_symlink(folder / "Tool.app", folder / "Linked.app");

  // Several of these names are never created, "README" and "missing.rs" among them: their labels
  // follow from the name and the folder flag alone. An unknown extension is shown in capitals, so
  // "slides.key" gives "KEY File", and "ends.", whose extension has no letters, leaves only "
  // File".
  const struct {
    const char* name;
    bool is_folder;
    const char* label;
  } cases[] = {
      // A link is a link before anything its name says.
      {"link.txt", false, "Symbolic Link"},
      {"Linked.app", true, "Symbolic Link"},
      {"Tool.app", true, "Package"},
      {"Plain", true, "File folder"},
      {"Photos.zip", true, "File folder"},
      {"Home.LNK", false, "Shortcut"},
      // A file that merely has a package extension is not a package.
      {"slides.key", false, "KEY File"},
      // The kind by the extension: the known ones by name, any other by its letters.
      {"notes.txt", false, "Text Document"},
      {"IMG.JPG", false, "JPEG image"},
      {"a.webp", false, "WebP image"},
      {"a.zip", false, "ZIP archive"},
      {"a.7z", false, "7z archive"},
      {"a.tar", false, "TAR archive"},
      {"a.tgz", false, "Compressed archive"},
      {"a.tar.gz", false, "Compressed archive"},
      {"main.cpp", false, "CPP File"},
      {"data.json", false, "JSON Source File"},
      {"missing.rs", false, "RS Source File"},
      {"notes.Markdown", false, "Markdown File"},
      {"ends.", false, " File"},
      // No extension, or one that is not UTF-8: the kind's own word.
      {"README", false, "File"},
      {"odd.\xff", false, "File"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path path = folder / c.name;
    EXPECT_EQ(native_file_type_label_for_path(path, FileKind::from_path(path, c.is_folder), c.is_folder), c.label)
        << c.name;
  }
  std::filesystem::remove_all(folder);
}

TEST(FileTypeLabelTest, TheTilesSecondLineAddsTheSizeWhenThereIsOne) {
  const auto with = [](FileEntry entry, std::optional<std::uint64_t> size) {
    entry.size = size;
    entry.is_symlink = false;
    return entry;
  };
  // Sizes are in whole KB, rounded up: 1024 * 1024 bytes give "1,024 KB" and 10 bytes give "1 KB",
  // but 0 bytes stay "0 KB". An unknown size adds nothing, and a folder shows none even when it
  // has one.
  const struct {
    FileEntry entry;
    std::string line;
  } cases[] = {
      {with(entry_named("photo.png", false), 1024 * 1024), "PNG image - 1,024 KB"},
      {with(entry_named("empty.txt", false), 0), "Text Document - 0 KB"},
      {with(entry_named("quick.txt", false), std::nullopt), "Text Document"},
      {with(entry_named("Music", true), 4096), "File folder"},
      {with(entry_named("Home.lnk", false), 10), "Shortcut - 1 KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(native_file_list_metadata_label(c.entry), c.line) << c.entry.name;
}

TEST(FileTypeLabelTest, BatchLabelsAgreeWithOneByOne) {
  const auto root = std::filesystem::temp_directory_path() / "quillmere-type-label-batch";
  std::filesystem::remove_all(root);
  const auto big = root / "big";  // enough entries to be read once
  const auto small = root / "small";
  std::filesystem::create_directories(big);
  std::filesystem::create_directories(small);
  std::vector<FileEntry> entries;
  // These entries do not say whether they are links, so both ways of labelling have to find that
  // out from the disk.
  const auto add = [&](const std::filesystem::path& path, bool is_dir) {
    FileEntry entry;
    entry.set_path(path);
    entry.name = path.filename().string();
    entry.is_dir = is_dir;
    entry.kind = FileKind::from_path(path, is_dir);
    entries.push_back(std::move(entry));
  };
  // Text and PNG files alternate, and every fiftieth file, from 0 to 250, also gets a link: six in
  // all.
  for (int i = 0; i < 300; ++i) {
    const auto file = big / ("file" + std::to_string(i) + (i % 2 ? ".png" : ".txt"));
    std::ofstream(file) << "x";
    add(file, false);
    if (i % 50 == 0) {
      const auto link = big / ("link" + std::to_string(i) + ".txt");
      std::filesystem::create_symlink(file, link);
      add(link, false);
    }
  }
  std::filesystem::create_directories(big / "Kit.framework");
  add(big / "Kit.framework", true);
  add(big / "gone.txt", false);  // listed, but no longer there
  add(big / "Desk.lnk", false);
  add(big.string() + "//link50.txt", false);  // another spelling of a link in the big folder
  std::ofstream(small / "a.rs") << "x";
  std::filesystem::create_symlink(small / "a.rs", small / "b.rs");
  add(small / "a.rs", false);
  add(small / "b.rs", false);
  // Extensions in either case, longer than a few bytes, not UTF-8.
  for (const char* name : {"c.ZIP", "d.zip", "e.7z", "f.tar", "g.Markdown", "h.markdown", "i.extension", "j.\xff", "k"}) {
    // None of these files is created, so their labels can only come from the name.
    add(small / name, false);
  }
  // A folder that cannot be read must not cost the other entries their labels.
  add(root / "missing-folder" / "c.zip", false);

  const auto labels = native_file_type_labels_for_entries(entries);
  ASSERT_EQ(labels.size(), entries.size());
  std::size_t links = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The label for a single path is the reference here; the batch must not differ from it,
    // however it reads the folders.
    EXPECT_EQ(labels[i], native_file_type_label_for_path(entries[i].path(), entries[i].kind, entries[i].is_dir))
        << entries[i].path();
    links += labels[i] == native_text("common.symbolic_link") ? 1 : 0;
  }
  // Six links from the loop, "link50.txt" once more in its other spelling, and "b.rs". Agreement
  // alone would also hold if both ways missed every link, so the number is checked as well.
  EXPECT_EQ(links, 8u);
  std::filesystem::remove_all(root);
}

TEST(FileTypeLabelTest, ListedEntriesAreLabelledAsTheListingSawThem) {
  testing::TempFolder folder;
  folder.file("notes.txt", "x");
  folder.file("other.txt", "x");
  folder.folder("Tool.app");
  std::filesystem::create_symlink(folder / "notes.txt", folder / "link.txt");
  // All four reads happen before the folder is changed below, so each entry holds the earlier
  // state.
  Result<std::vector<FileEntry>> full = native_list_directory_entries(folder.path());
  Result<std::vector<FileEntry>> quick = native_fast_directory_entries(folder.path());
  Result<FileEntry> link = native_file_entry_from_path(folder / "link.txt");
  Result<FileEntry> notes = native_file_entry_from_path(folder / "notes.txt");
  ASSERT_TRUE(full && quick && link && notes);
  EXPECT_EQ(link->is_symlink, true);
  EXPECT_EQ(notes->is_symlink, false);

  // The folder changes after the listing: the labels still follow the
  // listing, which the window shows, and nothing is read again.
  std::filesystem::remove(folder / "link.txt");
  // "other.txt" comes back as a link under the same name, so a label that looked at the disk again
  // would say "Symbolic Link" instead of "Text Document".
  std::filesystem::remove(folder / "other.txt");
  std::filesystem::create_symlink(folder / "notes.txt", folder / "other.txt");
  for (const auto* listing : {&*full, &*quick}) {
    std::vector<std::string> expected;
    for (const FileEntry& entry : *listing) {
      // Asks whether the listing recorded an answer at all, not whether the answer is yes:
      // "notes.txt" passes too, although it is no link.
      ASSERT_TRUE(entry.is_symlink) << entry.name;
      expected.push_back(entry.name == "link.txt"   ? native_text("common.symbolic_link")
                         : entry.name == "Tool.app" ? native_text("common.package")
                                                    : std::string("Text Document"));
      EXPECT_EQ(native_file_type_label_for_entry(entry), expected.back()) << entry.name;
    }
    EXPECT_EQ(native_file_type_labels_for_entries(*listing), expected);
  }
  // The link itself is gone by now; the entry read earlier still knows it was one.
  EXPECT_EQ(native_file_type_label_for_entry(*link), native_text("common.symbolic_link"));
}

// Only a "*.alias" file whose bytes are an alias, of at most 64 KiB, is an
// alias; the listing reads it once and every label reads the entry.
TEST(FileTypeLabelTest, AliasFilesAreTheOnesTheListingReadAsAliases) {
  testing::TempFolder folder;
  const std::filesystem::path target = folder.file("target.txt", "x");
  ASSERT_TRUE(native_write_finder_alias(target, folder / "target - Shortcut.alias"));
  ASSERT_TRUE(native_write_finder_alias(target, folder / "LOUD.ALIAS"));
  const std::string alias_bytes = std::string(native_alias_magic_line) + "/";
  folder.file("x.alias", "not an alias");
  // The filling is sized so that the file has exactly native_alias_file_limit bytes; the next file
  // has one more.
  folder.file("edge.alias", alias_bytes + std::string(native_alias_file_limit - alias_bytes.size(), 'a'));
  folder.file("big.alias", alias_bytes + std::string(native_alias_file_limit - alias_bytes.size() + 1, 'a'));
  // Holds the magic line and a real target path, so only the extension keeps it from being an
  // alias.
  folder.file("alias.txt", std::string(native_alias_magic_line) + target.native());
  folder.folder("Box.alias");
  // Leads to a real alias, yet it is labelled as the link it is.
  std::filesystem::create_symlink(folder / "LOUD.ALIAS", folder / "link.alias");
  const std::map<std::string, std::string> expected = {
      {"target - Shortcut.alias", "Alias"},
      {"LOUD.ALIAS", "Alias"},
      {"edge.alias", "Alias"},  // exactly 64 KiB
      {"x.alias", "ALIAS File"},
      {"big.alias", "ALIAS File"},     // one byte more
      {"alias.txt", "Text Document"},  // alias bytes under another name
      {"Box.alias", "File folder"},
      {"link.alias", "Symbolic Link"},
      {"target.txt", "Text Document"},
  };
  for (const auto& [name, label] : expected) {
    const std::filesystem::path path = folder / name;
    // is_directory follows links, but "link.alias" leads to a file, so "Box.alias" is the only
    // folder here.
    const bool is_folder = std::filesystem::is_directory(path);
    EXPECT_EQ(native_file_type_label_for_path(path, FileKind::from_path(path, is_folder), is_folder), label) << name;
  }

  Result<std::vector<FileEntry>> full = native_list_directory_entries(folder.path());
  Result<std::vector<FileEntry>> quick = native_fast_directory_entries(folder.path());
  ASSERT_TRUE(full && quick);
  // The companion stops being one after the listing: what is shown follows
  // the listing, and no label reads the file again.
  std::ofstream(folder / "target - Shortcut.alias", std::ios::trunc) << "plain";
  for (const auto* listing : {&*full, &*quick}) {
    // Together with at() below, which throws for an unknown name, this makes sure that exactly the
    // nine expected items are listed.
    ASSERT_EQ(listing->size(), expected.size());
    std::vector<std::string> labels;
    for (const FileEntry& entry : *listing) {
      const std::string& label = expected.at(entry.name.str());
      EXPECT_EQ(entry.is_alias, label == "Alias") << entry.name;
      // "target - Shortcut.alias" holds only "plain" by now. A label that read the file again
      // would give "ALIAS File".
      EXPECT_EQ(native_file_type_label_for_entry(entry), label) << entry.name;
      labels.push_back(label);
    }
    EXPECT_EQ(native_file_type_labels_for_entries(*listing), labels);

    // Grouped by type, the aliases are one group of their own.
    const NativeGroupPlacement groups = native_group_placement(*listing, NativeGroupKey::Type);
    // Each entry has the index of its group, and the label of that group has to be the entry's
    // type label. The size is checked first, because the loop indexes by entry.
    ASSERT_EQ(groups.group_of_entry.size(), listing->size());
    for (std::size_t i = 0; i < listing->size(); ++i) {
      EXPECT_EQ(groups.labels[groups.group_of_entry[i]], labels[i]) << (*listing)[i].name;
    }
  }
  const auto companion = std::ranges::find(*full, std::string("target - Shortcut.alias"), &FileEntry::name);
  ASSERT_NE(companion, full->end());
  // The entry still counts as an alias here although its file was overwritten above. Only the
  // beginning is compared, which leaves the size itself open.
  const std::string tile_line = native_file_list_metadata_label(*companion);
  EXPECT_TRUE(tile_line.starts_with("Alias - ")) << tile_line;  // with its size
}

}  // namespace
}  // namespace quillmere::native
