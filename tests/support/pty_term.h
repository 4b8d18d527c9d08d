// Runs a program in a pseudo-terminal of 80x25 (TERM=xterm-256color, LANG=C.UTF-8) and renders
// what it writes with libvterm, a real terminal emulator, so tests see what a user would see.
#pragma once

#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_modes.h"

namespace testing_pty {

using namespace std::chrono_literals;

struct Colors {
  int fg;  // PC colour 0-15, -1 for the terminal's default, -2 for any other
  int bg;
  bool blink = false;
  bool operator==(const Colors&) const = default;
};

struct Cursor {
  int row;
  int col;
  bool visible;
  bool operator==(const Cursor&) const = default;
};

class PtyTerm {
 public:
  explicit PtyTerm(int rows = 25, int cols = 80);
  ~PtyTerm();
  PtyTerm(const PtyTerm&) = delete;
  PtyTerm& operator=(const PtyTerm&) = delete;

  // Puts bytes on the emulated screen as if earlier programs had written them.
  void Paint(std::string_view bytes);
  void Start(const std::vector<std::string>& argv, const std::string& cwd = ".",
             const std::map<std::string, std::string>& env = {});
  void Send(std::string_view keys);
  // Whether the terminal answers what the program asks, such as the cursor-position query (it
  // does from the start); a terminal that never answers is one that takes no such queries.
  void AnswerQueries(bool answer) { answers_ = answer; }
  // Pumps the program's output until pred holds or the time is up; returns pred's last value.
  bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 5s);
  // Pumps the program's output for the whole duration, for a test that waits for nothing it can
  // name: output that may or may not come, or a pause between keys.
  void Settle(std::chrono::milliseconds duration);
  // Pumps output until the program ends; its exit status, 128 + signal, or -1 on time-out.
  int Wait(std::chrono::milliseconds timeout = 10s);
  void Kill(int sig);
  // The terminal takes a new size, as a window does when it is resized: the program is told with
  // SIGWINCH, and the emulated screen keeps what fits.
  void Resize(int rows, int cols);
  // The program's process id (Kill sends to it; its parent stays behind to report its end).
  int Pid() const { return jobPid_; }
  // Whether Wait has seen the program end, after which its whole output is on the screen.
  bool Ended() const { return status_ >= 0; }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

  char32_t Char(int row, int col) const;
  Colors ColorsAt(int row, int col) const;
  std::string RowText(int row) const;  // UTF-8, trailing blanks removed
  Cursor CursorNow() const;
  int CursorShape() const { return cursorShape_; }
  int Bells() const { return bells_; }
  const std::string& Output() const { return output_; }
  termios ModesBefore() const { return before_; }
  termios ModesNow() const;

 private:
  bool Pump(std::chrono::milliseconds timeout);
  static void OnOutput(const char* s, size_t len, void* user);
  static int OnProp(VTermProp prop, VTermValue* val, void* user);
  static int OnBell(void* user);

  int rows_, cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  int master_ = -1, slave_ = -1;
  int pid_ = -1;     // the program's parent, which ends as the program ended
  int jobPid_ = -1;  // the program
  int status_ = -1;
  bool answers_ = true;
  bool visible_ = true;
  int cursorShape_ = 0;
  int bells_ = 0;
  std::string output_;
  termios before_{};
};

// The modes compared as the program compares them when it restores the terminal.
using console::modes::SameModes;

}  // namespace testing_pty
