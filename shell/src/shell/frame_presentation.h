#pragma once
// Whether a frame is worth showing. A frame that only a timer asked for (the
// frame loop's 5-second steps, a job's wake-up) and that draws exactly what
// the window shows already is not rendered and swapped again: on a software
// renderer that is most of what a window at rest costs. The first frame, a
// frame after input and the one after it are always shown (input can mean
// the window was uncovered); so is any frame once a texture was made since
// the last one shown (a new texture can take the name of one deleted, with
// other pixels).

#include <cstdint>

struct ImDrawData;

namespace quillmere::shell {

// A digest of everything the draw data draws: the display's size, position
// and scale, and each list's vertices, indices and commands (clip rectangle,
// texture, offsets and counts), with the count of textures made so far.
std::uint64_t frame_draw_digest(const ImDrawData& data, std::uint64_t textures_made);

// Textures made in the process so far; every upload adds one.
std::uint64_t textures_made();
void note_texture_made();

class FramePresentation {
 public:
  // Whether the frame is rendered and swapped. `timer_only`: no input, not
  // the first frame nor the one after input. Every shown frame's digest is
  // kept, so that a timer's frame after input that draws the same is not
  // shown either.
  template <class Digest>
  bool needs_showing(bool timer_only, Digest digest) {
    const std::uint64_t drawn = digest();
    if (timer_only && known_ && shown_ == drawn) return false;
    known_ = true;
    shown_ = drawn;
    return true;
  }

 private:
  // The digest of the frame on screen.
  bool known_ = false;
  std::uint64_t shown_ = 0;
};

}  // namespace quillmere::shell
