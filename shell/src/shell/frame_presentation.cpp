/*
 * Reduces a frame's draw data to one 64-bit number, so that two frames can be compared without
 * keeping the first. The digest runs through the display's geometry and then each list's buffers
 * and commands in drawing order. Two process-wide counters cover what those bytes cannot show:
 * textures made, which the caller passes in, and commands with callbacks.
 */
#include "shell/frame_presentation.h"

#include <imgui.h>

#include <atomic>
#include <cstring>

namespace quillmere::shell {

namespace {

std::atomic<std::uint64_t> g_textures_made{0};
// Each callback command mixes in a fresh number from here, which keeps its frame's digest from
// repeating.
std::atomic<std::uint64_t> g_callback_frames{0};

// 8 bytes at a time, each mixed in by a multiply and a rotation: a few
// hundred microseconds for the megabyte of vertices of a full window.
class DrawDigest {
 public:
  void add_bytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes + at, 8);
      add(word);
    }
    // The last 0 to 7 bytes are padded with zeros, and the size's low byte goes into the top byte.
    // For 20 bytes that is two whole words, then four bytes with 20 above them.
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes + at, size - at);
    add(tail ^ (static_cast<std::uint64_t>(size) << 56));
  }
  // The order of the words matters, as each step scrambles the whole state so far.
  void add(std::uint64_t word) {
    hash_ ^= word * 0x9e3779b97f4a7c15ULL;
    hash_ = ((hash_ << 31) | (hash_ >> 33)) * 0xbf58476d1ce4e5b9ULL;
  }
  template <class T>
  void add_value(const T& value) {
    // Reads the raw bytes, so T must be a plain value without padding, whose content would be
    // arbitrary.
    add_bytes(&value, sizeof value);
  }
  std::uint64_t value() const { return hash_ ^ (hash_ >> 29); }

 private:
  std::uint64_t hash_ = 0x2545f4914f6cdd1dULL;
};

}  // namespace

std::uint64_t textures_made() { return g_textures_made.load(std::memory_order_relaxed); }

void note_texture_made() { g_textures_made.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t frame_draw_digest(const ImDrawData& data, std::uint64_t textures) {
  DrawDigest digest;
  digest.add(textures);
  digest.add_value(data.DisplayPos);
  digest.add_value(data.DisplaySize);
  digest.add_value(data.FramebufferScale);
  digest.add(static_cast<std::uint64_t>(data.CmdListsCount));
  for (int list = 0; list < data.CmdListsCount; ++list) {
    const ImDrawList& draw = *data.CmdLists[list];
    digest.add_bytes(draw.VtxBuffer.Data, static_cast<std::size_t>(draw.VtxBuffer.Size) * sizeof(ImDrawVert));
    digest.add_bytes(draw.IdxBuffer.Data, static_cast<std::size_t>(draw.IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& command : draw.CmdBuffer) {
      digest.add_value(command.ClipRect);
      digest.add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(command.TextureId)));
      digest.add(command.VtxOffset);
      digest.add(command.IdxOffset);
      digest.add(command.ElemCount);
      // A callback draws what the digest cannot see: such a frame is never the same.
      if (command.UserCallback != nullptr) digest.add(g_callback_frames.fetch_add(1, std::memory_order_relaxed));
    }
  }
  return digest.value();
}

}  // namespace quillmere::shell
