// The text face, for when standard output is not a terminal: nothing is drawn while the program
// runs; at the end the screen's text goes to standard output, one line per row up to the last row
// that holds a non-blank, without trailing blanks and without any control sequence.
#include <string>

#include "face.h"
#include "keyboard.h"
#include "tty.h"

namespace console {

namespace {

class TextFace final : public Face {
 public:
  TextFace(int outFd, int inFd) : outFd_(outFd), keyboard_(inFd) {}

  void Start(Screen&) override {}
  ScreenSink* Sink() override { return nullptr; }
  void Bell(const Screen&) override {}
  std::string PollKey(const Screen&) override { return keyboard_.Poll(); }
  void WaitForKey(const Screen&) override { keyboard_.Wait(); }

  void Finish(const Screen& screen) override {
    tty::Leave();
    std::string text;
    int lastRow = 0;
    std::string rows[kRows];
    for (int r = 1; r <= kRows; ++r) {
      std::string& line = rows[r - 1];
      for (int c = 1; c <= kCols; ++c) line += static_cast<char>(screen.At(r, c).ch);
      line.erase(line.find_last_not_of(' ') + 1);
      if (!line.empty()) lastRow = r;
    }
    for (int r = 0; r < lastRow; ++r) text += rows[r] + '\n';
    tty::WriteAll(outFd_, text.data(), text.size());
  }

 private:
  int outFd_;
  Keyboard keyboard_;
};

}  // namespace

std::unique_ptr<Face> MakeTextFace(int outFd, int inFd) {
  return std::make_unique<TextFace>(outFd, inFd);
}

}  // namespace console
