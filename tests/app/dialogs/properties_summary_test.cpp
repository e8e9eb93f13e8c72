/*
 * Builds properties summaries from real files and from made-up volume sizes, then checks the rows,
 * labels and usage figures derived from them. Files get their modes and extended attributes first,
 * since a summary describes the item as it was when read. A drive summary passed in replaces the
 * type and size of the path it goes with. The file test runs setfattr and getfattr, so it needs
 * both tools and a temporary folder whose file system takes user attributes.
 */
#include "native/dialogs/properties_summary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <sstream>

#include "app/preview_details/english_texts.h"
#include "core/support/temp_folder.h"
#include "native/dialogs/drive_usage.h"
#include "platform/process_runner.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// A failed or unstarted command marks the test as failed but does not stop it; the caller then
// gets whatever output there was, or an empty text.
std::string run(std::vector<std::string> arguments) {
  auto outcome = platform::run_process(platform::ProcessRequest{.arguments = std::move(arguments)});
  EXPECT_TRUE(outcome && outcome->succeeded()) << (outcome ? outcome->standard_error : "not started");
  return outcome ? outcome->standard_output : std::string();
}

// A missing row gives a marker text instead of an error, so the tests can also check that a row is
// absent by comparing with that marker.
std::string row_value(const std::vector<NativePropertiesRow>& rows, const std::string& label) {
  for (const auto& row : rows) {
    if (row.label == label) return row.value;
  }
  return "<no row " + label + ">";
}

// For paths that must be readable: a failure is recorded and an empty summary returned, so the
// later checks still run.
NativePropertiesSummary summary_of(const fs::path& path,
                                   std::optional<NativePropertiesDriveSummary> drive = std::nullopt) {
  auto summary = native_properties_summary_for_path_with_drive_summary(path, std::move(drive));
  EXPECT_TRUE(summary) << path;
  return summary.value_or(NativePropertiesSummary{});
}

TEST(PropertiesSummary, RealFilesModesAndAttributes) {
  testing::TempFolder temp;
  // 2048 bytes, so that the size comes out as exactly 2 KB. The chmod calls set each mode
  // outright, whatever the umask was.
  const fs::path plain = temp.file("report.txt", std::string(2048, 'r'));
  ::chmod(plain.c_str(), 0644);
  const fs::path locked = temp.file("locked.txt", "x");
  ::chmod(locked.c_str(), 0444);
  // The leading 1 in its mode is the sticky bit, which shows that the permissions text has four
  // octal digits, 1777, and not just the last three.
  const fs::path shared = temp.folder("shared");
  ::chmod(shared.c_str(), 01777);
  const fs::path tagged = temp.file("tagged.bin", "t");
  run({"setfattr", "-n", "user.note", "-v", "hello", tagged.string()});
  run({"setfattr", "-n", "user.com.apple.quarantine", "-v", "0081;5f0;Safari;", tagged.string()});

  const auto general = native_properties_general_rows(summary_of(plain));
  EXPECT_EQ(row_value(general, "Type"), "Text Document");
  EXPECT_EQ(row_value(general, "Location"), temp.path().string());
  EXPECT_EQ(row_value(general, "Size"), "2 KB");
  EXPECT_EQ(row_value(general, "Permissions"), "0644");
  EXPECT_EQ(row_value(general, "Attributes"), "Normal");
  EXPECT_EQ(row_value(general, "Extended attributes"), "None");
  // macOS's quarantine flag has no meaning here: no row for it.
  EXPECT_EQ(row_value(general, "Quarantine"), "<no row Quarantine>");
  EXPECT_EQ(row_value(general, "File system"), "<no row File system>");
  EXPECT_NE(row_value(general, "Modified"), "Unavailable");

  const auto read_only = summary_of(locked);
  // No write bit is set in 0444, which gives Read-only here and Yes in the security rows.
  EXPECT_EQ(row_value(native_properties_general_rows(read_only), "Attributes"), "Read-only");
  EXPECT_EQ(row_value(native_properties_security_rows(read_only), "Read-only"), "Yes");

  const auto folder = summary_of(shared);
  EXPECT_EQ(folder.permissions, "1777");
  EXPECT_EQ(folder.type, "File folder");
  EXPECT_EQ(folder.size, "Folder");
  EXPECT_FALSE(folder.drive);
  EXPECT_FALSE(native_properties_drive_usage_visual(folder));

  // The names getfattr lists are the names shown, sorted.
  std::istringstream listed(run({"getfattr", "--absolute-names", "-m", "-", tagged.string()}));
  std::vector<std::string> names;
  for (std::string line; std::getline(listed, line);) {
    if (!line.empty() && !line.starts_with("#")) names.push_back(line);
  }
  std::sort(names.begin(), names.end());
  const auto attributes = summary_of(tagged);
  EXPECT_EQ(attributes.extended_attribute_names, names);
  const auto security = native_properties_security_rows(attributes);
  EXPECT_EQ(row_value(security, "Extended attributes"), "user.com.apple.quarantine, user.note");
  EXPECT_EQ(row_value(security, "Quarantine"), "<no row Quarantine>");
  EXPECT_EQ(row_value(security, "Object name"), "tagged.bin");
  // The mode of this file was not set by the test and depends on the umask, so it is compared with
  // the summary and not with a fixed text.
  EXPECT_EQ(row_value(security, "Permission mode"), attributes.permissions);

  // Called directly because summary_of would record the expected failure as a test failure.
  const auto missing = native_properties_summary_for_path_with_drive_summary(temp / "gone", std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
}

TEST(PropertiesSummary, TheRootAsADrive) {
  // The numbers are total, free and used bytes: 4, 1 and 3 times 2^40. The share is 3 / 4 * 10000
  // = 7500.
  const auto drive = native_properties_drive_summary_from_volume_space({"ext4", 4ull << 40, 1ull << 40, 3ull << 40});
  EXPECT_EQ(drive, (NativePropertiesDriveSummary{"ext4", "3 TB", "1 TB", "4 TB", 7500}));
  const auto summary = summary_of("/", drive);
  EXPECT_EQ(summary.name, "/");
  EXPECT_EQ(summary.title, "/ Properties");
  EXPECT_EQ(summary.location, "/");
  EXPECT_EQ(summary.type, "Drive");
  EXPECT_EQ(summary.size, "4 TB");

  std::vector<std::string> general;
  for (const auto& row : native_properties_general_rows(summary)) general.push_back(row.label);
  // The order counts as well as the labels. The drive rows sit between Size and the dates, and the
  // details tab leaves out the used space.
  EXPECT_EQ(general, (std::vector<std::string>{"Type", "Location", "Size", "File system", "Used space", "Free space",
                                               "Capacity", "Created", "Modified", "Accessed", "Attributes",
                                               "Permissions", "Extended attributes"}));
  std::vector<std::string> details;
  for (const auto& row : native_properties_details_rows(summary)) details.push_back(row.label);
  EXPECT_EQ(details, (std::vector<std::string>{"Name", "Type", "Folder path", "Size", "File system", "Free space",
                                               "Capacity", "Date created", "Date modified", "Date accessed"}));

  const auto visual = native_properties_drive_usage_visual(summary);
  ASSERT_TRUE(visual);
  EXPECT_EQ(visual->used_share, 7500);
  // The free share is what remains of ten thousand: 10000 - 7500.
  EXPECT_EQ(visual->free_share, 2500);
  const auto texts = native_drive_usage_texts(*visual, drive);
  EXPECT_EQ(texts.used, "Used space: 3 TB");
  EXPECT_EQ(texts.free, "Free space: 1 TB");
  EXPECT_EQ(texts.capacity, "Capacity: 4 TB");
}

TEST(PropertiesSummary, UsedShareAndBar) {
  // Shares are ten-thousandths of the total. 1 of 3 is 3333.3 and gives 3333, 2 of 3 is 6666.7 and
  // gives 6667, and 1 of 20000 is exactly 0.5 and gives 1. A total of 0 gives 0 instead of a
  // division by zero. In the last row, used times 10000 would not fit in 64 bits.
  const struct {
    std::uint64_t total, used;
    std::uint16_t share;
  } shares[] = {
      {0, 0, 0},
      {0, 500, 0},  // a volume that reports no size
      {4000, 1000, 2500},
      {3, 1, 3333},
      {3, 2, 6667},  // rounded half up
      {20000, 1, 1},
      {1000, 5000, 10000},  // capped
      {UINT64_MAX, UINT64_MAX / 2, 5000},
  };
  for (const auto& c : shares) {
    EXPECT_EQ(
        native_properties_drive_summary_from_volume_space({std::nullopt, c.total, 0, c.used}).used_per_ten_thousand,
        c.share)
        << c.total << " " << c.used;
  }
  EXPECT_EQ(native_properties_drive_summary_from_volume_space({}).file_system, "Unavailable");

  NativePropertiesDriveUsageVisual quarter;
  quarter.used_share = 2500;
  // 2500 / 10000 is 0.25, which a float holds exactly, so an exact comparison works.
  EXPECT_EQ(native_drive_usage_bar_fraction(quarter), 0.25f);
  // The width follows the available space but stays between 220 and 340. NaN needs care: it
  // compares false with both limits, so a plain clamp would let it through, while 220 is expected.
  for (auto [available, width] : std::initializer_list<std::pair<float, float>>{
           {100, 220}, {220, 220}, {300, 300}, {340, 340}, {900, 340}, {-5, 220}, {NAN, 220}}) {
    EXPECT_EQ(native_drive_usage_bar_width(available), width) << available;
  }
}

// Labels are matched with their case, so "details" finds no tab. The last check reads the real
// root folder without a drive part and still gets all three labels, in tab order.
TEST(PropertiesSummary, TabsByTheirLabels) {
  EXPECT_EQ(native_properties_tab_from_label("General"), NativePropertiesTab::General);
  EXPECT_EQ(native_properties_tab_from_label("Security"), NativePropertiesTab::Security);
  EXPECT_EQ(native_properties_tab_from_label("Details"), NativePropertiesTab::Details);
  EXPECT_EQ(native_properties_tab_from_label("details"), std::nullopt);
  EXPECT_EQ(native_properties_tab_label(NativePropertiesTab::Security), "Security");
  EXPECT_EQ(summary_of("/").tab_labels, (std::array<std::string, 3>{"General", "Security", "Details"}));
}

}  // namespace
}  // namespace quillmere::native
