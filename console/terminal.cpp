// The terminal face: mirrors every change of the model with ECMA-48 sequences, collected in one
// buffer that goes out with one write when the program waits for a key, rings the bell or ends.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cp437.h"
#include "face.h"
#include "keyboard.h"
#include "tty.h"

namespace console {

namespace {

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::size_t kFlushAt = 1 << 16;
constexpr auto kPositionReplyWait = std::chrono::milliseconds(200);

class TerminalFace final : public Face, public ScreenSink {
 public:
  TerminalFace(int outFd, int inFd)
      : outFd_(outFd), keyboard_(inFd), inIsTty_(isatty(inFd) == 1), utf8_(LocaleIsUtf8()) {
    const char* term = std::getenv("TERM");
    linux_ = term && std::strcmp(term, "linux") == 0;
    winsize ws{};
    if (ioctl(outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows_ = ws.ws_row;
      cols_ = ws.ws_col;
    }
  }

  void Start(Screen& screen) override {
    screen_ = &screen;
    tty::Enter(outFd_);
    out_ += "\x1b[?25l";
    visible_ = 0;
    if (inIsTty_) {
      out_ += "\x1b[6n";
      Write();
      if (auto pos = keyboard_.AwaitPositionReport(kPositionReplyWait)) {
        auto [row, col] = *pos;
        screen.SetStart(row, col);
        if (row >= 1 && row <= kRows && col >= 1 && col <= kCols) {
          termRow_ = row;
          termCol_ = col;
        }
      }
    }
    SaveSignalBytes(screen);
  }

  ScreenSink* Sink() override { return this; }

  void PutCell(int row, int col, Cell cell) override {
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
    if (out_.size() >= kFlushAt) Write();
  }

  void ScrollUp(Attr attr) override {
    SetAttr(attr);
    if (rows_ >= kScrollRows) {
      // Scroll rows 1-24 only: a line feed at the bottom of that region, then the new row blanked.
      // Resetting the region at once leaves nothing to undo on any way out.
      out_ += "\x1b[1;24r\x1b[24;1H\n\x1b[80X\x1b[r";
      termRow_ = termCol_ = 1;  // resetting the region homes the cursor
      return;
    }
    // A terminal too small for the region: draw the rows again from the model.
    for (int r = 1; r <= rows_ && r <= kScrollRows; ++r)
      for (int c = 1; c <= cols_ && c <= kCols; ++c) PutCell(r, c, screen_->At(r, c));
  }

  void Clear(Attr attr) override {
    SetAttr(attr);
    MoveTo(1, 1);
    const int last = rows_ < kRows ? rows_ : kRows;
    for (int r = 1; r <= last; ++r) {
      out_ += "\x1b[80X";
      if (r < last) out_ += '\n';
    }
    termRow_ = last;
    termCol_ = 1;
  }

  void Bell(const Screen& screen) override {
    out_ += '\a';
    Flush(screen);
  }

  std::string PollKey(const Screen& screen) override {
    std::string key = keyboard_.Poll();
    if (key.empty()) Flush(screen);
    return key;
  }

  void WaitForKey(const Screen& screen) override {
    Flush(screen);
    keyboard_.Wait();
  }

  bool DrawsOn(int fd) const override {
    struct stat a, b;
    return fstat(fd, &a) == 0 && fstat(outFd_, &b) == 0 && S_ISCHR(a.st_mode) &&
           a.st_rdev == b.st_rdev;
  }

  void Finish(const Screen& screen) override {
    const CursorState& c = screen.Cursor();
    out_ += "\x1b[0m";
    sgr_ = -1;
    MoveTo(c.row, c.col > kCols ? kCols : c.col, true);
    out_ += ResetShape();
    out_ += "\x1b[?25h";
    Write();
    tty::Leave();
  }

 private:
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

  static std::string FgCode(int fg) {
    return std::to_string(fg < 8 ? 30 + kPcToAnsi[fg] : 90 + kPcToAnsi[fg - 8]);
  }

  // The SGR sequence that takes the terminal from attribute `from` (-1: not known) to `to`,
  // naming only what changes.
  static std::string Sgr(int from, Attr to) {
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

  void SetAttr(Attr a) {
    if (sgr_ == a) return;
    out_ += Sgr(sgr_, a);
    sgr_ = a;
  }

  static std::string CursorTo(int row, int col) {
    return "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H';
  }

  std::string Shape(int first) const {
    const bool underline = first >= 5;
    if (linux_) return underline ? "\x1b[?2c" : "\x1b[?6c";
    return underline ? "\x1b[3 q" : "\x1b[1 q";
  }
  std::string ResetShape() const { return linux_ ? "\x1b[?0c" : "\x1b[0 q"; }

  // Brings the terminal's cursor in line with the model's: place, shape, visibility.
  void SyncCursor(const Screen& screen) {
    const CursorState& c = screen.Cursor();
    if (c.visible) {
      const int shape = c.first >= 5 ? 1 : 2;
      if (shape_ != shape) {
        out_ += Shape(c.first);
        shape_ = shape;
      }
      // Column 81 shows on column 80; an 80-column terminal waiting to wrap already shows it there.
      const int col = c.col > kCols ? kCols : c.col;
      const bool waitingToWrap =
          c.col > kCols && cols_ == kCols && termRow_ == c.row && termCol_ == c.col;
      if (!waitingToWrap && c.row <= rows_ && col <= cols_) MoveTo(c.row, col);
    }
    if (visible_ != static_cast<int>(c.visible)) {
      out_ += c.visible ? "\x1b[?25h" : "\x1b[?25l";
      visible_ = c.visible;
    }
  }

  void Flush(const Screen& screen) {
    SyncCursor(screen);
    if (out_.empty()) return;
    Write();
    SaveSignalBytes(screen);
  }

  void Write() {
    tty::WriteAll(outFd_, out_.data(), out_.size());
    out_.clear();
  }

  // On a signal: colours reset, cursor shown in the terminal's own shape, where the model has it.
  // After SIGCONT: the colours, cursor shape and visibility the program had set.
  void SaveSignalBytes(const Screen& screen) {
    const CursorState& c = screen.Cursor();
    const std::string leave =
        "\x1b[0m" + CursorTo(c.row, c.col > kCols ? kCols : c.col) + ResetShape() + "\x1b[?25h";
    // After a stop the terminal's cursor goes back where this face believes it is.
    std::string resume;
    if (termRow_ > 0 && termCol_ > 0)
      resume = CursorTo(termRow_, termCol_ > kCols ? kCols : termCol_);
    if (sgr_ >= 0) resume += Sgr(-1, static_cast<Attr>(sgr_));
    if (c.visible) resume += Shape(c.first);
    resume += c.visible ? "\x1b[?25h" : "\x1b[?25l";
    tty::SetSignalBytes(outFd_, leave, resume);
  }

  int outFd_;
  Keyboard keyboard_;
  bool inIsTty_;
  bool utf8_;
  bool linux_ = false;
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

std::unique_ptr<Face> MakeTerminalFace(int outFd, int inFd) {
  return std::make_unique<TerminalFace>(outFd, inFd);
}

}  // namespace console
