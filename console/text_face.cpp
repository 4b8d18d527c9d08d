// The text face, for when the screen cannot be drawn: nothing is shown while the program runs; at
// the end the screen's text goes to the output.
#include <string>

#include "encoding.h"
#include "face.h"
#include "keyboard.h"
#include "terminal_modes.h"

namespace console {

std::string ScreenText(const Screen& screen) {
  std::string rows[kRows];
  int lastRow = 0;
  for (int r = 1; r <= kRows; ++r) {
    std::string& line = rows[r - 1];
    for (int c = 1; c <= kCols; ++c) line += static_cast<char>(screen.At(r, c).ch);
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) lastRow = r;
  }
  std::string text;
  for (int r = 0; r < lastRow; ++r) text += rows[r] + '\n';
  return text;
}

namespace {

class TextFace final : public Face {
 public:
  TextFace(int outFd, int inFd) : outFd_(outFd), keyboard_(inFd, LocaleIsUtf8()) {}

  void Start(const Screen& screen) override { screen_ = &screen; }
  ScreenSink* Sink() override { return nullptr; }
  void Bell() override {}
  std::string PollKey() override { return keyboard_.Poll(); }
  void WaitForKey() override { keyboard_.Wait(); }

  void Finish() override {
    const std::string text = ScreenText(*screen_);
    // The program is ending with its own status: an output that went away changes nothing.
    (void)modes::WriteAll(outFd_, text.data(), text.size());
  }

 private:
  int outFd_;
  Keyboard keyboard_;
  const Screen* screen_ = nullptr;
};

}  // namespace

std::unique_ptr<Face> MakeTextFace(int outFd, int inFd) {
  return std::make_unique<TextFace>(outFd, inFd);
}

}  // namespace console
