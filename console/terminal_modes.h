// The one owner of the terminal's modes and of the signals that end, stop or continue the program.
// The terminal face puts the terminal into raw mode when the program first needs keys one by one
// and restores its modes when the program ends; every signal that ends or stops the program
// restores them on the way, exactly as they were found, and resets the screen's colours and
// cursor.
#pragma once

#include <termios.h>

#include <string_view>

namespace console::modes {

// Saves the modes of the terminal fd and sets raw mode: no echo, no canonical input, no flow
// control; signals from the keyboard stay on so Ctrl-C interrupts, and output is left as it was.
// Once taken, a later call after a stop and continue puts raw mode back if the modes were
// changed meanwhile. Does nothing when fd is not a terminal or the modes were restored for good.
void EnterRawMode(int fd);
// Restores the modes as found, once, also from the background; later stops and continues no
// longer touch the terminal. Returns 0, or the error that refused the modes.
int RestoreModes();

// The bytes that reset the screen (colours reset, cursor shown in the terminal's own shape where
// the program left it), written to outFd when a signal ends or stops the program while the screen
// is drawn there. Safe to call at any time; the signal path reads the latest complete copy.
void SetScreenReset(int outFd, std::string_view bytes);

// Installs the program's signal handling, once: every catchable signal whose default action ends
// the program resets the screen, restores the modes, runs the cleanup and then ends the program
// by the same signal; a closed pipe no longer ends it (the write fails instead). Signals ignored
// when the program started stay ignored.
void InstallSignals();
// With a drawn screen: a stop resets the screen and restores the modes, the next EnterRawMode
// after a continue takes raw mode again, and both a continue and a change of the window's size
// ask for a repaint.
void WatchScreenSignals();
void SetSignalCleanup(void (*cleanup)());

// True once since the last call when the screen must be painted again (after a continue or a
// change of the terminal's size).
bool TakeRepaintRequest();

// Whether two sets of terminal modes are the same in every flag and control character.
bool SameModes(const termios& a, const termios& b);

}  // namespace console::modes
