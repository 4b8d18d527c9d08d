// The console's operations: each one acts on the screen model, whose changes the face mirrors.
#include "console.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "face.h"
#include "screen.h"
#include "terminal_modes.h"

namespace console {

namespace {

struct Console {
  Screen screen;
  std::unique_ptr<Face> face;
  CloseHook closeHook = nullptr;
  // Whether the start position is settled: asked for, or made irrelevant by a clear.
  bool startSettled = false;
};

Console& State() {
  static Console console;
  return console;
}

// The console starts with its first operation, so a program that never draws never touches
// the terminal.
Console& Started() {
  Console& c = State();
  if (!c.face) UseFace(MakeSystemFace());
  return c;
}

Screen& Scr() {
  return Started().screen;
}

// The model for an operation that depends on the position: the start position is asked for first
// when nothing has settled it yet.
Screen& Placed() {
  Console& c = Started();
  if (!c.startSettled) {
    c.startSettled = true;
    if (auto pos = c.face->StartPosition()) c.screen.SetStart(pos->first, pos->second);
  }
  return c.screen;
}

}  // namespace

void UseFace(std::unique_ptr<Face> face) {
  Console& c = State();
  c.screen = Screen();
  c.startSettled = false;
  c.face = std::move(face);
  modes::InstallSignals();
  c.face->Start(c.screen);
  c.screen.SetSink(c.face->Sink());
}

const Screen& Model() {
  return Started().screen;
}

}  // namespace console

using console::Placed;
using console::Scr;
using console::Started;

void SetColors(int fg, int bg) {
  Scr().SetColors(fg, bg);
}
void ClearScreen() {
  console::State().startSettled = true;  // the whole screen goes blank and the cursor home
  Scr().Clear();
}
void PlaceCursor(Opt row, Opt column, Opt visible, Opt first, Opt last) {
  Placed().Place(row, column, visible, first, last);
}
void WriteText(std::string_view text) {
  Placed().Write(text);
}
void WriteLine(std::string_view text) {
  console::Screen& s = Placed();
  s.Write(text);
  s.LineEnd();
}
void TabTo(int n) {
  Placed().TabTo(n);
}
int CursorColumn() {
  return Placed().Column();
}

std::string PollKey() {
  auto& c = Started();
  return c.face->PollKey();
}

void WaitForKey() {
  auto& c = Started();
  c.face->WaitForKey();
}

void Bell() {
  auto& c = Started();
  c.face->Bell();
}

std::string Blanks(int n) {
  if (n < 0 || n > kMaxString) throw BasicError(kIllegalFunctionCall);
  return std::string(static_cast<std::size_t>(n), ' ');
}

bool ScreenIsOn(int fd) {
  return Started().face->DrawsOn(fd);
}

void SetSignalCleanup(SignalCleanup cleanup) {
  console::modes::SetSignalCleanup(cleanup);
}

void SetCloseHook(CloseHook hook) {
  console::State().closeHook = hook;
}

void EndProgram(int status) {
  auto& c = console::State();
  if (CloseHook hook = c.closeHook) {
    c.closeHook = nullptr;  // the files count as closed even when closing them fails
    hook();
  }
  if (c.face) {
    c.screen.ShowCursorAtEnd(7, 7);
    c.face->Finish();
  }
  std::fflush(stdout);
  std::exit(status);
}
