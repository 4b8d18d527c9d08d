// The one owner of the terminal's modes and of the signals that end, stop or continue the program.
// The terminal face puts the terminal into raw mode when the program first needs keys one by one
// and restores its modes when the program ends; every signal that ends or stops the program
// restores them on the way, exactly as they were found, and resets the screen's colours and
// cursor. It is the one place that asks the terminal for its modes: what reading the keys needs of
// them is asked when raw mode is taken and again after a continue, never for each key.
#pragma once

#include <signal.h>
#include <termios.h>

#include <optional>
#include <string_view>

namespace console::modes {

// What reading the keys needs of the terminal's modes in force.
struct InputModes {
  // The keys come as typed lines: the terminal is in its normal (canonical) mode, or the keys come
  // from no terminal at all (a pipe, a file). In raw mode each key comes on its own.
  bool typedAsLines = true;
  // The terminal's erase character, which is Backspace; DEL where it names none.
  unsigned char erase = 0x7F;
};

// The input modes of fd as they are, asked once and left as they are; the defaults when fd is no
// terminal.
InputModes InputModesOf(int fd);

// Saves the modes of the terminal fd and sets raw mode: no echo, no canonical input, no flow
// control; signals from the keyboard stay on so Ctrl-C interrupts, and output is left as it was.
// Tried once; after a stop and continue a later call puts raw mode back if the modes were changed
// meanwhile (or tries again if they were refused). Does nothing once the modes are restored for
// good. Returns the input modes in force whenever it asked the terminal for them: when it takes
// raw mode (or finds fd no terminal, or raw mode refused), and on the first call after a
// continue; nothing when they stand as last returned.
std::optional<InputModes> EnterRawMode(int fd);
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

// Whether the program was continued after a stop while it held the terminal, and has not yet taken
// the terminal again (EnterRawMode does): a wait for keys must not begin then.
bool ContinuePending();
// The signals that stop and continue the program, held by a wait for keys from its look at
// ContinuePending until the wait begins, which lets them in.
sigset_t StopSignals();

// Whether two sets of terminal modes are the same in every flag and control character.
bool SameModes(const termios& a, const termios& b);

}  // namespace console::modes
