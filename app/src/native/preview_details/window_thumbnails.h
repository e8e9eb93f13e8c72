#pragma once
// The window's thumbnail service as the views use it: the service itself,
// the repaints it asks for while the window is drawn (handed to the shell
// once the drawing is done, as the views draw without the shell's frame),
// the shortcuts' own icons, and the generators of the Windows icon files.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "native/file_list/row_icons.h"
#include "native/navigation/thumbnail_request.h"
#include "native/preview_details/custom_folder_icon_answers.h"
#include "native/preview_details/icon_request_memo.h"
#include "native/preview_details/shortcut_icon_sources.h"
#include "native/preview_details/thumbnail_cache.h"
#include "native/preview_details/thumbnail_requests.h"

namespace quillmere::shell {
class WindowFrame;
}

namespace quillmere::native {

// The frame as the service sees it while the views draw: ImGui's frame count
// as the pass number (without a context, the number of hand-overs), the
// repaints kept until `hand_to` gives them to the window's frame.
class NativeThumbnailRepaints final : public NativeThumbnailFrame {
 public:
  std::uint64_t pass_number() const override;
  void request_repaint() override { now_ = true; }
  // The earliest of the delays asked for wins.
  void request_repaint_after(std::chrono::milliseconds delay) override;

  void hand_to(shell::WindowFrame& frame);
  bool repaint_now() const { return now_; }
  std::optional<std::chrono::milliseconds> repaint_after() const { return after_; }

 private:
  bool now_ = false;
  std::optional<std::chrono::milliseconds> after_;
  std::uint64_t handed_ = 0;
};

// Icon files, programs and libraries as the service's resource generators.
NativeIconResourceGenerators native_icon_resource_generators();
// A shortcut's icon when its link names an existing local icon file whose
// image decodes at the size.
NativeShortcutIconResolver native_shortcut_icon_resolver();

struct NativeWindowThumbnails {
  NativeThumbnailCache service;
  NativeThumbnailRepaints repaints;
  NativeShortcutIconSources shortcuts{native_shortcut_icon_resolver()};
  NativeCustomFolderIconAnswers folder_icons;
  NativeIconRequestMemo requests;

  // The window's service: the cache root from the environment, the real
  // generators, OpenGL textures.
  NativeWindowThumbnails();
  explicit NativeWindowThumbnails(NativeThumbnailCache service);

  // The per-frame question of a view; never waits.
  std::optional<NativeThumbnailAnswer> texture_for_request(const NativeThumbnailRequest& request) {
    return service.texture_for_request(repaints, request);
  }
  // The icon views' request for an entry (folders without a custom icon get
  // none), kept while its row stays on screen; valid until the next call.
  // A shortcut's is made each time: the icon it names may change.
  const std::optional<NativeThumbnailRequest>& icon_request_for(const FileEntry& entry, std::uint32_t size) {
    if (native_row_icon_shows_shortcut_overlay(entry)) {
      shortcut_request_ = native_icon_thumbnail_request_for_entry(entry, service.root(), size, shortcuts, &folder_icons);
      return shortcut_request_;
    }
    return requests.request_for(entry, size, [&] {
      return native_icon_thumbnail_request_for_entry(entry, service.root(), size, shortcuts, &folder_icons);
    });
  }
  // Each frame's start: the requests of the frame before are kept for this one.
  void begin_frame() { requests.begin_frame(); }
  // The folder shown was listed or read again, or watch events came in:
  // folders' custom icons, and so the requests, are asked afresh.
  void forget_folder_answers() {
    folder_icons.forget();
    requests.forget();
  }
  const std::filesystem::path& root() const { return service.root(); }

 private:
  std::optional<NativeThumbnailRequest> shortcut_request_;
};

}  // namespace quillmere::native
