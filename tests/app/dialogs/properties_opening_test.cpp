/*
 * Opens properties summaries through a volume service, a mount list and a facts reader that the
 * tests supply, some of which block for ever. A volume that does not answer costs only the drive
 * part, while an item on a network mount that does not answer fails with a timeout. The blocked
 * calls are never released, so whatever they use has to outlive the test that started them. The
 * last test covers the rules that decide what counts as a drive or a network mount.
 */
#include "native/dialogs/properties_opening.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/preview_details/english_texts.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Something that never answers until the test process ends.
struct NeverAnswers {
  std::mutex mutex;
  std::condition_variable never;
  void wait() {
    std::unique_lock lock(mutex);
    // The predicate stays false, so even a spurious wakeup goes back to waiting.
    never.wait(lock, [] { return false; });
  }
};
NeverAnswers& hung() {
  // Deliberately not deleted: a thread may still be waiting at exit, and destroying a condition
  // variable that has waiters is undefined.
  static NeverAnswers* instance = new NeverAnswers();
  return *instance;
}

TEST(PropertiesOpening, AVolumeThatNeverAnswersStillOpensTheDialogInTime) {
  testing::TempFolder temp;
  // Kept for the whole process for the same reason: its reader is still blocked when this test
  // returns.
  static platform::VolumeSpaceService* blocking =
      new platform::VolumeSpaceService({.read = [](const fs::path&) -> platform::SysResult<platform::VolumeSpace> {
                                          hung().wait();
                                          return platform::VolumeSpace{};
                                        },
                                        .mounts = [] { return std::vector<platform::MountRecord>{}; }});
  NativePropertiesOpening opening;
  opening.volumes = blocking;

  // A steady clock, so a change of the system time cannot upset the limit.
  const auto start = Clock::now();
  auto summary = native_open_properties_summary(temp.path(), true, opening);
  EXPECT_LT(Clock::now() - start, 1s);
  // The folder itself can be read, so opening succeeds and the type falls back from Drive to File
  // folder.
  ASSERT_TRUE(summary);
  EXPECT_FALSE(summary->drive);  // no answer yet and none before: no drive part
  EXPECT_EQ(summary->type, "File folder");
}

TEST(PropertiesOpening, AnAnsweringVolumeGivesTheDrivePart) {
  testing::TempFolder temp;
  // The mounts callback refers to temp, which is declared first and therefore destroyed after the
  // service.
  platform::VolumeSpaceService volumes(
      {.read = [](const fs::path&) -> platform::SysResult<platform::VolumeSpace> {
         return platform::VolumeSpace{1000, 300, 250};
       },
       .mounts =
           [&] {
             return std::vector<platform::MountRecord>{{temp.path(), "exfat", "/dev/sdz1"}};
           }});
  NativePropertiesOpening opening;
  opening.volumes = &volumes;
  opening.mounts = {{temp.path(), "exfat", "/dev/sdz1"}};
  auto summary = native_open_properties_summary(temp.path(), true, opening);
  ASSERT_TRUE(summary);
  ASSERT_TRUE(summary->drive);
  // The drive part is the summary the drive tiles show: the space an
  // ordinary user may still write is free, the rest used.
  EXPECT_EQ(*summary->drive, (NativePropertiesDriveSummary{"EXFAT", "750 B", "250 B", "1000 B", 7500}));
  EXPECT_EQ(summary->type, "Drive");
  EXPECT_EQ(summary->size, "1000 B");
  // Not a drive: the volume is not asked.
  auto plain = native_open_properties_summary(temp.path(), false, opening);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->drive);
}

TEST(PropertiesOpening, AnItemOnAHungNetworkMountTimesOut) {
  testing::TempFolder temp;
  NativePropertiesOpening opening;
  // Both mounts contain the item; the deeper one, nfs4, is what makes it a network item.
  opening.mounts = {{"/", "ext4", "/dev/sda1"}, {temp.path(), "nfs4", "server:/export"}};
  opening.read_facts = [](const fs::path&) -> Result<NativePropertiesItemFacts> {
    hung().wait();
    return NativePropertiesItemFacts{};
  };
  const auto start = Clock::now();
  // The file does not exist, which makes no difference here: the reader blocks before it looks at
  // anything.
  auto summary = native_open_properties_summary(temp / "remote.txt", false, opening);
  EXPECT_LT(Clock::now() - start, 1s);
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error().kind(), ErrorKind::TimedOut);
  EXPECT_EQ(summary.error().message(), "the volume did not answer in time");

  // A network item that answers is read on the helper and shown.
  opening.read_facts = native_properties_item_facts;
  // The first read is still blocked at this point, so this also shows that one stuck item does not
  // hold up the next.
  auto answered = native_open_properties_summary(temp.file("remote.txt", "abc"), false, opening);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->size, "3 bytes");
  // The reader's own error comes through as it is, not turned into a timeout.
  EXPECT_EQ(native_open_properties_summary(temp / "missing", false, opening).error().kind(), ErrorKind::NotFound);
}

TEST(PropertiesOpening, WhichItemsAreDrives) {
  const std::vector<fs::path> volumes{"/media/ann/USB", "/mnt/share"};
  const std::vector<fs::path> network{"/mnt/share"};
  // The place the item is shown in decides as much as its path: Network accepts only the network
  // list, and Folder and Home accept neither. A trailing slash still matches a volume, but a
  // folder inside it does not.
  const struct {
    NativeLocationKind location;
    const char* item;
    bool drive;
  } cases[] = {
      {NativeLocationKind::ThisPc, "/", true},
      {NativeLocationKind::ThisPc, "/media/ann/USB/", true},
      {NativeLocationKind::ThisPc, "/media/ann/USB/photos", false},
      {NativeLocationKind::Network, "/mnt/share", true},
      {NativeLocationKind::Network, "/media/ann/USB", false},
      {NativeLocationKind::Folder, "/", false},
      {NativeLocationKind::Home, "/mnt/share", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_properties_item_is_drive(c.location, c.item, "/", volumes, network), c.drive) << c.item;
  }
  // The type fuse alone does not tell; the source does, either as //host/share or as host:/export.
  // The mount point itself counts as well as what lies below it.
  EXPECT_TRUE(native_path_is_on_network_mount({{"/srv/x", "fuse", "//host/share"}}, "/srv/x/a"));
  EXPECT_TRUE(native_path_is_on_network_mount({{"/srv/x", "fuse", "host:/export"}}, "/srv/x"));
  EXPECT_FALSE(native_path_is_on_network_mount({{"/", "ext4", "/dev/sda1"}}, "/srv/x"));
}

}  // namespace
}  // namespace quillmere::native
