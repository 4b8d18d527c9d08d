// Signals held off (blocked) for as long as a value of this type lives, and the mask found at its
// start given back at its end; what came meanwhile is delivered then. Async-signal-safe, so a
// signal handler may hold signals too.
#pragma once

#include <signal.h>

namespace console {

class HeldSignals {
 public:
  explicit HeldSignals(const sigset_t& held) {
    held_ = sigprocmask(SIG_BLOCK, &held, &before_) == 0;
  }
  ~HeldSignals() {
    // The mask taken before, given back: a valid set cannot be refused.
    if (held_) (void)sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  // All signals that can be held.
  static sigset_t All() {
    sigset_t all;
    sigfillset(&all);
    return all;
  }
  // One signal alone.
  static sigset_t Only(int sig) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    return one;
  }

 private:
  sigset_t before_;
  bool held_;
};

}  // namespace console
