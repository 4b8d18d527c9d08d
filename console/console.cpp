// The console's operations: each one acts on the screen model, whose changes the face mirrors.
#include "console.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "face.h"
#include "screen.h"
#include "tty.h"

namespace console {

namespace {

struct Console {
  Screen screen;
  std::unique_ptr<Face> face;
  CloseHook closeHook = nullptr;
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

}  // namespace

std::unique_ptr<Face> MakeSystemFace() {
  if (isatty(STDOUT_FILENO)) return MakeTerminalFace(STDOUT_FILENO, STDIN_FILENO);
  return MakeTextFace(STDOUT_FILENO, STDIN_FILENO);
}

void UseFace(std::unique_ptr<Face> face) {
  Console& c = State();
  c.screen = Screen();
  c.face = std::move(face);
  c.face->Start(c.screen);
  c.screen.SetSink(c.face->Sink());
}

const Screen& Model() {
  return Started().screen;
}

}  // namespace console

using console::Scr;
using console::Started;

void SetColors(int fg, int bg) {
  Scr().SetColors(fg, bg);
}
void ClearScreen() {
  Scr().Clear();
}
void PlaceCursor(Opt row, Opt column, Opt visible, Opt first, Opt last) {
  Scr().Place(row, column, visible, first, last);
}
void WriteText(std::string_view text) {
  Scr().Write(text);
}
void WriteLine(std::string_view text) {
  console::Screen& s = Scr();
  s.Write(text);
  s.LineEnd();
}
void TabTo(int n) {
  Scr().TabTo(n);
}
int CursorColumn() {
  return Scr().Column();
}

std::string PollKey() {
  auto& c = Started();
  return c.face->PollKey(c.screen);
}

void WaitForKey() {
  auto& c = Started();
  c.face->WaitForKey(c.screen);
}

void Bell() {
  auto& c = Started();
  c.face->Bell(c.screen);
}

std::string Blanks(int n) {
  if (n < 0 || n > kMaxString) throw BasicError(kIllegalFunctionCall);
  return std::string(static_cast<std::size_t>(n), ' ');
}

bool ScreenIsOn(int fd) {
  return Started().face->DrawsOn(fd);
}

void SetSignalCleanup(SignalCleanup cleanup) {
  console::tty::SetSignalCleanup(cleanup);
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
    c.face->Finish(c.screen);
  }
  std::fflush(stdout);
  std::exit(status);
}
