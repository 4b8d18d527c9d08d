// The console's operations: each one acts on the screen model, whose changes the face mirrors.
#include "console.h"

#include <cstddef>

#include "face.h"
#include "fault.h"
#include "pc_code.h"
#include "screen.h"
#include "terminal_modes.h"
#include "test_hook.h"

namespace console {

namespace {

struct Console {
  Screen screen;
  Setup setup;
  std::unique_ptr<Face> face;
  bool ended = false;  // EndProgram has given the terminal back
  // Whether the start position is settled: asked for, or made irrelevant by a clear.
  bool startSettled = false;
};

// The program's one console, made when first used: a run that never draws never pays for it.
Console& State() {
  static Console console;
  return console;
}

// The console starts with its first operation, so a program that never draws never touches
// the terminal.
Console& Started() {
  Console& c = State();
  if (!c.face) UseFace(MakeSystemFace(c.setup));
  return c;
}

Screen& Scr() {
  return Started().screen;
}

// The model for an operation that depends on the position: the terminal is asked for the start
// position first when nothing has settled it yet.
Screen& AtStartPosition() {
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
  if (c.face) c.screen = Screen();  // a face before this one: the model starts afresh too
  c.startSettled = false;
  c.ended = false;
  c.face = std::move(face);
  modes::InstallSignals();
  c.face->Start(c.screen);
  c.screen.SetSink(c.face->Sink());
}

const Screen& Model() {
  return Started().screen;
}

void SetColors(int fg, int bg) {
  Scr().SetColors(fg, bg);
}
void ClearScreen() {
  State().startSettled = true;  // the whole screen goes blank and the cursor home
  Scr().Clear();
}
void PlaceCursor(Opt row, Opt column, Opt visible, Opt first, Opt last) {
  AtStartPosition().Place(row, column, visible, first, last);
}
void WriteText(std::string_view text) {
  AtStartPosition().Write(text);
}
void Print(std::string_view text) {
  AtStartPosition().Print(text);
}
void PrintEach(std::string_view bytes) {
  AtStartPosition().PrintEach(bytes);
}
void WriteLine(std::string_view text) {
  Screen& s = AtStartPosition();
  s.Write(text);
  s.LineEnd();
}
void TabTo(int n) {
  AtStartPosition().TabTo(n);
}
int CursorColumn() {
  return AtStartPosition().Column();
}

std::optional<Key> TakeKey() {
  return Started().face->TakeKey();
}

std::string PollKey() {
  while (const std::optional<Key> key = TakeKey())
    if (std::string code = PcCode(*key); !code.empty()) return code;
  return {};
}

void WaitForKey() {
  Started().face->WaitForKey();
}

void Bell() {
  Started().face->Bell();
}

std::string Blanks(int n) {
  if (n < 0 || n > kMaxString) throw Fault(Fault::Kind::kOutOfRange);
  return std::string(static_cast<std::size_t>(n), ' ');
}

void Begin(const Setup& setup) {
  State().setup = setup;
}

bool KeysComeAsLines() {
  return Started().face->KeysComeAsLines();
}

std::optional<std::string> ReadKeyLine() {
  return Started().face->ReadLine();
}

void ShowPromptLine(std::string_view text) {
  Started().face->ShowPromptLine(text);
}

void SetSignalCleanup(SignalCleanup cleanup) {
  modes::SetSignalCleanup(cleanup);
}

void WithoutScreenText() {
  if (Console& c = State(); c.face) {
    c.face->WithoutScreenText();
  } else {
    c.setup.screenTextAtEnd = false;  // the face is made without it
  }
}

std::optional<EndFailure> EndProgram() {
  Console& c = State();
  if (!c.face || c.ended) return std::nullopt;
  c.ended = true;
  c.screen.ShowCursorAtEnd(7, 7);
  return c.face->Finish();
}

}  // namespace console
