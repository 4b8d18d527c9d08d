// The one owner of the terminal's modes and of the signals that end, stop or continue the program.
// The terminal face takes the terminal into raw mode when the program first needs keys one by one
// and gives it back when the program ends; every signal that ends or stops the program gives it
// back on the way, exactly as it was found.
#pragma once

#include <cstddef>
#include <string_view>

namespace console::modes {

// Saves the modes of the terminal fd and sets raw mode: no echo, no canonical input, no flow
// control; signals from the keyboard stay on so Ctrl-C interrupts, and output is left as it was.
// Once taken, a later call after a stop and continue puts raw mode back if the modes were
// changed meanwhile. Does nothing when fd is not a terminal or the terminal was given back.
void Take(int fd);
// Restores the modes as found, once; later stops and continues no longer take the terminal.
void GiveBack();

// The bytes that give the screen back (colours reset, cursor shown in the terminal's own shape
// where the program left it), written to outFd when a signal ends or stops the program while the
// screen is drawn there. Safe to call at any time; the signal path reads the latest complete copy.
void SetHandBack(int outFd, std::string_view bytes);

// Installs the program's signal handling, once: every catchable signal whose default action ends
// the program gives the terminal back, runs the cleanup and then ends the program by the same
// signal; a closed pipe no longer ends it (the write fails instead). Signals ignored when the
// program started stay ignored.
void InstallSignals();
// With a drawn screen: a stop gives the terminal back, the next Take after a continue takes it
// again, and both a continue and a change of the window's size ask for a repaint.
void WatchScreenSignals();
void SetSignalCleanup(void (*cleanup)());

// True once since the last call when the screen must be painted again (after a continue or a
// change of the terminal's size).
bool TakeRepaintRequest();

// Writes all of data to fd, waiting when the descriptor is not ready; false on a failure.
bool WriteAll(int fd, const char* data, std::size_t size);

}  // namespace console::modes
