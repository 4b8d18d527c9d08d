// How the console reaches the outside world: a terminal, plain standard output, or (in tests) the
// model alone. The console's operations work on the screen model; the face mirrors it and
// supplies the keys.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "begin_and_end.h"
#include "key.h"
#include "screen.h"

namespace console {

class Face {
 public:
  virtual ~Face() = default;
  // Called once, before the first operation, with the model the face mirrors from then on.
  virtual void Start(const Screen& screen) = 0;
  // Where the operating system left the cursor (row, column), asked for only when the program's
  // first screen operation depends on it; nothing when it cannot be known.
  virtual std::optional<std::pair<int, int>> StartPosition() { return std::nullopt; }
  // Where the model's changes go, or nullptr.
  virtual ScreenSink* Sink() = 0;
  virtual void Bell() = 0;
  // At once: the next key, or nothing when none waits (see console::TakeKey).
  virtual std::optional<Key> TakeKey() = 0;
  virtual void WaitForKey() = 0;
  // Whether the keys come as typed lines rather than one by one, so that the program reads them
  // as lines (console::ReadKeyLine): from a pipe or a file, or a terminal the screen is not drawn
  // on.
  virtual bool KeysComeAsLines() { return false; }
  // The next typed line, its bytes as they came; nothing once the input has ended.
  virtual std::optional<std::string> ReadLine() { return std::nullopt; }
  // A prompt as a line of text, for a terminal that the screen is not drawn on (TERM=dumb).
  virtual void ShowPromptLine(std::string_view /*text*/) {}
  // The final screen is not to go anywhere as text at the end.
  virtual void WithoutScreenText() = 0;
  // The program ends: show the final state and give the terminal back. Returns what failed.
  virtual std::optional<EndFailure> Finish() = 0;
};

// The face for this process, as setup says its standard files are used: the terminal
// that standard output is; else the controlling terminal, drawn on once the program first waits
// for a key; else, and for a terminal that takes no control sequences (TERM=dumb), plain text.
std::unique_ptr<Face> MakeSystemFace(const Setup& setup);
// outFd: where the screen is drawn; inFd: where the keys come from (-1: nowhere); textFd: where
// the final screen goes as text as well (-1: nowhere); deferred: nothing is drawn until the
// program first waits for a key, so a run that never asks for one leaves the terminal untouched.
std::unique_ptr<Face> MakeTerminalFace(int outFd, int inFd, int textFd, bool deferred);
// textFd: where the final screen goes as text (-1: nowhere); inFd: where the keys come from;
// promptFd: the dumb terminal that prompt lines are shown on (-1: none).
std::unique_ptr<Face> MakeTextFace(int textFd, int inFd, int promptFd);

// The screen's text in UTF-8: one line per row up to the last row that holds a non-blank, without
// trailing blanks and without any control sequence; a cell shows as the character that code page
// 437 shows for its byte.
std::string ScreenText(const Screen& screen);

}  // namespace console
