// Signals held off while an output is written, the file-size limit's among them: a write past the
// process's file-size limit (ulimit -f) then fails with EFBIG instead of ending the program by
// SIGXFSZ, and the signal that write raised is taken back before the others are given back, so the
// failure is said as an error of its own and nothing ends the program for it.
#pragma once

#include <signal.h>

#include <cerrno>
#include <ctime>

#include "held_signals.h"

namespace seqfile {

class HeldForWriting {
 public:
  // Holds held and the file-size limit's signal until it goes away.
  explicit HeldForWriting(sigset_t held) : held_(WithSizeLimit(held)) {}
  HeldForWriting(const HeldForWriting&) = delete;
  HeldForWriting& operator=(const HeldForWriting&) = delete;
  ~HeldForWriting() {
    if (!sizeLimitReached_) return;
    // Raised by the write that failed: taken back, without waiting, before the mask is given back.
    const sigset_t limit = console::HeldSignals::Only(SIGXFSZ);
    const timespec now{};
    (void)sigtimedwait(&limit, nullptr, &now);
  }

  // Told of every failed call with its error: one that reached the file-size limit raised SIGXFSZ.
  void Failed(int err) { sizeLimitReached_ = sizeLimitReached_ || err == EFBIG; }

 private:
  static sigset_t WithSizeLimit(sigset_t held) {
    sigaddset(&held, SIGXFSZ);
    return held;
  }

  console::HeldSignals held_;
  bool sizeLimitReached_ = false;
};

}  // namespace seqfile
