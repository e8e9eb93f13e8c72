/*
 * Checks the texts that folder and application details turn into: size strings, the labelled rows
 * of each section and the short summary lines. The tests fill a details object by hand and pass it
 * with an entry to the section builder, so no scan runs and none of the paths is created. Expected
 * values are whole English strings, which relies on the language being chosen before the first
 * text is looked up.
 */
#include "native/preview_details/details_sections.h"

#include <gtest/gtest.h>

#include "app/preview_details/english_texts.h"
#include "native/formatting_files/size_and_time_text.h"

namespace quillmere::native {
namespace {

using Rows = std::vector<NativeDetailsPaneProperty>;

FileEntry folder(const char* path) {
  FileEntry entry;
  entry.set_path(path);
  entry.name = entry.path().filename().string();
  entry.is_dir = true;
  entry.kind = FileKind::Folder;
  return entry;
}

// Gives the first row with the label. A missing row yields a marker text, so a case can expect
// absence just as it expects a value, and an empty value stays distinct from no row.
std::string value_of(const NativeDetailsPaneSection& section, const std::string& label) {
  for (const auto& row : section.rows) {
    if (row.label == label) return row.value;
  }
  return "<no row " + label + ">";
}

// Keeps the order of the rows, so comparing the list also checks their sequence and that no extra
// row appears.
std::vector<std::string> labels_of(const NativeDetailsPaneSection& section) {
  std::vector<std::string> labels;
  for (const auto& row : section.rows) labels.push_back(row.label);
  return labels;
}

TEST(DetailsSections, Sizes) {
  // The human form shows three significant digits from 1 KB on, so 10485760 gives 10.0 MB;
  // UINT64_MAX stays in PB and needs five digits. The other form counts whole KB, rounded up, once
  // 1024 bytes are reached: 1025 gives 2 KB. At UINT64_MAX that is 2^54 KB, a result that adding
  // 1023 before dividing would lose to 64-bit overflow.
  const struct {
    std::uint64_t bytes;
    const char* human;
    const char* optional_size;
  } cases[] = {
      {0, "0 bytes", "0 bytes"},
      {1, "1 byte", "1 byte"},
      {1023, "1,023 bytes", "1,023 bytes"},
      {1024, "1.00 KB", "1 KB"},
      {1025, "1.00 KB", "2 KB"},
      {1536, "1.50 KB", "2 KB"},
      {1048576, "1.00 MB", "1,024 KB"},
      {1572864, "1.50 MB", "1,536 KB"},
      {10485760, "10.0 MB", "10,240 KB"},
      {157286400, "150 MB", "153,600 KB"},
      {1099511627776ull * 3, "3.00 TB", "3,221,225,472 KB"},
      {UINT64_MAX, "16384 PB", "18,014,398,509,481,984 KB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_human_readable_size(c.bytes), c.human) << c.bytes;
    EXPECT_EQ(format_optional_size(c.bytes), c.optional_size) << c.bytes;
  }
  // No size is not the same as size zero, which reads 0 bytes.
  EXPECT_EQ(format_optional_size(std::nullopt), "Folder or unavailable");
  EXPECT_EQ(format_grouped_u64(0), "0");
  EXPECT_EQ(format_grouped_u64(999), "999");
  EXPECT_EQ(format_grouped_u64(1234567), "1,234,567");
  EXPECT_EQ(format_grouped_u64(UINT64_MAX), "18,446,744,073,709,551,615");
}

TEST(DetailsSections, ContentsRowsGoFromCalculatingToTheTotals) {
  const auto entry = folder("/data/photos");
  NativeFolderDetails details;
  // Contents are files, folders, bytes, allocated bytes and the complete flag. The flag decides
  // what zeros mean: unfinished, they read Calculating…; finished, they are real totals. Counts
  // found so far carry a suffix until the flag is set.
  const struct {
    NativeFolderContentsSummary contents;
    const char* size;
    const char* on_disk;
    const char* contains;
    const char* summary;
  } cases[] = {
      {{0, 0, 0, 0, false}, "Calculating…", "Calculating…", "Calculating…", "Calculating…"},
      {{12, 3, 1572864, 1576960, false},
       "1.50 MB (1,572,864 bytes) (calculating…)",
       "1.50 MB (1,576,960 bytes) (calculating…)",
       "12 files, 3 folders (calculating…)",
       "1.50 MB · 12 files, 3 folders (calculating…)"},
      {{0, 0, 0, 0, true},
       "0 bytes (0 bytes)",
       "0 bytes (0 bytes)",
       "0 files, 0 folders",
       "0 bytes · 0 files, 0 folders"},
      {{1234, 56, 2048, 4096, true},
       "2.00 KB (2,048 bytes)",
       "4.00 KB (4,096 bytes)",
       "1,234 files, 56 folders",
       "2.00 KB · 1,234 files, 56 folders"},
      {{1, 1, 10, 4096, true}, "10 bytes (10 bytes)", "4.00 KB (4,096 bytes)", "1 file, 1 folder",
       "10 bytes · 1 file, 1 folder"},
      {{100000, 1, 2048, 4096, true}, "2.00 KB (2,048 bytes)", "4.00 KB (4,096 bytes)", "100,000 files, 1 folder",
       "2.00 KB · 100,000 files, 1 folder"},
  };
  for (const auto& c : cases) {
    details.contents = c.contents;
    const auto sections = native_folder_details_sections(entry, details);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_FALSE(sections[0].title);
    EXPECT_EQ(value_of(sections[0], "Size"), c.size);
    EXPECT_EQ(value_of(sections[0], "Size on disk"), c.on_disk);
    EXPECT_EQ(value_of(sections[0], "Contains"), c.contains);
    EXPECT_EQ(native_folder_summary_lines(details), std::vector<std::string>{c.summary});
  }
  // Permissions, Owner and Date added have no row here because their fields were not set.
  EXPECT_EQ(labels_of(native_folder_details_sections(entry, details)[0]),
            (std::vector<std::string>{"Name", "Type", "Folder path", "Size", "Size on disk", "Contains", "Date created",
                                      "Date modified", "Date accessed"}));
}

TEST(DetailsSections, PlainFolderAndBundleDates) {
  auto entry = folder("/data/photos");
  NativeFolderDetails details;
  details.permissions = "rwxr-xr-x (0755)";
  details.owner = "ann:staff";
  details.date_added = FileTime(std::chrono::seconds(1700000000));
  // Copies the section, since the vector it comes from is a temporary that ends with this
  // statement.
  const auto plain = native_folder_details_sections(entry, details)[0];
  EXPECT_EQ(value_of(plain, "Permissions"), "rwxr-xr-x (0755)");
  EXPECT_EQ(value_of(plain, "Owner"), "ann:staff");
  EXPECT_EQ(value_of(plain, "Date added"), format_system_time(*details.date_added));
  EXPECT_EQ(value_of(plain, "Date installed"), "<no row Date installed>");
  EXPECT_EQ(value_of(plain, "Last opened"), "<no row Last opened>");

  // An app object with no fields filled in is enough to get the second section and to show the
  // added date as Date installed.
  details.app = NativeAppBundleDetails{};
  const auto bundle = native_folder_details_sections(folder("/Applications/Empty.app"), details);
  // No signature or Gatekeeper section: this system has neither.
  ASSERT_EQ(bundle.size(), 2u);
  EXPECT_EQ(value_of(bundle[0], "Date installed"), format_system_time(*details.date_added));
  EXPECT_EQ(bundle[1].title, "Application");
  EXPECT_TRUE(bundle[1].rows.empty());  // nothing known: no rows
}

NativeAppBundleDetails sketch() {
  NativeAppBundleDetails app;
  app.name = "Sketch";
  app.version = "2.1";
  app.build = "450";
  app.bundle_identifier = "com.example.sketch";
  app.executable = "Sketch";
  app.minimum_system_version = "11.0";
  app.category = "Graphics Design";
  app.copyright = "© Example";
  return app;
}

TEST(DetailsSections, ApplicationRowsAndSummary) {
  NativeFolderDetails details;
  details.contents = {1, 0, 10, 512, true};
  details.app = sketch();
  // With both arm64 and x86_64 the text is Universal, with ARM64 first although the input has it
  // second. Beside arm64 alone, i386 is dropped. With neither of the two, the names are joined as
  // given, and an empty list makes no row.
  const struct {
    std::vector<std::string> architectures;
    const char* text;
  } architectures[] = {
      {{"x86_64", "arm64"}, "Universal (ARM64, x86-64)"},
      {{"arm64", "i386"}, "ARM64"},
      {{"x86_64"}, "x86-64"},
      {{"i386", "ppc"}, "i386, ppc"},
      {{}, "<no row Architecture>"},
  };
  for (const auto& c : architectures) {
    details.app->architectures = c.architectures;
    EXPECT_EQ(value_of(native_folder_details_sections(folder("/A/Sketch.app"), details)[1], "Architecture"), c.text);
  }
  // The last case left the list empty, so Architecture is missing from these labels.
  EXPECT_EQ(labels_of(native_folder_details_sections(folder("/A/Sketch.app"), details)[1]),
            (std::vector<std::string>{"App name", "Version", "Build", "Bundle ID", "Executable", "Minimum system version",
                                      "Category", "Copyright"}));

  // The build goes in parentheses only when it differs from the version. A build alone takes the
  // version's place, and with neither the line is left out, so the contents line stands alone.
  const struct {
    std::optional<std::string> version, build;
    std::vector<std::string> lines;
  } versions[] = {
      {"2.1", "450", {"Version 2.1 (450)", "10 bytes · 1 file, 0 folders"}},
      {"2.1", "2.1", {"Version 2.1", "10 bytes · 1 file, 0 folders"}},
      {"2.1", std::nullopt, {"Version 2.1", "10 bytes · 1 file, 0 folders"}},
      {std::nullopt, "450", {"Version 450", "10 bytes · 1 file, 0 folders"}},
      {std::nullopt, std::nullopt, {"10 bytes · 1 file, 0 folders"}},
  };
  for (const auto& c : versions) {
    details.app->version = c.version;
    details.app->build = c.build;
    EXPECT_EQ(native_folder_summary_lines(details), c.lines);
  }
}

TEST(DetailsSections, ADesktopEntryKeepsItsSize) {
  FileEntry entry;
  entry.set_path("/usr/share/applications/org.example.Paint.desktop");
  entry.name = "org.example.Paint.desktop";
  entry.kind = FileKind::Other;
  entry.size = 2048;
  NativeFolderDetails details;
  details.app = NativeAppBundleDetails{};
  details.app->kind = NativeApplicationKind::DesktopEntry;
  details.app->name = "Paint";
  details.app->bundle_identifier = "org.example.Paint.desktop";
  details.app->executable = "paint";
  details.app->category = "Graphics";
  const auto sections = native_folder_details_sections(entry, details);
  ASSERT_EQ(sections.size(), 2u);
  // The size comes from the entry's 2048 bytes in whole KB, not from the folder contents, whose
  // form would be 2.00 KB (2,048 bytes).
  EXPECT_EQ(value_of(sections[0], "Size"), "2 KB");
  EXPECT_EQ(value_of(sections[0], "Contains"), "<no row Contains>");
  // Compares the rows whole and in order; fields left unset, such as the version, add none.
  EXPECT_EQ(sections[1].rows, (Rows{{"App name", "Paint"},
                                    {"Bundle ID", "org.example.Paint.desktop"},
                                    {"Executable", "paint"},
                                    {"Category", "Graphics"}}));
}

}  // namespace
}  // namespace quillmere::native
