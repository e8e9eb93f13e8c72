/*
 * Checks how volumes are found, measured, ordered, searched and described for the Locations and
 * Network pages. Mount table text is parsed into records, which give a path's file system and
 * source, the list of volume roots, and the network roots among them. A capacity lookup then
 * supplies sizes, by which empty drives can be left out of the entries. The listing and search
 * tests use temporary folders, and the tile tests compare finished texts.
 */
#include "native/file_list_locations/this_pc_page_model.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "app/file_list/file_list_test_entries.h"
#include "app/file_list/walk_fixture.h"
#include "core/support/temp_folder.h"
#include "native/file_list_locations/volume_roots.h"
#include "native/localization/language.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using quillmere::testing::TempFolder;
using Names = std::vector<std::string>;
using Paths = std::vector<fs::path>;

// In this format the type and source follow a lone hyphen, because the number of optional fields
// before it varies: none, one or two here. A space inside a field is written as \040, so the
// second record's mount point reads "USB Stick" and the type of /mnt/odd ends in a space.
// /mnt/share appears twice on purpose, first as nfs4 and later as ext4.
constexpr std::string_view kMountinfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "41 22 8:17 / /media/ann/USB\\040Stick rw,nosuid shared:9 - vfat /dev/sdb1 rw\n"
    "42 22 0:50 / /mnt/share rw - nfs4 server:/export rw\n"
    "43 22 0:51 / /home/ann/remote rw - fuse.sshfs ann@host: rw\n"
    "44 22 0:52 / /run/media/ann/Disk rw - ext4 /dev/sdc1 rw\n"
    "45 22 0:53 / /srv/cifs rw shared:3 master:2 - cifs //host/share rw\n"
    "46 22 0:54 / /mnt/odd rw - SMBFS\\040 /dev/x rw\n"
    "47 22 0:55 / /mnt/dav rw - fuse https://dav.example/files rw\n"
    "48 22 8:18 / /mnt/share rw - ext4 /dev/sdd1 rw\n";

TEST(NativeVolumes, NetworkTestAndMountIdentity) {
  const struct {
    const char* type;
    const char* source;
    bool network;
  } cases[] = {{"smbfs", "//ann@host/share", true}, {"SMBFS ", "/dev/disk4", true},
               {"nfs4", "server:/export", true},    {"fuse.sshfs", "ann@host:", true},
               {"davfs", "https://h/x", true},      {"apfs", "/dev/disk3s1", false},
               {"ext4", "server:/export", true},    {"ext4", " //host/x", true},
               {"vfat", "/dev/sdb1", false},        {"", "", false}};
  // Either the type or the source is enough to make a volume a network one: ext4 from
  // server:/export counts by its source, "SMBFS " on a local device by its type. Case and
  // surrounding spaces do not matter, and two empty strings mean a local volume.
  for (const auto& c : cases) EXPECT_EQ(native_is_network_volume(c.type, c.source), c.network) << c.type << c.source;

  const auto mounts = platform::parse_mountinfo(kMountinfo);
  // The last record mounted at a point is the one in force.
  EXPECT_EQ(native_volume_mount_identity("/mnt/share", mounts), (NativeVolumeMountIdentity{"ext4", "/dev/sdd1"}));
  // The trailing separator is ignored, and the path is compared with the unescaped mount point.
  EXPECT_EQ(native_volume_mount_identity("/media/ann/USB Stick/", mounts),
            (NativeVolumeMountIdentity{"vfat", "/dev/sdb1"}));
  // A path inside a volume belongs to the deepest mount above it.
  EXPECT_EQ(native_volume_mount_identity("/srv/cifs/docs/a.txt", mounts),
            (NativeVolumeMountIdentity{"cifs", "//host/share"}));
  // Mount points are matched by whole path components. /srv/cifsX begins with the same letters as
  // /srv/cifs but is not inside it, so it belongs to the root mount.
  EXPECT_EQ(native_volume_mount_identity("/srv/cifsX", mounts), (NativeVolumeMountIdentity{"ext4", "/dev/sda1"}));
  EXPECT_EQ(native_volume_mount_identity("/x", {}), std::nullopt);

  // The order is by the last path component without regard to case: cifs, dav, Disk, odd, remote,
  // share, USB Stick. The root mount is left out, and /mnt/share is listed once despite its two
  // records.
  const Paths roots = native_volume_roots_from_mounts(mounts, "ann");
  EXPECT_EQ(roots, (Paths{"/srv/cifs", "/mnt/dav", "/run/media/ann/Disk", "/mnt/odd", "/home/ann/remote", "/mnt/share",
                          "/media/ann/USB Stick"}));
  // /mnt/share is missing because the ext4 record mounted there later is the one that counts.
  // /mnt/dav has the plain type fuse and is kept for its https source.
  EXPECT_EQ(native_network_volume_roots_from_mounts(roots, mounts),
            (Paths{"/srv/cifs", "/mnt/dav", "/mnt/odd", "/home/ann/remote"}));
}

TEST(NativeVolumes, SpaceSummaryOfAVolume) {
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  using platform::VolumeSpace;
  const struct {
    std::optional<VolumeSpace> space;
    std::optional<NativeVolumeSpaceSummary> summary;
  } cases[] = {
      // Free is what an ordinary user may still write, not the blocks not in use.
      {VolumeSpace{409600, 122880, 102400, " ext4 "}, NativeVolumeSpaceSummary{"EXT4", 409600, 102400, 307200}},
      {VolumeSpace{5120, 5120, 6000, "nfs4"}, NativeVolumeSpaceSummary{"NFS4", 5120, 5120, 0}},  // used never below 0
      {VolumeSpace{max, 3, 2, std::nullopt}, NativeVolumeSpaceSummary{std::nullopt, max, 2, max - 2}},
      {VolumeSpace{0, 0, 0, "  "}, NativeVolumeSpaceSummary{std::nullopt, 0, 0, 0}},
      {VolumeSpace{0, 0, 0, "fuse.sshfs"}, NativeVolumeSpaceSummary{"FUSE.SSHFS", 0, 0, 0}},
      {std::nullopt, std::nullopt},
  };
  // Used is the total less what the user may write: 409600 - 102400 = 307200, with the second
  // number left out of the sum. A writable amount above the total is cut to it, so 6000 of 5120
  // gives 5120 free and 0 used. The type is trimmed and put in capitals, and a blank one becomes
  // no type.
  for (const auto& c : cases) {
    EXPECT_EQ(native_volume_space_summary_from_space(c.space), c.summary)
        << (c.space ? c.space->file_system_type.value_or("") : "none");
  }
  // The real root has a size.
  const auto root = native_volume_space_summary("/");
  // The size of the real root differs between machines, so only its presence and a total above 0
  // can be checked.
  ASSERT_TRUE(root.has_value());
  EXPECT_GT(root->total_bytes, 0u);
  EXPECT_TRUE(root->file_system_type.has_value());
  EXPECT_EQ(native_volume_space_summary("/no/such/volume"), std::nullopt);
}

TEST(NativeVolumes, SpaceLookupsThroughTheService) {
  platform::VolumeSpaceService volumes(
      {.read = [](const fs::path& root) -> platform::SysResult<platform::VolumeSpace> {
         // The read sleeps for 1 s, well past the 200 ms limit set below, so this volume cannot
         // answer in time.
         if (root == "/mnt/hung") std::this_thread::sleep_for(std::chrono::seconds(1));
         return platform::VolumeSpace{1000, 400, 300};
       },
       .mounts =
           [] {
             // The values read carry no type, so the VFAT expected below has to come from this
             // record.
             return std::vector<platform::MountRecord>{{"/mnt/usb", "vfat", "/dev/sdb1"}};
           },
       .time_limit = std::chrono::milliseconds(200)});
  // Used is 1000 - 300 = 700; the 400 from the read does not appear in the summary.
  const NativeVolumeSpaceSummary usb{"VFAT", 1000, 300, 700};
  // A background job waits for the value; the window takes what is known.
  EXPECT_EQ(native_volume_space_lookup(true, volumes)("/mnt/usb/photos"), usb);
  // This lookup does not wait, so it relies on the waiting one before it having fetched the value.
  // That one asked for a folder inside the volume, which shows that the value is kept for the
  // whole mount.
  EXPECT_EQ(native_volume_space_lookup(false, volumes)("/mnt/usb"), usb);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(native_volume_space_lookup(false, volumes)("/mnt/hung"), std::nullopt);
  // The waiting lookup also gives up, at the time limit.
  EXPECT_EQ(native_volume_space_lookup(true, volumes)("/mnt/hung"), std::nullopt);
  // The bound lies below the 1 s sleep, so the test fails if either lookup waits for the read to
  // end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST(NativeThisPc, PrimaryRootFirstThenVolumesByName) {
  TempFolder temp;
  const fs::path primary = temp.folder("start");
  const fs::path usb = temp.folder("zeta/USB");
  const fs::path backup = temp.folder("Backup");
  const fs::path empty = temp.folder("Empty");
  const fs::path hung = temp.folder("Hung");
  temp.file("file-volume");
  // Mixes the cases the list has to sort out: a missing folder, a plain file, the primary root
  // again and USB twice. Each folder may appear once, and the file and the missing path not at
  // all.
  const Paths roots = {usb, temp / "gone", primary, temp / "file-volume", backup, empty, hung, usb};

  // Sizes as the capacity service knows them: Empty reports 0, Hung is unknown.
  std::map<fs::path, std::uint64_t> totals = {{primary, 10}, {usb, 10}, {backup, 10}, {empty, 0}};
  // A path absent from the map gives no summary, which is not the same as a size of 0: Hung stays
  // in the list when empty drives are hidden, while Empty goes.
  NativeVolumeSpaceLookup space = [&](const fs::path& path) -> std::optional<NativeVolumeSpaceSummary> {
    auto found = totals.find(path);
    if (found == totals.end()) return std::nullopt;
    return NativeVolumeSpaceSummary{"EXT4", found->second, 0, found->second};
  };
  NativeViewOptions options;
  options.hide_empty_drives = true;
  auto shown = native_this_pc_volume_entries_with_options(primary, roots, 64, options, space);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(testing::names_of(*shown), (Names{"start", "Backup", "Hung", "USB"}));

  options.hide_empty_drives = false;
  EXPECT_EQ(testing::names_of(*native_this_pc_volume_entries_with_options(primary, roots, 64, options, space)),
            (Names{"start", "Backup", "Empty", "Hung", "USB"}));
  // The limit counts the primary root and applies after sorting, so 2 leaves start and Backup
  // although USB came first in the input.
  EXPECT_EQ(testing::names_of(*native_this_pc_volume_entries_with_options(primary, roots, 2, options, space)),
            (Names{"start", "Backup"}));

  // A missing volume is skipped, but a missing primary root fails the whole list. One that exists
  // and is a file gets a different error, InvalidInput.
  EXPECT_EQ(native_this_pc_volume_entries_with_options(temp / "gone", roots, 64, options, space).error().kind(),
            ErrorKind::NotFound);
  EXPECT_EQ(native_this_pc_volume_entries_with_options(temp / "file-volume", roots, 64, options, space).error(),
            IoError::make(ErrorKind::InvalidInput, "this pc primary root is not a folder"));

  // Page order over finished entries: files dropped, repeated paths once.
  std::vector<FileEntry> entries = {testing::folder_entry("b"), testing::file_entry("a"), testing::folder_entry("B"),
                                    testing::folder_entry("b"), testing::folder_entry("z")};
  // z is moved to the front because its path is the primary root. B and b differ only in case, so
  // they are separate entries that sort side by side, capital first.
  EXPECT_EQ(testing::names_of(native_this_pc_volume_entries_for_view(entries, "/data/z", 64)), (Names{"z", "B", "b"}));
  // With an empty primary path nothing is moved up, so z sorts last and the limit of 2 cuts it
  // off.
  EXPECT_EQ(testing::names_of(native_this_pc_volume_entries_for_view(entries, {}, 2)), (Names{"B", "b"}));
}

TEST(NativeNetwork, OnlyNetworkVolumesByName) {
  auto mounted = [](const char* name, std::optional<NativeVolumeMountIdentity> identity) {
    return NativeMountedVolumeEntry{testing::folder_entry(name), std::move(identity)};
  };
  // Export counts as a network volume by its source although its type is ext4. A volume whose
  // identity is unknown is left out, and the repeated share is listed once.
  std::vector<NativeMountedVolumeEntry> volumes = {
      mounted("share", NativeVolumeMountIdentity{"smbfs", "//host/share"}),
      mounted("USB", NativeVolumeMountIdentity{"vfat", "/dev/sdb1"}),
      mounted("Export", NativeVolumeMountIdentity{"ext4", "server:/export"}),
      mounted("unknown", std::nullopt),
      mounted("share", NativeVolumeMountIdentity{"smbfs", "//host/share"}),
  };
  // The input has share before Export, so this also shows the sorting by name.
  EXPECT_EQ(testing::names_of(native_network_volume_entries_for_view(volumes, 64)), (Names{"Export", "share"}));
  EXPECT_EQ(testing::names_of(native_network_volume_entries_for_view(volumes, 1)), (Names{"Export"}));
}

TEST(NativeThisPcSearch, BoundedWalkFromEveryRootInRootOrder) {
  TempFolder temp;
  const fs::path first = temp.folder("first");
  const fs::path second = temp.folder("second");
  temp.file("first/report.pdf");
  temp.file("first/Reports/q1.txt");
  temp.file("first/other/deeper/REPORT-final.doc");
  temp.file("second/annual report.txt");
  temp.file("second/unrelated.txt");
  // If the link were followed, the files of first would turn up a second time below
  // second/report-link.
  fs::create_directory_symlink(first, second / "report-link");  // matched, never followed

  // Results keep the order of the roots, so all of second comes before first; its repetition and
  // the missing folder add nothing. Within a root they go by relative path without regard to case,
  // which puts other before report.pdf and that before Reports. q1.txt matches through its
  // folder's name.
  const auto found =
      native_this_pc_search_entries_bounded({second, first, second, temp / "gone"}, "  Report ", 200, 2000);
  EXPECT_EQ(testing::relative_paths(found, temp.path()),
            (Names{"second/annual report.txt", "second/report-link", "first/other/deeper/REPORT-final.doc",
                   "first/report.pdf", "first/Reports", "first/Reports/q1.txt"}));

  // The result limit ends the walk; the folder budget bounds it.
  EXPECT_EQ(native_this_pc_search_entries_bounded({first}, "report", 1, 2000).size(), 1u);
  // A budget of one folder is spent on the root itself. Reports is still listed, since its name is
  // seen there, but q1.txt inside it and the file under other/deeper are not reached.
  EXPECT_EQ(testing::relative_paths(native_this_pc_search_entries_bounded({first}, "report", 200, 1), temp.path()),
            (Names{"first/report.pdf", "first/Reports"}));

  // An empty query lists the roots themselves, by name.
  EXPECT_EQ(testing::names_of(native_this_pc_search_entries_bounded({second, first, temp / "gone"}, " ", 200, 2000)),
            (Names{"first", "second"}));
}

// As in the folder search, hidden and system folders are neither listed nor
// entered unless the search options include system directories (so the
// thumbnail cache under HOME's .cache stays out); hidden files are searched.
TEST(NativeThisPcSearch, HiddenAndSystemFoldersOnlyWhenSystemDirectoriesAreIncluded) {
  TempFolder temp;
  const fs::path home = temp.folder("home");
  temp.file("home/.cache/thumbnails/normal/report.png");
  // This folder is empty and its own name matches, so it shows whether hidden folders are listed,
  // while the files in the others show whether they are entered.
  temp.folder("home/.report-drafts");
  temp.file("home/$RECYCLE.BIN/report.doc");
  temp.file("home/System Volume Information/report.dat");
  temp.file("home/.reportrc");
  temp.file("home/Documents/report.txt");

  // The hidden file .reportrc stays in, because the rule leaves out folders and not files.
  const Names left_out = {".reportrc", "Documents/report.txt"};
  EXPECT_EQ(testing::relative_paths(native_this_pc_search_entries_bounded({home}, "report", 200, 2000), home),
            left_out);
  NativeFolderOptionsSearchOptions with_system;
  // This one option covers the dot folders as well as the two system folders known by name, so all
  // four matches come back together.
  with_system.system_directories = true;
  EXPECT_EQ(
      testing::relative_paths(native_this_pc_search_entries_bounded({home}, "report", 200, 2000, with_system), home),
      (Names{"$RECYCLE.BIN/report.doc", ".cache/thumbnails/normal/report.png", ".report-drafts", ".reportrc",
             "Documents/report.txt", "System Volume Information/report.dat"}));
  // A hidden root is still searched: the rule is for the folders met below.
  EXPECT_EQ(testing::names_of(native_this_pc_search_entries_bounded({home / ".cache"}, "report", 200, 2000)),
            (Names{"report.png"}));
}

TEST(NativeThisPcDrive, TileTexts) {
  if (native_system_language() != NativeLanguage::English) GTEST_SKIP() << "texts follow the process language";
  const FileEntry data = testing::folder_entry("Data");
  // Sizes are shown in powers of 1024: 2^40 bytes are 1 TB and 2^39 are 512 GB. The used share is
  // 2^39 / 2^40 = 0.5.
  const NativeVolumeSpaceSummary half_tebibyte{"APFS", 1ull << 40, 1ull << 39, 1ull << 39};
  const struct {
    FileEntry entry;
    std::optional<NativeVolumeSpaceSummary> space;
    bool letters;
    std::optional<std::string> letter;
    NativeThisPcDriveDisplayMetadata shown;
  } cases[] = {
      {data, half_tebibyte, true, "D:", {"Data (D:)", "512 GB free of 1 TB", "APFS", 0.5f, true}},
      {data, half_tebibyte, false, "D:", {"Data", "512 GB free of 1 TB", "APFS", 0.5f, true}},
      {data, std::nullopt, true, "  ", {"Data", "Capacity unavailable", std::nullopt, 0, false}},
      {testing::folder_entry("Data (D:)"),
       std::nullopt,
       true,
       " D: ",
       {"Data (D:)", "Capacity unavailable", {}, 0, false}},
      {data,
       NativeVolumeSpaceSummary{std::nullopt, 0, 0, 0},
       true,
       std::nullopt,
       {"Data", "0 B free of 0 B", {}, 0, true}},
  };
  // The letter is added only when letters are on and it is not blank, and a title that already
  // ends in (D:) does not get it twice. A total of 0 gives a used share of 0 without a division,
  // and still counts as a known capacity, unlike a missing summary.
  for (const auto& c : cases) {
    EXPECT_EQ(native_this_pc_drive_display_metadata(c.entry, c.space, c.letters, c.letter), c.shown) << c.shown.title;
  }
  // Letters start at C for index 0, so index 23 is Z. Later volumes get no letter.
  EXPECT_EQ(native_this_pc_drive_letter(0), "C:");
  EXPECT_EQ(native_this_pc_drive_letter(23), "Z:");
  EXPECT_EQ(native_this_pc_drive_letter(24), std::nullopt);

  EXPECT_EQ(native_network_discovery_boundary().action_label, "Connect to Server...");
  // The notice's button carries a command and not only a text, and the Network page hands that
  // command back when the button is used.
  EXPECT_EQ(native_network_discovery_boundary().action_command, NativeCommandKind::MapNetworkDrive);
  EXPECT_EQ(native_this_pc_mobile_device_boundary().title, "Mobile devices");
}

}  // namespace
}  // namespace quillmere::native
