#include "native/preview_details/icon_request_memo.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillmere::native {
namespace {

FileEntry file_at(const char* path, int modified_seconds) {
  FileEntry entry;
  entry.set_path(path);
  entry.name = std::filesystem::path(path).filename().string();
  entry.kind = FileKind::Document;
  entry.modified = FileTime(std::chrono::seconds(modified_seconds));
  return entry;
}

TEST(IconRequestMemo, ARowSeenInTheFrameBeforeFindsItsRequest) {
  NativeIconRequestMemo memo;
  int made = 0;
  const auto ask = [&](const FileEntry& entry, std::uint32_t size) {
    return memo.request_for(entry, size, [&] {
      ++made;
      NativeThumbnailRequest request;
      request.source = entry.path();
      request.size = size;
      return std::optional(request);
    });
  };
  FileEntry a = file_at("/f/a.txt", 1);
  const FileEntry b = file_at("/f/b.txt", 1);
  ASSERT_TRUE(ask(a, 20));
  EXPECT_EQ(ask(a, 20)->source, "/f/a.txt");
  EXPECT_EQ(made, 1);
  // Another size is another request.
  EXPECT_EQ(ask(a, 48)->size, 48u);
  EXPECT_EQ(made, 2);

  // Frame after frame on screen: kept.
  for (int frame = 0; frame < 3; ++frame) {
    memo.begin_frame();
    ask(a, 20);
    ask(b, 20);
  }
  EXPECT_EQ(made, 3);
  EXPECT_EQ(memo.made(), 3u);

  // A whole frame off screen drops it (the memo holds what is shown, not the folder).
  memo.begin_frame();
  ask(b, 20);
  memo.begin_frame();
  ask(a, 20);
  EXPECT_EQ(made, 4);

  // The entry in the same place changed: its time, its kind, or another
  // item altogether. Each makes the request again; so does forgetting.
  a.modified = *a.modified + std::chrono::seconds(1);
  ask(a, 20);
  EXPECT_EQ(made, 5);
  a.is_dir = true;
  ask(a, 20);
  EXPECT_EQ(made, 6);
  a.set_path("/g/a.txt");
  EXPECT_EQ(ask(a, 20)->source, "/g/a.txt");
  EXPECT_EQ(made, 7);
  ask(a, 20);
  EXPECT_EQ(made, 7);
  memo.forget();
  ask(a, 20);
  EXPECT_EQ(made, 8);
}

}  // namespace
}  // namespace quillmere::native
