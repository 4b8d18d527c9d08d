// The text console and keyboard: an 80x25 PC text screen with colours, a cursor whose shape is
// given in scan lines, rows 1 to 24 that scroll, and a keyboard that reports keys as the PC does
// (key.h), also in the PC's codes (pc_code.h).
// Every program of the system reaches the screen and the keyboard only through these operations.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "begin_and_end.h"
#include "codes.h"
#include "key.h"

namespace console {

using Opt = std::optional<int>;

// fg 0-31 (16-31 blink), bg 0-15 (8-15 show as bg - 8).
void SetColors(int fg, int bg);
// All 25 rows blank in the current colours; the position goes to row 1, column 1.
void ClearScreen();
// Every item may be left out and then stays as it is; a first scan line without a last sets both.
void PlaceCursor(Opt row, Opt column = {}, Opt visible = {}, Opt first = {}, Opt last = {});
void WriteText(std::string_view text);
void WriteLine(std::string_view text);
// A string as BASIC's PRINT paints it: like WriteText, but the control codes that PRINT acts on
// (screen.h, PrintActsOn) act instead of showing their symbol; 7 rings the bell.
void Print(std::string_view text);
// Print of each byte as a string of its own, as consecutive CHR$(n) items do.
void PrintEach(std::string_view bytes);
void TabTo(int n);
// 1-80; after a character in column 80 it is 1.
int CursorColumn();
// At once: the next key, or nothing when no key waits. Raises Fault kInputEnded once the keys'
// input has ended and every key before its end was taken.
std::optional<Key> TakeKey();
// TakeKey in the PC's codes (pc_code.h): at once, "" when no key waits, else one character for an
// ordinary key, or the character 0 and the scan code for an extended key (3, 15-25, 30-38, 44-50,
// 59-68, 71-73, 75, 77 or 79-140). A key with no such code is skipped.
std::string PollKey();
// Waits, without using the processor, until TakeKey may have something to deliver.
void WaitForKey();
void Bell();
std::string Blanks(int n);

// PlaceCursor with one item, by name.
inline void HideCursor() {
  PlaceCursor({}, {}, 0);
}
inline void MoveCursorTo(int column) {
  PlaceCursor({}, column);
}
inline void HideCursorAt(int column) {
  PlaceCursor({}, column, 0);
}
inline void ShowCursorAt(int column) {
  PlaceCursor({}, column, 1);
}
inline void SetCursorShape(int first, int last) {
  PlaceCursor({}, {}, {}, first, last);
}

// How the program uses its standard files (begin_and_end.h), before the first operation.
void Begin(const Setup& setup);

// Whether keys come as typed lines: from a pipe or a file, or a terminal the screen is not drawn
// on (TERM=dumb). A program then asks for whole lines (ReadKeyLine), not for keys.
bool KeysComeAsLines();
// The next typed line, every byte as typed, without its line end; nothing once the input ended.
std::optional<std::string> ReadKeyLine();
// A prompt as one line of text, shown on a dumb terminal only; a drawn screen shows its own.
void ShowPromptLine(std::string_view text);

// Run on the way out when a signal ends the program, right before it ends: it must be safe to
// call from a signal handler. Signals that end the program are caught from this call on.
using SignalCleanup = void (*)();
void SetSignalCleanup(SignalCleanup cleanup);

// The console's end, on every way out of a program: shows the cursor in its start shape, leaves
// the screen as it is, and gives the terminal back as it was found. On a drawn terminal the
// cursor goes to column 1 of the row below the last row written on, so what the shell or the
// program writes next starts on a line of its own. Nothing is drawn after it. Returns what
// failed, the first of it: the terminal's modes not given back, the screen's text not written.
// Only its first call does anything.
std::optional<EndFailure> EndProgram();
// The run has failed: the final screen is no output, so EndProgram writes no text of it to
// standard output, which carries data only. The terminal is drawn on and given back as ever.
void WithoutScreenText();

}  // namespace console
