/*
 * Connects the interface's icon assets to their built-in pictures and to the texture caches that
 * hold them once uploaded. For an asset, one overload set gives the texture's name and another the
 * mask; texture_for_asset then asks the cache for that asset type, passing both along with the
 * upload function. File-row icons take a longer path: a runner decodes them, and their uploads
 * draw on a pixel budget that upload_decoded_row_icons also uses. Section icons are keyed by tone
 * as well, and sized row icons by pixel size.
 */
#include "native/icon_textures/icon_texture_caches.h"

#include <algorithm>

#include "native/preview_details/lanczos_resize.h"

namespace quillmere::native {

using M = NativeIconMask;

// The switch has no default, so compilers can warn when a new enumerator lacks a case; the return
// after it serves only values outside the enumeration. The other switches over assets here follow
// the same pattern.
std::string_view native_icon_asset_name(NativeToolbarNavigationIconAssetId asset) {
  switch (asset) {
    case NativeToolbarNavigationIconAssetId::Back: return "Back";
    case NativeToolbarNavigationIconAssetId::Forward: return "Forward";
    case NativeToolbarNavigationIconAssetId::Up: return "Up";
    case NativeToolbarNavigationIconAssetId::Refresh: return "Refresh";
  }
  return "Back";
}

// With two outcomes and no switch, a further enumerator would silently be named "Descending". The
// same holds for the other two-way choices below.
std::string_view native_icon_asset_name(NativeDetailsHeaderSortIconAssetId asset) {
  return asset == NativeDetailsHeaderSortIconAssetId::Ascending ? "Ascending" : "Descending";
}

std::string_view native_icon_asset_name(NativeFileListRowIconAssetId asset) {
  switch (asset) {
    case NativeFileListRowIconAssetId::Folder: return "Folder";
    case NativeFileListRowIconAssetId::Image: return "Image";
    case NativeFileListRowIconAssetId::Document: return "Document";
    case NativeFileListRowIconAssetId::SourceCode: return "SourceCode";
    case NativeFileListRowIconAssetId::Archive: return "Archive";
    case NativeFileListRowIconAssetId::File: return "File";
    case NativeFileListRowIconAssetId::ShortcutOverlay: return "ShortcutOverlay";
  }
  return "File";
}

std::string_view native_icon_asset_name(NativeSearchBoxIconAssetId asset) {
  return asset == NativeSearchBoxIconAssetId::Search ? "Search" : "Clear";
}
std::string_view native_icon_asset_name(NativeBreadcrumbIconAssetId asset) {
  return asset == NativeBreadcrumbIconAssetId::Ellipsis ? "Ellipsis" : "Separator";
}
// The name stays "CloseTab" although the picture is the one used for clearing the search: names
// follow the asset, not the mask.
std::string_view native_icon_asset_name(NativeTabBarIconAssetId asset) {
  return asset == NativeTabBarIconAssetId::NewTab ? "NewTab" : "CloseTab";
}
std::string_view native_icon_asset_name(NativeStatusBarViewModeIconAssetId asset) {
  return native_status_bar_view_mode_icon_asset_name(asset);
}

// Each entry has a name of its own, even where native_icon_mask_for gives two of them the same
// picture, so textures can be told apart by name within this menu.
std::string_view native_icon_asset_name(NativeContextMenuListIconAssetId asset) {
  using L = NativeContextMenuListIconAssetId;
  switch (asset) {
    case L::NewFolder: return "NewFolder";
    case L::Open: return "Open";
    case L::OpenInNewTab: return "OpenInNewTab";
    case L::OpenInNewWindow: return "OpenInNewWindow";
    case L::OpenWith: return "OpenWith";
    case L::ExtractAll: return "ExtractAll";
    case L::CopyAsPath: return "CopyAsPath";
    case L::CreateShortcut: return "CreateShortcut";
    case L::Paste: return "Paste";
    case L::PinToQuickAccess: return "PinToQuickAccess";
    case L::UnpinFromQuickAccess: return "UnpinFromQuickAccess";
    case L::CompressToZip: return "CompressToZip";
    case L::ShowCompressionOptions: return "ShowCompressionOptions";
    case L::Delete: return "Delete";
    case L::Properties: return "Properties";
    case L::CancelLatestPending: return "CancelLatestPending";
    case L::ShowMoreOptions: return "ShowMoreOptions";
    case L::Refresh: return "Refresh";
  }
  return "Open";
}
std::string_view native_icon_asset_name(NativeContextMenuCompactIconAssetId asset) {
  using C = NativeContextMenuCompactIconAssetId;
  switch (asset) {
    case C::Cut: return "Cut";
    case C::Copy: return "Copy";
    case C::Rename: return "Rename";
    case C::Share: return "Share";
    case C::Delete: return "Delete";
  }
  return "Cut";
}

NativeIconMask native_icon_mask_for(NativeToolbarNavigationIconAssetId asset) {
  switch (asset) {
    case NativeToolbarNavigationIconAssetId::Back: return M::Back;
    case NativeToolbarNavigationIconAssetId::Forward: return M::Forward;
    case NativeToolbarNavigationIconAssetId::Up: return M::Up;
    case NativeToolbarNavigationIconAssetId::Refresh: return M::Refresh;
  }
  return M::Back;
}
NativeIconMask native_icon_mask_for(NativeDetailsHeaderSortIconAssetId asset) {
  return asset == NativeDetailsHeaderSortIconAssetId::Ascending ? M::Ascending : M::Descending;
}
// Rows take the Row masks, which are 512 x 512, and not the small chrome masks of similar name: a
// row's Folder is M::RowFolder, while the navigation pane's is M::Folder. The shortcut overlay has
// a single mask and no Row twin.
NativeIconMask native_icon_mask_for(NativeFileListRowIconAssetId asset) {
  switch (asset) {
    case NativeFileListRowIconAssetId::Folder: return M::RowFolder;
    case NativeFileListRowIconAssetId::Image: return M::RowImage;
    case NativeFileListRowIconAssetId::Document: return M::RowDocument;
    case NativeFileListRowIconAssetId::SourceCode: return M::RowSourceCode;
    case NativeFileListRowIconAssetId::Archive: return M::RowArchive;
    case NativeFileListRowIconAssetId::File: return M::RowFile;
    case NativeFileListRowIconAssetId::ShortcutOverlay: return M::ShortcutOverlay;
  }
  return M::RowFile;
}
NativeIconMask native_icon_mask_for(NativeSearchBoxIconAssetId asset) {
  return asset == NativeSearchBoxIconAssetId::Search ? M::Search : M::Clear;
}
NativeIconMask native_icon_mask_for(NativeBreadcrumbIconAssetId asset) {
  return asset == NativeBreadcrumbIconAssetId::Ellipsis ? M::Ellipsis : M::Separator;
}
// The close-tab cross is the search box's clear cross.
NativeIconMask native_icon_mask_for(NativeTabBarIconAssetId asset) {
  return asset == NativeTabBarIconAssetId::NewTab ? M::NewTab : M::Clear;
}
NativeIconMask native_icon_mask_for(NativeStatusBarViewModeIconAssetId asset) {
  return asset == NativeStatusBarViewModeIconAssetId::Details ? M::ViewDetails : M::ViewLargeIcons;
}
// Rows that show another slot's picture share its mask.
NativeIconMask native_icon_mask_for(NativeContextMenuListIconAssetId asset) {
  using L = NativeContextMenuListIconAssetId;
  switch (asset) {
    case L::NewFolder: return M::NewFolder;
    case L::Open: return M::Open;
    // Opening in a new tab has no mask of its own and borrows the open folder; further down,
    // cancelling borrows the clear cross and the "more" entry the breadcrumb's ellipsis.
    case L::OpenInNewTab: return M::FolderOpen;
    case L::OpenInNewWindow: return M::OpenInNewWindow;
    case L::OpenWith: return M::OpenWith;
    case L::ExtractAll: return M::ExtractAll;
    case L::CopyAsPath: return M::CopyAsPath;
    case L::CreateShortcut: return M::CreateShortcut;
    case L::Paste: return M::Paste;
    case L::PinToQuickAccess: return M::Pin;
    case L::UnpinFromQuickAccess: return M::Unpin;
    case L::CompressToZip: return M::CompressToZip;
    case L::ShowCompressionOptions: return M::ShowCompressionOptions;
    case L::Delete: return M::Delete;
    case L::Properties: return M::Properties;
    case L::CancelLatestPending: return M::Clear;
    case L::ShowMoreOptions: return M::Ellipsis;
    case L::Refresh: return M::Refresh;
  }
  return M::Open;
}
NativeIconMask native_icon_mask_for(NativeContextMenuCompactIconAssetId asset) {
  using C = NativeContextMenuCompactIconAssetId;
  switch (asset) {
    case C::Cut: return M::Cut;
    case C::Copy: return M::Copy;
    case C::Rename: return M::Rename;
    case C::Share: return M::Share;
    case C::Delete: return M::Delete;
  }
  return M::Cut;
}
NativeIconMask native_icon_mask_for(NativeNavigationFolderIconAssetId asset) {
  switch (asset) {
    case NativeNavigationFolderIconAssetId::Folder: return M::Folder;
    case NativeNavigationFolderIconAssetId::FolderOpen: return M::FolderOpen;
    case NativeNavigationFolderIconAssetId::Pin: return M::Pin;
  }
  return M::Folder;
}
NativeIconMask native_icon_mask_for(NativeNavigationDisclosureIconAssetId asset) {
  return asset == NativeNavigationDisclosureIconAssetId::Collapsed ? M::Collapsed : M::Expanded;
}
// Several sections share a picture: Pictures shows the Gallery mask, FullRoot the ThisPc mask and
// UserFolder the plain folder. The cache key is still the icon itself, so such sections are looked
// up as separate entries.
NativeIconMask native_icon_mask_for(NativeNavigationIcon icon) {
  switch (icon) {
    case NativeNavigationIcon::Home: return M::Home;
    case NativeNavigationIcon::Gallery:
    case NativeNavigationIcon::Pictures: return M::Gallery;
    case NativeNavigationIcon::ThisPc:
    case NativeNavigationIcon::FullRoot: return M::ThisPc;
    case NativeNavigationIcon::Network: return M::Network;
    case NativeNavigationIcon::Trash: return M::Trash;
    case NativeNavigationIcon::Applications: return M::Applications;
    case NativeNavigationIcon::Desktop: return M::Desktop;
    case NativeNavigationIcon::Documents: return M::Documents;
    case NativeNavigationIcon::Downloads: return M::Downloads;
    case NativeNavigationIcon::UserFolder: return M::Folder;
    case NativeNavigationIcon::Music: return M::Music;
    case NativeNavigationIcon::Videos: return M::Videos;
  }
  return M::Folder;
}

// Kinds without a picture of their own, FileKind::Other among them, leave the switch and get the
// plain file icon.
NativeFileListRowIconAssetId native_row_icon_asset_for_kind(FileKind kind) {
  switch (kind) {
    case FileKind::Folder: return NativeFileListRowIconAssetId::Folder;
    case FileKind::Image: return NativeFileListRowIconAssetId::Image;
    case FileKind::Document: return NativeFileListRowIconAssetId::Document;
    case FileKind::SourceCode: return NativeFileListRowIconAssetId::SourceCode;
    case FileKind::Archive: return NativeFileListRowIconAssetId::Archive;
    case FileKind::Other: break;
  }
  return NativeFileListRowIconAssetId::File;
}

// Decodes the PNG, then whitens it if asked, then resizes it to a square. NativeIconDecode::run
// calls this on whichever thread its runner chose, so it should keep to its arguments and touch no
// cache.
std::optional<NativeColorImage> native_icon_mask_image(std::span<const unsigned char> png, bool whiten,
                                                       std::optional<std::uint32_t> size) {
  std::optional<NativeColorImage> image = native_decode_icon_png(png);
  // Bytes that do not decode give no image, and the later steps, which dereference it, are never
  // reached.
  if (!image) return std::nullopt;
  if (whiten) native_whiten_icon_image(*image);
  // Without a size the picture keeps its own dimensions, and one that already fits is not
  // resampled: a 512 x 512 mask asked for at 512 skips the resize, while at 32 it is scaled down
  // to 32 x 32.
  if (size && (image->width != *size || image->height != *size)) {
    *image = native_lanczos3_resize(*image, *size, *size);
  }
  return image;
}

namespace {

// The key does double duty: it finds the entry in the cache, and its type selects the overloads
// for name and mask. A new asset type used here therefore needs both overloads. Name and mask
// bytes are worked out on each call, hits included, as they are plain arguments.
template <class Cache, class Key>
std::optional<NativeIconTexture> look_up(NativeIconTextures& all, Cache& cache, Key key) {
  return cache.texture_for(key, all.upload, native_icon_asset_name(key), all.mask_bytes(native_icon_mask_for(key)));
}

// Same as look_up, but the name comes from native_debug_text; it serves the navigation pane's
// disclosure and folder icons, for which no native_icon_asset_name is defined here.
template <class Cache, class Key>
std::optional<NativeIconTexture> look_up_debug_named(NativeIconTextures& all, Cache& cache, Key key) {
  return cache.texture_for(key, all.upload, native_debug_text(key), all.mask_bytes(native_icon_mask_for(key)));
}

}  // namespace

// The asset's type picks the overload, and the overload picks the cache, so equal enumerator
// values of different types never meet in one cache.
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeToolbarNavigationIconAssetId asset) {
  return look_up(*this, toolbar_navigation, asset);
}
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeSearchBoxIconAssetId asset) {
  return look_up(*this, search_box, asset);
}
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeBreadcrumbIconAssetId asset) {
  return look_up(*this, breadcrumb, asset);
}
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeNavigationDisclosureIconAssetId asset) {
  return look_up_debug_named(*this, navigation_disclosure, asset);
}
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeDetailsHeaderSortIconAssetId asset) {
  return look_up(*this, details_header_sort, asset);
}
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeNavigationFolderIconAssetId asset) {
  return look_up_debug_named(*this, navigation_folder, asset);
}
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeTabBarIconAssetId asset) {
  return look_up(*this, tab_bar, asset);
}
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeStatusBarViewModeIconAssetId asset) {
  return look_up(*this, status_bar_view_mode, asset);
}
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeContextMenuCompactIconAssetId asset) {
  return look_up(*this, context_menu_compact, asset);
}
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeContextMenuListIconAssetId asset) {
  return look_up(*this, context_menu_list, asset);
}
// Command bar pictures come straight from native_command_bar_icon_png, not from a NativeIconMask,
// which is why look_up does not fit here.
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeCommandBarIconAssetId asset) {
  return command_bar.texture_for(asset, upload, native_command_bar_icon_asset_name(asset),
                                 native_command_bar_icon_png(asset));
}
// Row masks are large, so this cache also gets the decode runner and the frame's upload budget. A
// caller must be ready for no texture and draw a fallback until the picture has been decoded and
// uploaded.
std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset(NativeFileListRowIconAssetId asset) {
  return file_list_rows.texture_decoded_apart(asset, upload, decode, upload_budget, native_icon_asset_name(asset),
                                              mask_bytes(native_icon_mask_for(asset)));
}

namespace {

using R = NativeFileListRowIconAssetId;
// Keep this in step with the enumeration: an icon left out is not decoded ahead and has to wait
// until a row first asks for it.
constexpr R every_row_icon[] = {R::Folder, R::Image, R::Document, R::SourceCode, R::Archive, R::File, R::ShortcutOverlay};

// The size is part of the name because one asset can have textures at several sizes: Folder at 32
// pixels is "Folder@32".
std::string sized_row_icon_name(NativeFileListRowIconAssetId asset, std::uint32_t size) {
  return std::string(native_icon_asset_name(asset)) + "@" + std::to_string(size);
}

}  // namespace

// Hands the row masks to the runner before any row needs them. Only the unsized cache is filled
// this way; sized icons start decoding when they are first asked for.
void NativeIconTextures::decode_row_icons_ahead() {
  for (R asset : every_row_icon) file_list_rows.decode_ahead(asset, decode, mask_bytes(native_icon_mask_for(asset)));
}

void NativeIconTextures::upload_decoded_row_icons() {
  // Counts down once per call and starts the early decoding on the call that finds 0 or less: a
  // value of 2 lets two calls pass and acts on the third. The reset keeps it from starting again
  // until a new value is set; with no value the step is skipped.
  if (std::optional<int>& frames = decode_row_icons_ahead_after_frames; frames && (*frames)-- <= 0) {
    frames.reset();
    decode_row_icons_ahead();
  }
  // Both caches draw on the same budget, and the unsized one goes first. Nothing here calls
  // begin_frame, so the caller must renew the budget for each frame; after one 512 x 512 upload no
  // pixels are left, and further pictures wait.
  file_list_rows.upload_decoded(upload, upload_budget, [](R asset) { return native_icon_asset_name(asset); });
  file_list_rows_sized.upload_decoded(upload, upload_budget, [](const std::pair<R, std::uint32_t>& key) {
    return sized_row_icon_name(key.first, key.second);
  });
}

std::optional<NativeIconTexture> NativeIconTextures::texture_for_icon(NativeNavigationIcon icon,
                                                                      NativeNavigationIconTone tone) {
  // A probe with no upload function, name or bytes, so it can only return a texture already held.
  // It spares building the name on each hit.
  if (const std::optional<NativeIconTexture> known = navigation_sections.texture_for({icon, tone}, nullptr, {}, {})) {
    return known;
  }
  const std::string name = std::string(native_debug_text(icon)) + ":" + std::string(native_debug_text(tone));
  // Only the LightForeground tone asks for whitening; other tones keep the mask's own colour.
  // Since the pictures differ by tone, the tone has to be part of the key.
  return navigation_sections.texture_for({icon, tone}, upload, name, mask_bytes(native_icon_mask_for(icon)),
                                         tone == NativeNavigationIconTone::LightForeground);
}

std::optional<NativeIconTexture> NativeIconTextures::texture_for_asset_sized(NativeFileListRowIconAssetId asset,
                                                                             std::uint32_t pixels) {
  // Clamped before it becomes part of the key, so out-of-range requests share an entry: 600 and
  // 512 both use 512, and 3 becomes 8.
  const std::uint32_t size = std::clamp<std::uint32_t>(pixels, 8, 512);
  // The name is made only for the upload: a hit costs no text.
  if (const std::optional<NativeIconTexture> known = file_list_rows_sized.texture_for({asset, size}, nullptr, {}, {})) {
    return known;
  }
  const std::string name = sized_row_icon_name(asset, size);
  // The key must be the same pair the probe used, with the clamped size, or finished textures
  // would never be found again. The size is also passed on its own, since the decoding has to
  // scale the mask to it.
  return file_list_rows_sized.texture_decoded_apart({asset, size}, upload, decode, upload_budget, name,
                                                    mask_bytes(native_icon_mask_for(asset)), true, size);
}

}  // namespace quillmere::native
