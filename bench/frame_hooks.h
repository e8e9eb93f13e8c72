#pragma once
// The toolkit's hooks around each frame, for as long as this lives: `started`
// when a new frame begins, `ended` once its render is built. The frame
// benchmarks time our own work with them, apart from the graphics driver's.

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <functional>
#include <utility>

namespace quillmere::bench {

class FrameHooks {
 public:
  using Clock = std::chrono::steady_clock;
  using Callback = std::function<void(Clock::time_point)>;

  FrameHooks(ImGuiContext* context, Callback started, Callback ended)
      : context_(context), started_(std::move(started)), ended_(std::move(ended)) {
    ImGuiContextHook hook;
    hook.UserData = this;
    hook.Type = ImGuiContextHookType_NewFramePre;
    hook.Callback = [](ImGuiContext*, ImGuiContextHook* self) {
      static_cast<FrameHooks*>(self->UserData)->started_(Clock::now());
    };
    new_frame_hook_ = ImGui::AddContextHook(context_, &hook);
    hook.Type = ImGuiContextHookType_RenderPost;
    hook.Callback = [](ImGuiContext*, ImGuiContextHook* self) {
      static_cast<FrameHooks*>(self->UserData)->ended_(Clock::now());
    };
    render_hook_ = ImGui::AddContextHook(context_, &hook);
  }
  ~FrameHooks() {
    ImGui::RemoveContextHook(context_, new_frame_hook_);
    ImGui::RemoveContextHook(context_, render_hook_);
  }
  FrameHooks(const FrameHooks&) = delete;
  FrameHooks& operator=(const FrameHooks&) = delete;

 private:
  ImGuiContext* context_;
  Callback started_;
  Callback ended_;
  ImGuiID new_frame_hook_ = 0;
  ImGuiID render_hook_ = 0;
};

}  // namespace quillmere::bench
