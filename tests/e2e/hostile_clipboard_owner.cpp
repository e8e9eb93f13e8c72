// A clipboard owner for the end-to-end tests that misbehaves in one way:
//
//   hostile_clipboard_owner never-answers|stalls-after-incr|sends-words
//
// It takes CLIPBOARD on $DISPLAY, prints "owning" once the server has made
// it the owner, and answers every request as it was told until it gets
// SIGTERM or SIGINT; then it exits 0.

#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <string>

// Last: Xlib's macros (None, Bool) would rename names declared before them.
#include "support/hostile_x_owner.h"

int main(int argc, char** argv) {
  using quillmere::testing::Misbehaviour;
  const std::string mode = argc == 2 ? argv[1] : "";
  Misbehaviour misbehaviour;
  if (mode == "never-answers") {
    misbehaviour = Misbehaviour::NeverAnswers;
  } else if (mode == "stalls-after-incr") {
    misbehaviour = Misbehaviour::StallsAfterIncr;
  } else if (mode == "sends-words") {
    misbehaviour = Misbehaviour::SendsWords;
  } else {
    std::fprintf(stderr, "usage: hostile_clipboard_owner never-answers|stalls-after-incr|sends-words\n");
    return 1;
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) {
    std::fprintf(stderr, "hostile_clipboard_owner: no DISPLAY\n");
    return 1;
  }
  // Blocked before the owner's thread starts, so that only sigwait takes them.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  quillmere::testing::HostileOwner owner(display, misbehaviour);
  std::printf("owning\n");
  std::fflush(stdout);
  int signal_number = 0;
  sigwait(&ending, &signal_number);
  return 0;
}
