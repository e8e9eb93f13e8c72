/*
 * Checks how the action tried, the item's path and the cause of a failure become one sentence for
 * the user. The wording functions return an error in turn, and the tests read its sentence through
 * display_text(). Permission and not-found causes mostly get sentences of their own, while other
 * system errors are quoted in brackets after a general one. Wording may change only what is shown:
 * the kind and the system's error number have to come through as they were.
 */
#include "native/formatting_files/item_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

TEST(ItemErrorText, TheSystemsErrorsBecomeASentenceThatNamesTheItem) {
  const struct {
    NativeItemAction action;
    fs::path item;
    IoError cause;
    const char* text;
  } cases[] = {
      {NativeItemAction::Open, "/home/ann/Private", IoError::from_errno(EACCES),
       "You don't have permission to open “Private”."},
      {NativeItemAction::Open, "/home/ann/Private", IoError::from_errno(EPERM),
       "You don't have permission to open “Private”."},
      {NativeItemAction::Open, "/media/usb/Photos", IoError::from_errno(ENOENT),
       "“Photos” can't be found. It may have been moved or deleted."},
      {NativeItemAction::Open, "/media/usb/Photos", IoError::make(ErrorKind::NotFound, "folder does not exist"),
       "“Photos” can't be found. It may have been moved or deleted."},
      // Other failures keep the system's words as the details.
      {NativeItemAction::Open, "/media/usb/Photos", IoError::from_errno(EIO),
       "“Photos” couldn't be opened. (Input/output error)"},
      {NativeItemAction::Copy, "/data/disk.img", IoError::from_errno(ENOSPC),
       "“disk.img” couldn't be copied. (No space left on device)"},
      {NativeItemAction::Move, "/data/a.txt", IoError::from_errno(EACCES),
       "You don't have permission to move “a.txt”."},
      {NativeItemAction::Delete, "/data/a.txt", IoError::from_errno(EROFS),
       "“a.txt” couldn't be deleted. (Read-only file system)"},
      {NativeItemAction::Rename, "/data/a.txt", IoError::from_errno(EACCES),
       "You don't have permission to rename “a.txt”."},
      {NativeItemAction::Create, "/data/New folder", IoError::from_errno(EACCES),
       "You don't have permission to create “New folder” here."},
      // A new item that cannot be made is not "moved or deleted".
      {NativeItemAction::Create, "/gone/New folder", IoError::from_errno(ENOENT),
       "“New folder” couldn't be created. (No such file or directory)"},
      {NativeItemAction::DropInto, "/data/Inbox", IoError::from_errno(EACCES),
       "You don't have permission to put items in “Inbox”."},
      // Names that are not UTF-8 show with the odd bytes replaced; Korean
      // names stored as jamo show composed.
      {NativeItemAction::Open, "/data/caf\xe9", IoError::from_errno(EACCES),
       "You don't have permission to open “caf\uFFFD”."},
      {NativeItemAction::Open, "/data/\u1112\u1161\u11AB", IoError::from_errno(EACCES),
       "You don't have permission to open “\uD55C”."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The full path goes in, but only its last component may reach the sentence: "/data/disk.img"
    // is shown as “disk.img”.
    const IoError worded = native_item_error(c.action, c.item, c.cause);
    EXPECT_EQ(worded.display_text(), c.text);
    // This has to hold even where the system's own words stay in the text, as in the EIO row.
    EXPECT_TRUE(worded.is_reworded());
    // The program still knows what happened.
    EXPECT_EQ(worded.kind(), c.cause.kind());
    // Compared with the cause instead of a constant, so the row built by make(), without an errno,
    // is held to whatever its own cause reports.
    EXPECT_EQ(worded.raw_os_error(), c.cause.raw_os_error());
  }
}

TEST(ItemErrorText, TheProgramsOwnMessagesAndWordedErrorsAreLeftAlone) {
  const IoError own = IoError::make(ErrorKind::InvalidInput, "paste destination is not a folder");
  // An InvalidInput message made by the program comes back unchanged although an action and an
  // item are given. Being made by the program is not enough for that: the first test expects a
  // NotFound made the same way to be reworded.
  EXPECT_EQ(native_item_error(NativeItemAction::Copy, "/data/a", own), own);
  // Worded once, near the failure: the caller further out does not word it
  // again for its own item.
  const IoError inner = native_item_error(NativeItemAction::Open, "/data/Private", IoError::from_errno(EACCES));
  // The outer call passes "/data", yet the sentence must still name “Private”, the item that
  // really failed.
  EXPECT_EQ(native_item_error(NativeItemAction::Open, "/data", inner).display_text(),
            "You don't have permission to open “Private”.");
  // An operating-system error shows its text without its number.
  EXPECT_EQ(IoError::from_errno(EACCES).display_text(), "Permission denied");
}

TEST(ItemErrorText, ShortcutsThatCannotBeFollowedSayWhy) {
  const fs::path shortcut = "/home/ann/Desktop/report.lnk";
  // The message carries the path where the target was looked for. The sentences expected below
  // never show it, so the wording has to rely on the kind and on the target passed in.
  const IoError missing = IoError::make(ErrorKind::NotFound, "shortcut target does not exist: /media/ann/Data/x");
  const struct {
    std::string target;
    IoError cause;
    const char* text;
  } cases[] = {
      {"D:\\x", missing, "“report.lnk” points to “D:\\x”, which no longer exists."},
      {"\\\\NAS\\Media\\x.mkv", missing, "“report.lnk” points to “\\\\NAS\\Media\\x.mkv”, which no longer exists."},
      {"", missing, "The item that “report.lnk” points to no longer exists."},
      {"", IoError::from_errno(EACCES), "You don't have permission to open “report.lnk”."},
      {"", IoError::make(ErrorKind::InvalidData, "unsupported Shell Link flags"),
       "“report.lnk” can't be followed: Quillmere can't read where it points. (unsupported Shell Link flags)"},
  };
  for (const auto& c : cases) {
    // The cause's kind picks the sentence: NotFound speaks of what the shortcut points to, a
    // permission error names the shortcut itself, and InvalidData keeps its message in brackets.
    EXPECT_EQ(native_shortcut_error(shortcut, c.target, c.cause).display_text(), c.text);
  }
}

TEST(ItemErrorText, AnApplicationThatFailsIsNamedAsSuch) {
  EXPECT_EQ(native_no_application_error("/data/x.pdf", IoError::make(ErrorKind::Other, "xdg-open failed for x.pdf"))
                .display_text(),
            "No app could open “x.pdf”.");
  // With an errno cause the system's words follow in brackets, whereas the program's own message
  // above is dropped. ENOENT does not lead to "can't be found" here, as it does when the action is
  // Open, because the sentence is about the app and not the item.
  EXPECT_EQ(native_no_application_error("/data/x.pdf", IoError::from_errno(ENOENT)).display_text(),
            "No app could open “x.pdf”. (No such file or directory)");
}

}  // namespace
}  // namespace quillmere::native
