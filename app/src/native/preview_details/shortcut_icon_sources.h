#pragma once
// The icon a Windows shortcut (.lnk) names for itself, as the icon views ask
// for it in every frame. Reading the link and checking that its icon decodes
// belongs to the shell-link reader and the icon decoder; they are plugged in
// as the resolver. The answer is kept per shortcut path, modification time
// and size, so a visible shortcut is decoded once, not once a frame.
//
//   NativeShortcutIconSources shortcuts([](const fs::path& link, std::string_view bytes, std::uint32_t size) {
//     auto source = native_windows_lnk_icon_location_source_from_bytes(bytes);  // the reader
//     ... check the selector with the icon decoder at `size`, then
//     return NativeShortcutIconChoice{source->path, NativeThumbnailIcoIndex{source->index}};
//   });

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/file_entry.h"
#include "native/navigation/thumbnail_request.h"

namespace quillmere::native {

// An existing local icon file and at most one selector of an image in it
// (IcoIndex, PeIconIndex or PeIconResource); none: the file itself.
struct NativeShortcutIconChoice {
  std::filesystem::path icon_file;
  std::optional<NativeThumbnailResource> resource;
};

// The shortcut's bytes in, its checked icon out; none when the link names no
// usable icon (the shortcut then shows as any other file).
using NativeShortcutIconResolver = std::function<std::optional<NativeShortcutIconChoice>(
    const std::filesystem::path& shortcut, std::string_view bytes, std::uint32_t size)>;

// A resolved icon with the icon file's own modification time.
struct NativeShortcutIcon {
  NativeShortcutIconChoice choice;
  std::optional<NativeThumbnailSourceVersion> icon_version;
};

class NativeShortcutIconSources {
 public:
  // Without a resolver every shortcut shows as any other file.
  explicit NativeShortcutIconSources(NativeShortcutIconResolver resolver = {});

  // The icon of the shortcut at `shortcut`, from the cache when the same
  // path, modification time and size were asked before.
  std::optional<NativeShortcutIcon> icon_for(const std::filesystem::path& shortcut, std::optional<FileTime> modified,
                                             std::uint32_t size);

  // Number of times the resolver ran (each a read and decode of a link).
  std::size_t resolutions() const { return resolutions_; }

  // Shortcut files larger than this are not read (links are a few kilobytes).
  static constexpr std::size_t byte_limit = 1u << 20;
  // Answers kept before the cache starts over.
  static constexpr std::size_t entry_limit = 4096;

 private:
  NativeShortcutIconResolver resolver_;
  std::unordered_map<std::string, std::optional<NativeShortcutIcon>> answers_;
  std::size_t resolutions_ = 0;
};

}  // namespace quillmere::native
