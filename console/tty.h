// The one owner of the terminal's modes: it sets our raw mode and restores the modes exactly as
// found on every way out, the signals that end or stop the program included.
#pragma once

#include <string_view>

namespace console::tty {

// Saves the modes of the terminal fd and sets raw mode: no echo, no canonical input, no output
// post-processing, no flow control; signals from the keyboard stay on so Ctrl-C interrupts.
// Returns false when fd is not a terminal.
bool Enter(int fd);
// Restores the modes as found. Does nothing when they were never changed.
void Leave();

// What to write to the terminal right before the modes are restored on a signal (resetting what
// the program changed) and right after raw mode is set again on SIGCONT. Safe to call at any time.
void SetSignalBytes(int outFd, std::string_view onLeave, std::string_view onResume);

// Run when a signal ends the program, before the default action ends it. Installs the handlers of
// the ending signals if raw mode has not.
void SetSignalCleanup(void (*cleanup)());

// Writes all of data to fd, waiting when the descriptor is not ready; false on a failure.
bool WriteAll(int fd, const char* data, std::size_t size);

}  // namespace console::tty
