// What the status bar says at start about operations an earlier run left
// unfinished.

#include "native/app_state/interrupted_operations_status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Action = RecoveredItem::Action;

TEST(InterruptedOperationsStatus, CountsWhatWasDoneAndNamesTheFirstItemLeftAlone) {
  NativeStatusTexts untouched;
  untouched.status_message = "earlier";
  native_show_interrupted_operations(untouched, {});
  EXPECT_EQ(untouched.status_message, "earlier");
  EXPECT_EQ(untouched.error_message, std::nullopt);

  InterruptedOperationsReport report;
  report.recovered = {{Action::RemovedPartialCopy, "/a/.x.zqm-partial-1"},
                      {Action::PutBack, "/a/y"},
                      {Action::RemovedPartialCopy, "/b/.z.zqm-partial-2"},
                      {Action::MovedToTrash, "/h/.Trash/w"}};
  NativeStatusTexts status;
  native_show_interrupted_operations(status, report);
  EXPECT_EQ(status.status_message, native_format_text("status.interrupted_operations_finished",
                                                      {{"removed", "2"}, {"put_back", "1"}, {"trashed", "1"}}));
  EXPECT_EQ(status.error_message, std::nullopt);

  // Items that had to stay: the error line, over the status line, names the
  // first with its reason and counts them all.
  report.failures.emplace_back("/a/.v.zqm-replace-1", IoError::make(ErrorKind::Other, "Permission denied"));
  report.failures.emplace_back("/a/.u.zqm-partial-3", IoError::make(ErrorKind::Other, "Device or resource busy"));
  native_show_interrupted_operations(status, report);
  EXPECT_EQ(status.error_message,
            native_format_text("status.interrupted_operations_left",
                               {{"count", "2"}, {"path", "/a/.v.zqm-replace-1"}, {"reason", "Permission denied"}}));

  NativeStatusTexts only_failures;
  report.recovered.clear();
  native_show_interrupted_operations(only_failures, report);
  EXPECT_EQ(only_failures.status_message, std::nullopt);
  EXPECT_TRUE(only_failures.error_message);
}

// Operations whose journals are kept for the next start are counted in the
// status line, after what was done.
TEST(InterruptedOperationsStatus, CountsTheOperationsKeptForTheNextStart) {
  InterruptedOperationsReport report;
  report.failures.emplace_back("/a/.v.zqm-replace-0123456789abcdef-1",
                               IoError::make(ErrorKind::Other, "Read-only file system"));
  report.kept_journals = 1;
  NativeStatusTexts kept;
  native_show_interrupted_operations(kept, report);
  EXPECT_EQ(kept.status_message, native_format_text("status.interrupted_operations_kept", {{"count", "1"}}));
  EXPECT_TRUE(kept.error_message);

  // The path is said once, also when the system's error names it too.
  const fs::path aside = "/a/.v.zqm-replace-0123456789abcdef-1";
  report.failures = {{aside, IoError::from_errno(EROFS).concerning(aside.string())}};
  native_show_interrupted_operations(kept, report);
  EXPECT_EQ(
      kept.error_message,
      native_format_text("status.interrupted_operations_left",
                         {{"count", "1"}, {"path", aside.string()}, {"reason", IoError::from_errno(EROFS).message()}}));

  report.recovered = {{Action::PutBack, "/a/y"}};
  NativeStatusTexts both;
  native_show_interrupted_operations(both, report);
  EXPECT_EQ(both.status_message, native_format_text("status.interrupted_operations_finished",
                                                    {{"removed", "0"}, {"put_back", "1"}, {"trashed", "0"}}) +
                                     " " + native_format_text("status.interrupted_operations_kept", {{"count", "1"}}));
}

}  // namespace
}  // namespace quillmere::native
