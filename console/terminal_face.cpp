// The terminal face: shows the model with ECMA-48 sequences, one frame at a time. The model's
// clears, scrolls and bells are only marked as they happen; when the program waits for a key,
// rings the bell or ends, the model's cells that differ from what the terminal shows go out, in
// one write. A frame holds at
// most the screen's 2,000 cells and their colours, however much was printed to make it: what was
// painted over or scrolled away before the frame is never sent. After a stop and continue, or when
// the terminal's size changes, it paints the whole screen again from the model.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codes.h"
#include "cp437.h"
#include "encoding.h"
#include "face.h"
#include "keyboard.h"
#include "terminal_modes.h"
#include "write_all.h"

namespace console {

namespace {

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr auto kPositionReplyWait = std::chrono::milliseconds(200);

constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kResetColours = "\x1b[0m";
constexpr const char* kEraseAll = "\x1b[H\x1b[2J";
constexpr const char* kAskPosition = "\x1b[6n";
// Rows 1-24 up one row: index at the bottom of a 1-24 scroll region, the new row blanked, the
// region reset at once so that nothing is left to undo on any way out.
constexpr const char* kScrollRows1To24 =
    "\x1b[1;24r\x1b[24;1H\x1b"
    "D\x1b[80X\x1b[r";

// The terminal's name for a message: its device's, or "terminal" where it has none any more.
std::string TerminalName(int fd) {
  char name[256];
  if (fd >= 0 && ttyname_r(fd, name, sizeof name) == 0) return name;
  return "terminal";
}

std::string CursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H';
}

std::string FgCode(int fg) {
  return std::to_string(fg < 8 ? 30 + kPcToAnsi[fg] : 90 + kPcToAnsi[fg - 8]);
}

// The SGR sequence that takes the terminal from attribute `from` (-1: not known) to `to`, naming
// only what changes.
std::string Sgr(int from, Attr to) {
  const int fg = to & 15, bg = (to >> 4) & 7;
  const bool blink = to & 0x80;
  std::string params;
  auto add = [&](const std::string& p) {
    if (!params.empty()) params += ';';
    params += p;
  };
  if (from < 0) {
    add("0");
    add(FgCode(fg));
    add(std::to_string(40 + kPcToAnsi[bg]));
    if (blink) add("5");
  } else {
    if ((from & 15) != fg) add(FgCode(fg));
    if (((from >> 4) & 7) != bg) add(std::to_string(40 + kPcToAnsi[bg]));
    if ((from & 0x80) != (to & 0x80)) add(blink ? "5" : "25");
  }
  return "\x1b[" + params + 'm';
}

// The column where the cursor shows: the column-81 state shows on column 80.
int ShownColumn(int col) {
  return std::min(col, kCols);
}

// The terminal that fd refers to, opened again for drawing, when it is this program's controlling
// terminal; -1 otherwise.
int ControllingTerminalOf(int fd) {
  char name[256];
  if (!isatty(fd) || tcgetsid(fd) != getsid(0) || ttyname_r(fd, name, sizeof name) != 0) return -1;
  return open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// What the terminal shows of a cell, as far as this program drew it; a cell not known shows
// whatever the terminal showed before.
struct Shown {
  Cell cell;
  bool known = false;
};

class TerminalFace final : public Face, public ScreenSink {
 public:
  TerminalFace(int outFd, int inFd, int textFd, bool deferred)
      : outFd_(outFd),
        inFd_(inFd),
        textFd_(textFd),
        keyboard_(inFd, LocaleIsUtf8()),
        inIsTty_(isatty(inFd) == 1),
        utf8_(LocaleIsUtf8()),
        drawing_(!deferred) {
    const char* term = std::getenv("TERM");
    linux_ = term && std::strcmp(term, "linux") == 0;
  }

  void Start(const Screen& screen) override {
    screen_ = &screen;
    modes::WatchScreenSignals();
    ReadSize();
    if (drawing_) {
      out_ += kHideCursor;
      visible_ = 0;
    }
  }

  std::optional<std::pair<int, int>> StartPosition() override {
    // Nothing is drawn yet, or the reply could not come back: the position does not matter.
    if (!drawing_ || !inIsTty_) return std::nullopt;
    TakeRawMode();  // the reply comes without echo and without waiting for Enter
    out_ += kAskPosition;
    (void)Write();  // a terminal gone away: no reply comes, and the keyboard reports the end
    const auto pos = keyboard_.AwaitPositionReport(kPositionReplyWait);
    if (pos && pos->first >= 1 && pos->first <= kRows && pos->second >= 1 && pos->second <= kCols) {
      termRow_ = pos->first;
      termCol_ = pos->second;
    }
    return pos;
  }

  ScreenSink* Sink() override { return this; }

  // The model's changes are not drawn as they come: the next frame compares the model's cells
  // with what the terminal shows, and draws where they led.
  void PutCell(int /*row*/, int /*col*/, Cell /*cell*/) override {}
  bool WantsEachCell() const override { return false; }

  void ScrollUp(Attr attr) override {
    scrollAttr_ = attr;
    if (scrolls_ < kScrollRows) ++scrolls_;  // past 24 every row of 1-24 is new
  }

  void Clear(Attr attr) override {
    cleared_ = true;
    clearAttr_ = attr;
    erase_ = true;
    scrolls_ = 0;  // what they moved is blank now
  }

  // A printed code 7: the bell rings with the next frame, once however many were printed.
  void Ring() override { ring_ = ring_ || drawing_; }

  void Bell() override {
    if (!drawing_) return;
    ring_ = true;
    Flush();
  }

  std::optional<Key> TakeKey() override {
    TakeTerminal();
    const std::optional<Key> key = keyboard_.Poll();
    if (!key) Flush();
    return key;
  }

  void WaitForKey() override {
    TakeTerminal();
    Flush();
    keyboard_.Wait();
  }

  // Keys from a pipe or a file while the screen is drawn on the terminal.
  bool KeysComeAsLines() override { return !inIsTty_; }

  std::optional<std::string> ReadLine() override {
    TakeTerminal();
    Flush();
    return keyboard_.ReadLine();
  }

  void WithoutScreenText() override { textFd_ = -1; }

  std::optional<EndFailure> Finish() override {
    std::optional<EndFailure> failure;
    if (drawing_) {
      Render();
      out_ += ScreenReset();
      if (!Write()) failure = EndFailure{.err = errno, .name = TerminalName(outFd_)};
    }
    if (const int err = modes::RestoreModes(); err != 0 && !failure)
      failure = EndFailure{.err = err, .name = TerminalName(inFd_)};
    if (textFd_ >= 0) {
      const std::string text = ScreenText(*screen_);
      if (!WriteAll(textFd_, text.data(), text.size()) && !failure)
        failure = EndFailure{.err = errno, .name = "standard output"};
    }
    return failure;
  }

 private:
  void ReadSize() {
    winsize ws{};
    if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows_ = ws.ws_row;
      cols_ = ws.ws_col;
    }
  }

  // Raw mode on the keys' terminal; the keyboard learns what the modes in force say of the keys
  // whenever the terminal was asked for them (when raw mode is taken, and after a continue).
  void TakeRawMode() {
    if (const auto inputModes = modes::EnterRawMode(inFd_)) keyboard_.UseModes(*inputModes);
  }

  // The program waits for a key: from now on it owns the terminal, and a deferred screen shows.
  void TakeTerminal() {
    if (inIsTty_) TakeRawMode();
    if (!drawing_) {
      drawing_ = true;
      Repaint();
    }
  }

  // The whole screen again from the model at the next frame, clipped to the terminal's size now:
  // cells, colours, cursor. Whatever was waiting to go out is superseded.
  void Repaint() {
    ReadSize();
    out_.clear();
    termRow_ = termCol_ = 0;
    sgr_ = visible_ = shape_ = -1;
    out_ += kHideCursor;
    visible_ = 0;
    for (auto& row : shown_) row.fill(Shown{});
    erase_ = cleared_;
    scrolls_ = 0;
  }

  // What the frame changes on the terminal, into the buffer: the erase, the scrolls that move
  // what the terminal showed before the program drew there, the cells that differ from what it
  // shows, and the bell.
  void Render() {
    if (modes::TakeRepaintRequest()) Repaint();
    if (erase_) EraseAll();
    if (scrolls_ > 0) ScrollShown();
    for (int r = 1; r <= std::min(rows_, kRows); ++r) RenderRow(r);
    if (ring_) out_ += '\a';
    ring_ = false;
  }

  // The row's cells that differ from what the terminal shows. A short gap between two of them is
  // written over with what it already shows where that takes fewer bytes than a cursor move.
  void RenderRow(int row) {
    auto& shown = shown_[static_cast<std::size_t>(row - 1)];
    for (int c = 1; c <= std::min(cols_, kCols); ++c) {
      if (!screen_->Known(row, c)) continue;
      const Cell cell = screen_->At(row, c);
      Shown& s = shown[static_cast<std::size_t>(c - 1)];
      if (s.known && s.cell == cell) continue;
      if (termRow_ == row && termCol_ >= 1 && termCol_ < c && GapIsCheap(shown, c))
        for (int g = termCol_; g < c; ++g)
          Draw(row, g, shown[static_cast<std::size_t>(g - 1)].cell);
      Draw(row, c, cell);
      s = Shown{cell, true};
    }
  }

  // Whether the cells from the terminal's column up to col, all shown already, cost fewer bytes
  // to write again than the move to col: one byte each, in the colours in force.
  bool GapIsCheap(const std::array<Shown, kCols>& shown, int col) const {
    if (col - termCol_ >= static_cast<int>(CursorTo(termRow_, col).size())) return false;
    for (int g = termCol_; g < col; ++g) {
      const Shown& s = shown[static_cast<std::size_t>(g - 1)];
      if (!s.known || s.cell.attr != sgr_ || s.cell.ch < 32 || s.cell.ch >= 127) return false;
    }
    return true;
  }

  // Rows 1-24 moved up as the model scrolled, where the terminal shows there what the program
  // did not draw (the shell's lines above a program that started at the bottom), so that it moves
  // with them. Where the program drew every cell of them, the cells that changed are drawn instead.
  void ScrollShown() {
    const int scrolls = scrolls_;
    scrolls_ = 0;
    if (rows_ < kScrollRows) return;
    bool unknown = false;
    for (int r = 0; r < kScrollRows; ++r)
      for (int c = 0; c < std::min(cols_, kCols); ++c) unknown = unknown || !shown_[r][c].known;
    if (!unknown) return;
    SetAttr(scrollAttr_);
    for (int n = 0; n < scrolls; ++n) {
      out_ += kScrollRows1To24;
      std::rotate(shown_.begin(), shown_.begin() + 1, shown_.begin() + kScrollRows);
      shown_[kScrollRows - 1].fill(Shown{Cell{' ', scrollAttr_}, true});
    }
    termRow_ = termCol_ = 1;  // resetting the region homes the cursor
  }

  void EraseAll() {
    SetAttr(clearAttr_);
    out_ += kEraseAll;  // the whole terminal, beyond 80x25 too, in the clear's colours
    termRow_ = termCol_ = 1;
    for (auto& row : shown_) row.fill(Shown{Cell{' ', clearAttr_}, true});
    erase_ = false;
  }

  void Draw(int row, int col, Cell cell) {
    if (row > rows_ || col > cols_) return;  // outside a small terminal: not drawn
    MoveTo(row, col);
    SetAttr(cell.attr);
    if (utf8_)
      out_ += Utf8(kCp437[cell.ch]);
    else
      out_ += static_cast<char>(cell.ch < 32 || cell.ch == 127 ? '?' : cell.ch);
    // The last column of an 80-column terminal leaves it waiting to wrap, which the model's
    // column 81 mirrors; any other last column leaves the position unknown.
    termCol_ = col < cols_ || col == kCols ? col + 1 : 0;
  }

  void MoveTo(int row, int col, bool force = false) {
    if (!force && row == termRow_ && col == termCol_) return;
    if (row == termRow_ && col == 1 && termCol_ != 0) {
      out_ += '\r';
    } else {
      out_ += CursorTo(row, col);
    }
    termRow_ = row;
    termCol_ = col;
  }

  void SetAttr(Attr a) {
    if (sgr_ == a) return;
    out_ += Sgr(sgr_, a);
    sgr_ = a;
  }

  std::string Shape(int first) const {
    const bool underline = first >= 5;
    if (linux_) return underline ? "\x1b[?2c" : "\x1b[?6c";
    return underline ? "\x1b[3 q" : "\x1b[1 q";
  }
  std::string ResetShape() const { return linux_ ? "\x1b[?0c" : "\x1b[0 q"; }

  // What resets the screen, at the end and when a signal ends or stops the program: plain
  // colours, the cursor shown in the terminal's own shape at column 1 of the row below the last
  // row written on, so that what comes next starts on a line of its own (below the terminal's
  // last row, it scrolls one row up).
  std::string ScreenReset() const {
    const int below = screen_->LastRowWritten() + 1;
    const std::string place =
        below <= rows_ ? CursorTo(below, 1) : CursorTo(rows_, 1) + std::string("\r\n");
    return kResetColours + place + ResetShape() + kShowCursor;
  }

  // Brings the terminal's cursor in line with the model's: place, shape, visibility.
  void SyncCursor() {
    const CursorState& c = screen_->Cursor();
    if (c.visible) {
      const int shape = c.first >= 5 ? 1 : 2;
      if (shape_ != shape) {
        out_ += Shape(c.first);
        shape_ = shape;
      }
    }
    // The place too while the cursor is hidden, as the cells of a frame are not drawn in the
    // order they were painted in. An 80-column terminal waiting to wrap already shows the
    // column-81 cursor on column 80.
    const bool waitingToWrap =
        c.col > kCols && cols_ == kCols && termRow_ == c.row && termCol_ == c.col;
    if (!waitingToWrap && c.row <= rows_ && ShownColumn(c.col) <= cols_)
      MoveTo(c.row, ShownColumn(c.col));
    if (visible_ != static_cast<int>(c.visible)) {
      out_ += c.visible ? kShowCursor : kHideCursor;
      visible_ = c.visible;
    }
  }

  // The frame: what changed since the last one, and the cursor, in one write.
  void Flush() {
    if (!drawing_) return;
    Render();
    SyncCursor();
    if (!out_.empty()) (void)Write();  // gone away: see Write
  }

  // False when the terminal refused the bytes: it has gone away, and the keyboard then reports
  // the end, or the end says so.
  bool Write() {
    const bool written = WriteAll(outFd_, out_.data(), out_.size());
    const int err = errno;
    out_.clear();
    modes::SetScreenReset(outFd_, ScreenReset());
    errno = err;
    return written;
  }

  int outFd_;
  int inFd_;
  int textFd_;
  Keyboard keyboard_;
  bool inIsTty_;
  bool utf8_;
  bool drawing_;
  bool linux_ = false;
  bool cleared_ = false;  // the model has been cleared: a repaint erases first
  Attr clearAttr_ = 0x07;
  std::array<std::array<Shown, kCols>, kRows> shown_{};
  // Marked since the last frame: the model cleared, rows 1-24 scrolled, the bell.
  bool erase_ = false;
  int scrolls_ = 0;
  Attr scrollAttr_ = 0x07;
  bool ring_ = false;
  int rows_ = kRows;
  int cols_ = kCols;
  const Screen* screen_ = nullptr;
  std::string out_;
  int termRow_ = 0, termCol_ = 0;  // 0: not known
  int sgr_ = -1;                   // the attribute the terminal draws with; -1: not known
  int visible_ = -1;
  int shape_ = -1;
};

}  // namespace

std::unique_ptr<Face> MakeTerminalFace(int outFd, int inFd, int textFd, bool deferred) {
  return std::make_unique<TerminalFace>(outFd, inFd, textFd, deferred);
}

std::unique_ptr<Face> MakeSystemFace(const Setup& setup) {
  // TERM matters only where there is a terminal to draw on: "dumb" takes no control sequences.
  const auto dumb = [] {
    const char* term = std::getenv("TERM");
    return term && std::strcmp(term, "dumb") == 0;
  };
  // Keys come from standard input, unless it carries data: then from the controlling terminal,
  // which the screen is drawn on too when standard output is no terminal of its own.
  int keys = STDIN_FILENO, tty = -1;
  if (setup.inputIsData) keys = tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  const int text = setup.screenTextAtEnd && !setup.outputIsData ? STDOUT_FILENO : -1;
  const bool drawOnOutput = !setup.outputIsData && isatty(STDOUT_FILENO);
  if (drawOnOutput && !dumb()) return MakeTerminalFace(STDOUT_FILENO, keys, -1, false);
  if (tty < 0 && isatty(STDIN_FILENO)) tty = ControllingTerminalOf(STDIN_FILENO);
  if (tty >= 0 && !dumb()) return MakeTerminalFace(tty, keys, text, true);
  // A dumb terminal shows the prompts as lines: standard output when it is that terminal.
  return MakeTextFace(text, keys, drawOnOutput ? STDOUT_FILENO : tty);
}

}  // namespace console
