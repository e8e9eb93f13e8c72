/*
 * Keeps the repaints asked for during drawing until the window's frame is at hand, and turns a
 * shortcut's bytes into the icon file and resource its thumbnail is made from. The resolver
 * decodes an image only as a test and drops the result, so its choice carries a path and a
 * resource but no pixels. The default service gets the icon generators wired in here, while a
 * service passed in is used as it comes.
 */
#include "native/preview_details/window_thumbnails.h"

#include <imgui.h>

#include <algorithm>

#include "native/preview_details/icon_decode/icon_files.h"
#include "native/preview_details/icon_decode/icon_generation.h"
#include "native/shortcuts_drag/lnk_icon_location.h"
#include "paths/path_parts.h"
#include "shell/window_shell.h"
#include "text/utf8.h"

namespace quillmere::native {

std::uint64_t NativeThumbnailRepaints::pass_number() const {
  if (ImGui::GetCurrentContext() == nullptr) return handed_;
  return static_cast<std::uint64_t>(ImGui::GetFrameCount());
}

void NativeThumbnailRepaints::request_repaint_after(std::chrono::milliseconds delay) {
  // With 500 ms kept, a call for 200 ms leaves 200, and a later one for 800 ms changes nothing.
  after_ = after_ ? std::min(*after_, delay) : delay;
}

void NativeThumbnailRepaints::hand_to(shell::WindowFrame& frame) {
  if (now_) frame.request_repaint();
  if (after_) frame.request_repaint_after(*after_);
  // Cleared so that one request is handed over once. The count rises even when nothing was asked,
  // which keeps pass numbers moving without an ImGui context.
  now_ = false;
  after_.reset();
  ++handed_;
}

NativeIconResourceGenerators native_icon_resource_generators() {
  return {.ico_index = generate_ico_index_png,
          .pe_icon_group = generate_pe_icon_group_png,
          .pe_icon_group_resource = generate_pe_icon_group_resource_png};
}

NativeShortcutIconResolver native_shortcut_icon_resolver() {
  return [](const std::filesystem::path&, std::string_view bytes,
            std::uint32_t size) -> std::optional<NativeShortcutIconChoice> {
    Result<std::optional<NativeLnkIconSource>> source =
        native_windows_lnk_icon_location_source_from_bytes(NativeLeBytes(bytes));
    if (!source || !*source) return std::nullopt;
    // The first field that is set decides, in the order image index, group resource id, group
    // index. If its image fails to decode, the later ones are not tried.
    const NativeLnkIconSource& icon = **source;
    // The image must decode, or the shortcut shows as any other file.
    if (icon.ico_index) {
      if (!native_ico_png_bytes_for_index_from_path(icon.icon_path, *icon.ico_index)) return std::nullopt;
      return NativeShortcutIconChoice{icon.icon_path, NativeThumbnailIcoIndex{*icon.ico_index}};
    }
    if (icon.pe_group_resource_id) {
      if (!native_pe_icon_png_bytes_for_group_resource_id_from_path(icon.icon_path, *icon.pe_group_resource_id, size)) {
        return std::nullopt;
      }
      return NativeShortcutIconChoice{icon.icon_path, NativeThumbnailPeIconResource{*icon.pe_group_resource_id}};
    }
    if (icon.pe_group_index) {
      if (!native_pe_icon_png_bytes_for_group_index_from_path(icon.icon_path, *icon.pe_group_index, size)) {
        return std::nullopt;
      }
      return NativeShortcutIconChoice{icon.icon_path, NativeThumbnailPeIconIndex{*icon.pe_group_index}};
    }
    // A whole ICO file: the image it offers for the size, as a program's
    // icon group gives one; the desktop's icon for the file would be the
    // picture of its type.
    if (ascii_lower(path_extension(icon.icon_path).value_or("")) == "ico") {
      // The index is picked for this size and then fixed in the choice, so another size may lead
      // to another image of the same file.
      Result<std::size_t> picked = native_ico_image_index_for_size_from_path(icon.icon_path, size);
      if (!picked || !native_ico_png_bytes_for_index_from_path(icon.icon_path, *picked)) return std::nullopt;
      return NativeShortcutIconChoice{icon.icon_path, NativeThumbnailIcoIndex{*picked}};
    }
    // Reached with no index or id and a file that is not an ICO. Nothing is decoded here, and the
    // missing resource asks for the file's own picture.
    return NativeShortcutIconChoice{icon.icon_path, std::nullopt};
  };
}

namespace {

NativeThumbnailGenerationTools window_generation_tools() {
  NativeThumbnailGenerationTools tools;
  tools.icon_resources = native_icon_resource_generators();
  return tools;
}

}  // namespace

NativeWindowThumbnails::NativeWindowThumbnails() : service(NativeThumbnailCache::create(window_generation_tools())) {}

NativeWindowThumbnails::NativeWindowThumbnails(NativeThumbnailCache given) : service(std::move(given)) {}

}  // namespace quillmere::native
