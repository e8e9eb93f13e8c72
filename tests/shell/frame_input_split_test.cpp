// Which frame each key event goes to.

#include "shell/frame_input_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace quillmere::shell {
namespace {

// A key event as the shell sees it: "+x" a press, "-x" a release; modifier
// keys are the capital letters. While a text field has the keyboard the
// lower-case letters type into it; the digits stand for the other keys
// (Backspace, the arrows).
struct Event {
  std::string text;
  bool down() const { return text[0] == '+'; }
  bool up() const { return text[0] == '-'; }
  int key() const { return text[1]; }
  bool modifier() const { return text[1] >= 'A' && text[1] <= 'Z'; }
  bool types_character() const { return text[1] >= 'a' && text[1] <= 'z'; }
};

// Runs frames as the shell does until nothing waits; gives what each frame
// delivered, in order. `typing`: a text field has the keyboard (and no
// Control is held, which the cases below do not).
std::vector<std::string> frames_for(const std::vector<std::string>& arriving, bool typing = false) {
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
      switch (
          split.classify(event.down(), event.up(), event.key(), event.modifier(), typing && event.types_character())) {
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
  // Alt+Left and Alt+Up typed a few milliseconds apart: both arrive before
  // one frame. Alt's release waits behind its key, as the toolkit reads the
  // modifiers once a frame.
  EXPECT_EQ(frames_for({"+A", "+l", "-l", "-A", "+A", "+u", "-u", "-A"}),
            (std::vector<std::string>{"+A +l ", "-l -A +A +u ", "-u -A "}));
  // Control+A as xdotool sends it: Control is still down in the frame of A.
  EXPECT_EQ(frames_for({"+C", "+a", "-a", "-C"}), (std::vector<std::string>{"+C +a ", "-a -C "}));
  // A modifier pressed after the frame's key is no part of it.
  EXPECT_EQ(frames_for({"+a", "+C", "-a"}), (std::vector<std::string>{"+a ", "+C -a "}));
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

// A text field takes every character of a frame: a long path typed in
// arrives in one frame, and a key that is no character still gets a frame
// of its own, the characters after it waiting behind it.
TEST(FrameInputSplit, CharactersTypedIntoAFieldGoInOneFrameInOrder) {
  std::vector<std::string> path;
  for (int i = 0; i < 425; ++i) {
    const std::string letter(1, static_cast<char>('a' + i % 26));
    path.push_back("+" + letter);
    path.push_back("-" + letter);
  }
  const std::vector<std::string> typed = frames_for(path, true);
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(std::count(typed[0].begin(), typed[0].end(), '+'), 425);

  const struct {
    std::vector<std::string> arriving;
    std::vector<std::string> frames;
  } cases[] = {
      // Backspace (1) after "ab", then "c": "c" waits, so "abc" loses its "b", not its "c".
      {{"+a", "-a", "+b", "-b", "+1", "-1", "+c", "-c"}, {"+a -a +b -b +1 ", "-1 +c -c "}},
      // Shift between the letters changes nothing.
      {{"+S", "+a", "-a", "-S", "+b", "-b"}, {"+S +a -a -S +b -b "}},
      // Control+A in the field is a key press of its own, Control held.
      {{"+x", "-x", "+C", "+2", "-2", "-C", "+y"}, {"+x -x +C +2 ", "-2 -C +y "}},
  };
  for (const auto& c : cases) EXPECT_EQ(frames_for(c.arriving, true), c.frames);
  // Without a text field the letters are keys, one a frame.
  EXPECT_EQ(frames_for({"+a", "-a", "+b", "-b"}), (std::vector<std::string>{"+a ", "-a +b ", "-b "}));
}

}  // namespace
}  // namespace quillmere::shell
