#pragma once
// The window's icon texture caches: one per surface, each a map from its
// key to a texture made on first use from the key's built-in mask and kept
// for the life of the window. The textures are white silhouettes that the
// drawing code tints with its state colour (the navigation sections keep a
// black variant too, for light themes). A mask that fails to decode gives
// none and stores nothing, so the next call tries again; a hit is one map
// probe without allocation. The file rows' kind icons (512-pixel masks, and
// their resized copies) are decoded off the frame (icon_mask_decode.h):
// until one is uploaded its callers draw their fallback.

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "model/file_kind.h"
#include "native/address_search/breadcrumb_widgets.h"
#include "native/address_search/search_box_widgets.h"
#include "native/command_bar/command_bar_icons.h"
#include "native/context_menu/context_menu_items.h"
#include "native/icon_textures/icon_mask_decode.h"
#include "native/icon_textures/icon_masks.h"
#include "native/icon_textures/icon_texture_upload.h"
#include "native/navigation/navigation_icon_ids.h"
#include "native/status_bar/status_bar_view_mode.h"
#include "native/toolbar/tab_bar_icons.h"

namespace quillmere::native {

enum class NativeToolbarNavigationIconAssetId : std::uint8_t { Back, Forward, Up, Refresh };
enum class NativeDetailsHeaderSortIconAssetId : std::uint8_t { Ascending, Descending };
// The file rows' kind icons and the shortcut badge's arrow.
enum class NativeFileListRowIconAssetId : std::uint8_t {
  Folder,
  Image,
  Document,
  SourceCode,
  Archive,
  File,
  ShortcutOverlay
};

// The variants' names as the textures are named ("Back", "ShortcutOverlay").
std::string_view native_icon_asset_name(NativeToolbarNavigationIconAssetId asset);
std::string_view native_icon_asset_name(NativeDetailsHeaderSortIconAssetId asset);
std::string_view native_icon_asset_name(NativeFileListRowIconAssetId asset);
std::string_view native_icon_asset_name(NativeSearchBoxIconAssetId asset);
std::string_view native_icon_asset_name(NativeBreadcrumbIconAssetId asset);
std::string_view native_icon_asset_name(NativeTabBarIconAssetId asset);
std::string_view native_icon_asset_name(NativeStatusBarViewModeIconAssetId asset);
std::string_view native_icon_asset_name(NativeContextMenuListIconAssetId asset);
std::string_view native_icon_asset_name(NativeContextMenuCompactIconAssetId asset);

// The mask each key shows (slots that show the same picture share a mask).
NativeIconMask native_icon_mask_for(NativeToolbarNavigationIconAssetId asset);
NativeIconMask native_icon_mask_for(NativeDetailsHeaderSortIconAssetId asset);
NativeIconMask native_icon_mask_for(NativeFileListRowIconAssetId asset);
NativeIconMask native_icon_mask_for(NativeSearchBoxIconAssetId asset);
NativeIconMask native_icon_mask_for(NativeBreadcrumbIconAssetId asset);
NativeIconMask native_icon_mask_for(NativeTabBarIconAssetId asset);
NativeIconMask native_icon_mask_for(NativeStatusBarViewModeIconAssetId asset);
NativeIconMask native_icon_mask_for(NativeContextMenuListIconAssetId asset);
NativeIconMask native_icon_mask_for(NativeContextMenuCompactIconAssetId asset);
NativeIconMask native_icon_mask_for(NativeNavigationFolderIconAssetId asset);
NativeIconMask native_icon_mask_for(NativeNavigationDisclosureIconAssetId asset);
NativeIconMask native_icon_mask_for(NativeNavigationIcon icon);

// The row icon of an entry's kind (a folder's whatever its kind says).
NativeFileListRowIconAssetId native_row_icon_asset_for_kind(FileKind kind);

// Where the masks come from; tests hand in broken bytes.
using NativeIconMaskBytes = std::span<const unsigned char> (*)(NativeIconMask);

// Decodes, whitens (when asked) and, when `size` is given and the picture is
// not already size x size, resizes it with the Lanczos3 filter.
std::optional<NativeColorImage> native_icon_mask_image(std::span<const unsigned char> png, bool whiten,
                                                       std::optional<std::uint32_t> size);

// One cache: its textures by key and the name prefix of its textures.
template <class Key>
class NativeIconTextureCache {
 public:
  explicit NativeIconTextureCache(std::string prefix) : prefix_(std::move(prefix)) {}

  // `name`: the key's part of the texture name, `bytes`: its mask's PNG.
  std::optional<NativeIconTexture> texture_for(const Key& key, const NativeIconUploader& upload, std::string_view name,
                                               std::span<const unsigned char> bytes, bool whiten = true,
                                               std::optional<std::uint32_t> size = std::nullopt) {
    if (const auto found = entries_.find(key); found != entries_.end()) return found->second.texture;
    if (!upload) return std::nullopt;
    std::optional<NativeColorImage> image = native_icon_mask_image(bytes, whiten, size);
    if (!image) return std::nullopt;
    std::optional<NativeUploadedIcon> uploaded = upload(prefix_ + std::string(name), *image);
    if (!uploaded) return std::nullopt;
    return entries_.emplace(key, std::move(*uploaded)).first->second.texture;
  }
  std::size_t size() const { return entries_.size(); }

  // The same picture decoded by `run` instead of in the call: none until the
  // decode is done and the frame's budget has room for its upload.
  std::optional<NativeIconTexture> texture_decoded_apart(const Key& key, const NativeIconUploader& upload,
                                                         const NativeIconDecodeRunner& run,
                                                         NativeIconUploadBudget& budget, std::string_view name,
                                                         std::span<const unsigned char> bytes, bool whiten = true,
                                                         std::optional<std::uint32_t> size = std::nullopt) {
    if (const auto found = entries_.find(key); found != entries_.end()) return found->second.texture;
    if (!upload) return std::nullopt;
    auto pending = decodes_.find(key);
    if (pending == decodes_.end()) pending = decodes_.emplace(key, start_decode(run, bytes, whiten, size)).first;
    if (!ready_to_upload(*pending->second, budget)) {
      pending->second->wanted = true;
      return std::nullopt;
    }
    return upload_taken(pending, upload, budget, name);
  }
  // Starts the key's decode ahead of its first use, unless it is known or
  // under way; it is uploaded by upload_decoded.
  void decode_ahead(const Key& key, const NativeIconDecodeRunner& run, std::span<const unsigned char> bytes,
                    bool whiten = true, std::optional<std::uint32_t> size = std::nullopt) {
    if (entries_.contains(key) || decodes_.contains(key)) return;
    const auto added = decodes_.emplace(key, start_decode(run, bytes, whiten, size)).first;
    // Its decoded picture is not kept waiting for a row: the window draws
    // frames until it is uploaded.
    added->second->wanted = true;
  }
  // Uploads every picture decoded by now, as the frame's budget allows, and
  // drops the decodes that failed; starts nothing. Whether a caller still
  // asks does not matter: one that stopped asking (a thumbnail took the
  // icon's place, the view changed) would otherwise leave its decode
  // waiting, and the window drawing frames for it, for good.
  template <class NameOf>
  void upload_decoded(const NativeIconUploader& upload, NativeIconUploadBudget& budget, const NameOf& name_of) {
    if (!upload) return;
    for (auto pending = decodes_.begin(); pending != decodes_.end();) {
      const auto next = std::next(pending);
      if (ready_to_upload(*pending->second, budget)) upload_taken(pending, upload, budget, name_of(pending->first));
      pending = next;
    }
  }
  // A caller drew its fallback for a picture not uploaded yet.
  bool awaits_a_picture() const {
    for (const auto& [key, decode] : decodes_) {
      if (decode->wanted) return true;
    }
    return false;
  }

 private:
  using Decodes = std::map<Key, std::shared_ptr<NativeIconDecode>>;

  static bool ready_to_upload(const NativeIconDecode& decode, const NativeIconUploadBudget& budget) {
    return decode.done.load(std::memory_order_acquire) && (!decode.image || budget.allows(*decode.image));
  }
  // Decoded (or failed): uploaded now, or tried again from the start by a later call.
  std::optional<NativeIconTexture> upload_taken(typename Decodes::iterator pending, const NativeIconUploader& upload,
                                                NativeIconUploadBudget& budget, std::string_view name) {
    const Key key = pending->first;
    const std::shared_ptr<NativeIconDecode> taken = std::move(pending->second);
    decodes_.erase(pending);
    if (!taken->image) return std::nullopt;
    budget.spend(*taken->image);
    std::optional<NativeUploadedIcon> uploaded = upload(prefix_ + std::string(name), *taken->image);
    if (!uploaded) return std::nullopt;
    return entries_.emplace(key, std::move(*uploaded)).first->second.texture;
  }
  static std::shared_ptr<NativeIconDecode> start_decode(const NativeIconDecodeRunner& run,
                                                        std::span<const unsigned char> bytes, bool whiten,
                                                        std::optional<std::uint32_t> size) {
    auto decode = std::make_shared<NativeIconDecode>();
    decode->png = bytes;
    decode->whiten = whiten;
    decode->size = size;
    // The work holds the decode, so a cache dropped meanwhile leaves it nothing to write into.
    run([decode] { decode->run(); });
    return decode;
  }

  std::string prefix_;
  std::map<Key, NativeUploadedIcon> entries_;
  Decodes decodes_;
};

// Every icon cache of the window and the uploader they share.
struct NativeIconTextures {
  NativeIconUploader upload = native_gl_icon_uploader();
  NativeIconMaskBytes mask_bytes = native_icon_mask_png;
  // Where the rows' kind icons are decoded, and what a frame may upload of them.
  NativeIconDecodeRunner decode = native_background_icon_decode_runner();
  NativeIconUploadBudget upload_budget;

  NativeIconTextureCache<NativeToolbarNavigationIconAssetId> toolbar_navigation{"toolbar-navigation-icon:"};
  NativeIconTextureCache<NativeSearchBoxIconAssetId> search_box{"search-box-icon:"};
  NativeIconTextureCache<NativeBreadcrumbIconAssetId> breadcrumb{"breadcrumb-icon:"};
  NativeIconTextureCache<NativeNavigationDisclosureIconAssetId> navigation_disclosure{"navigation-disclosure-icon:"};
  NativeIconTextureCache<NativeDetailsHeaderSortIconAssetId> details_header_sort{"details-header-sort-icon:"};
  NativeIconTextureCache<NativeNavigationFolderIconAssetId> navigation_folder{"navigation-folder-icon:"};
  NativeIconTextureCache<NativeTabBarIconAssetId> tab_bar{"tab-bar-icon:"};
  NativeIconTextureCache<std::pair<NativeNavigationIcon, NativeNavigationIconTone>> navigation_sections{
      "navigation-section-icon:"};
  NativeIconTextureCache<NativeStatusBarViewModeIconAssetId> status_bar_view_mode{"status-bar-view-mode-icon:"};
  NativeIconTextureCache<NativeFileListRowIconAssetId> file_list_rows{"file-list-row-icon:"};
  NativeIconTextureCache<std::pair<NativeFileListRowIconAssetId, std::uint32_t>> file_list_rows_sized{
      "file-list-row-icon:"};
  NativeIconTextureCache<NativeContextMenuCompactIconAssetId> context_menu_compact{"context-menu-compact-icon:"};
  NativeIconTextureCache<NativeContextMenuListIconAssetId> context_menu_list{"context-menu-list-icon:"};
  // The command bar's masks are its own (command_bar_icon_bytes.cpp).
  NativeIconTextureCache<NativeCommandBarIconAssetId> command_bar{"command-bar-icon:"};

  std::optional<NativeIconTexture> texture_for_asset(NativeToolbarNavigationIconAssetId asset);
  std::optional<NativeIconTexture> texture_for_asset(NativeSearchBoxIconAssetId asset);
  std::optional<NativeIconTexture> texture_for_asset(NativeBreadcrumbIconAssetId asset);
  std::optional<NativeIconTexture> texture_for_asset(NativeNavigationDisclosureIconAssetId asset);
  std::optional<NativeIconTexture> texture_for_asset(NativeDetailsHeaderSortIconAssetId asset);
  std::optional<NativeIconTexture> texture_for_asset(NativeNavigationFolderIconAssetId asset);
  std::optional<NativeIconTexture> texture_for_asset(NativeTabBarIconAssetId asset);
  std::optional<NativeIconTexture> texture_for_asset(NativeStatusBarViewModeIconAssetId asset);
  std::optional<NativeIconTexture> texture_for_asset(NativeContextMenuCompactIconAssetId asset);
  std::optional<NativeIconTexture> texture_for_asset(NativeContextMenuListIconAssetId asset);
  std::optional<NativeIconTexture> texture_for_asset(NativeCommandBarIconAssetId asset);
  // The black picture for `Original`, the white one for `LightForeground`.
  std::optional<NativeIconTexture> texture_for_icon(NativeNavigationIcon icon, NativeNavigationIconTone tone);
  // The rows' icons at their own size, and at a pixel size clamped to 8..512.
  std::optional<NativeIconTexture> texture_for_asset(NativeFileListRowIconAssetId asset);
  std::optional<NativeIconTexture> texture_for_asset_sized(NativeFileListRowIconAssetId asset, std::uint32_t pixels);

  // Each frame's start: a new upload budget.
  void begin_frame() { upload_budget.begin_frame(); }
  // Starts decoding every row icon at its own size, for the first frames;
  // uploads the row icons decoded by now, at any size, as a frame's budget
  // allows (once a frame, after the views).
  void decode_row_icons_ahead();
  void upload_decoded_row_icons();
  // Set: decode_row_icons_ahead is started by upload_decoded_row_icons once
  // this many frames have been drawn. The window's start sets 1: its first
  // frame decodes only the icons its rows draw, and the rest neither runs
  // beside that frame nor holds its pictures when it is first shown.
  std::optional<int> decode_row_icons_ahead_after_frames;
  // A row icon was drawn as its fallback and is still to come, or the icons
  // are still to be decoded ahead: the window is to be drawn again.
  bool awaits_row_icons() const {
    return decode_row_icons_ahead_after_frames.has_value() || file_list_rows.awaits_a_picture() ||
           file_list_rows_sized.awaits_a_picture();
  }
};

}  // namespace quillmere::native
