#pragma once
// The built-in icon masks: PNG images of black shapes on a transparent
// background, compiled into the program (icon_mask_bytes.cpp, written by
// scripts/make_icon_masks.py). The chrome's masks are 24 x 24 pixels, the
// file rows' kind icons 512 x 512.

#include <cstdint>
#include <span>

namespace quillmere::native {

enum class NativeIconMask : std::uint8_t {
  Back,
  Forward,
  Up,
  Refresh,
  Search,
  Clear,
  Ellipsis,
  Separator,
  Collapsed,
  Expanded,
  Ascending,
  Descending,
  Folder,
  FolderOpen,
  Pin,
  NewTab,
  Cut,
  Copy,
  Rename,
  Share,
  Delete,
  NewFolder,
  Open,
  OpenInNewWindow,
  OpenWith,
  ExtractAll,
  CopyAsPath,
  CreateShortcut,
  Paste,
  Unpin,
  CompressToZip,
  ShowCompressionOptions,
  Properties,
  Home,
  Gallery,
  ThisPc,
  Network,
  Trash,
  Applications,
  Desktop,
  Documents,
  Downloads,
  Music,
  Videos,
  ViewDetails,
  ViewLargeIcons,
  ShortcutOverlay,
  RowFolder,
  RowImage,
  RowDocument,
  RowSourceCode,
  RowArchive,
  RowFile,
};

std::span<const unsigned char> native_icon_mask_png(NativeIconMask mask);

}  // namespace quillmere::native
