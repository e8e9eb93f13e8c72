// Which frame each key event goes to.

#include "shell/frame_input_split.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace quillmere::shell {
namespace {

// A key event as the shell sees it: "+x" a press, "-x" a release; modifier
// keys are the capital letters.
struct Event {
  std::string text;
  bool down() const { return text[0] == '+'; }
  bool up() const { return text[0] == '-'; }
  int key() const { return text[1]; }
  bool modifier() const { return text[1] >= 'A' && text[1] <= 'Z'; }
};

// Runs frames as the shell does until nothing waits; gives what each frame
// delivered, in order.
std::vector<std::string> frames_for(const std::vector<std::string>& arriving) {
  FrameInputSplit split;
  std::deque<Event> held;
  std::deque<Event> deferred;
  std::deque<Event> incoming;
  for (const auto& text : arriving) incoming.push_back({text});
  std::vector<std::string> frames;
  while (!incoming.empty() || !held.empty() || !deferred.empty()) {
    split.begin_frame();
    std::string delivered;
    auto handle = [&](const Event& event, std::deque<Event>& next_deferred) {
      switch (split.classify(event.down(), event.up(), event.key(), event.modifier())) {
        case FrameInputDisposition::Deliver: delivered += event.text + " "; break;
        case FrameInputDisposition::HoldToNextFrame: held.push_back(event); break;
        case FrameInputDisposition::Defer: next_deferred.push_back(event); break;
      }
    };
    std::deque<Event> replay = std::exchange(held, {});
    std::deque<Event> waiting = std::exchange(deferred, {});
    for (const Event& event : replay) delivered += event.text + " ";
    for (const Event& event : waiting) handle(event, deferred);
    // Everything that arrived while the last frame ran.
    while (!incoming.empty()) {
      handle(incoming.front(), deferred);
      incoming.pop_front();
    }
    frames.push_back(delivered);
  }
  return frames;
}

TEST(FrameInputSplit, EachKeyPressGetsAFrameOfItsOwnInOrder) {
  // Alt+Left and Alt+Up typed a few milliseconds apart: both arrive before one frame.
  EXPECT_EQ(frames_for({"+A", "+l", "-l", "-A", "+A", "+u", "-u", "-A"}),
            (std::vector<std::string>{"+A +l -A +A ", "-l +u -A ", "-u "}));
  // Modifier presses never count; one key's own press and release are split.
  EXPECT_EQ(frames_for({"+C", "+S", "+t", "-t"}), (std::vector<std::string>{"+C +S +t ", "-t "}));
  // A key held down: each repeat is a press of its own.
  EXPECT_EQ(frames_for({"+d", "+d", "+d", "-d"}), (std::vector<std::string>{"+d ", "+d ", "+d ", "-d "}));
  // A release without a press goes through as it is.
  EXPECT_EQ(frames_for({"-x", "+y"}), (std::vector<std::string>{"-x +y "}));
}

TEST(FrameInputSplit, AStormLosesNothingAndKeepsTheOrder) {
  std::vector<std::string> storm;
  for (int i = 0; i < 300; ++i) {
    storm.push_back("+" + std::string(1, static_cast<char>('a' + i % 26)));
    storm.push_back("-" + std::string(1, static_cast<char>('a' + i % 26)));
  }
  const std::vector<std::string> frames = frames_for(storm);
  std::string all;
  int presses = 0;
  for (const std::string& frame : frames) {
    all += frame;
    for (std::size_t at = frame.find('+'); at != std::string::npos; at = frame.find('+', at + 1)) ++presses;
  }
  EXPECT_EQ(presses, 300);
  for (const std::string& frame : frames) EXPECT_LE(std::count(frame.begin(), frame.end(), '+'), 1) << frame;
  // Every press comes before its own release, and the presses keep their order.
  std::string expected_presses;
  std::string seen_presses;
  for (int i = 0; i < 300; ++i) expected_presses += static_cast<char>('a' + i % 26);
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    if (all[i] == '+') seen_presses += all[i + 1];
  }
  EXPECT_EQ(seen_presses, expected_presses);
}

}  // namespace
}  // namespace quillmere::shell
