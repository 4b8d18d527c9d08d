// The text face, for when the screen cannot be drawn: nothing is drawn while the program runs,
// keys come as typed lines, a dumb terminal is shown each prompt as a line, and at the end the
// screen's text goes to the output where the program wants it.
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "codes.h"
#include "cp437.h"
#include "encoding.h"
#include "face.h"
#include "keyboard.h"
#include "terminal_modes.h"
#include "write_all.h"

namespace console {

std::string ScreenText(const Screen& screen) {
  if (!screen.AnyText()) return {};
  // The last column with a non-blank of each row, 0 for a blank row.
  int last[kRows] = {};
  int lastRow = 0;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = kCols; c >= 1 && last[r - 1] == 0; --c)
      if (screen.At(r, c).ch != ' ') last[r - 1] = c;
    if (last[r - 1] > 0) lastRow = r;
  }
  std::string text;
  for (int r = 1; r <= lastRow; ++r) {
    for (int c = 1; c <= last[r - 1]; ++c) {
      const std::uint8_t ch = screen.At(r, c).ch;
      if (ch < 0x80 && ch >= 0x20 && ch != 0x7F) {
        text += static_cast<char>(ch);
      } else {
        text += Utf8(kCp437[ch]);  // the symbol the screen shows for it
      }
    }
    text += '\n';
  }
  return text;
}

namespace {

class TextFace final : public Face {
 public:
  TextFace(int textFd, int inFd, int promptFd)
      : textFd_(textFd), inFd_(inFd), promptFd_(promptFd) {}

  void Start(const Screen& screen) override { screen_ = &screen; }
  ScreenSink* Sink() override { return nullptr; }
  void Bell() override {}
  std::optional<Key> TakeKey() override { return KeysOneByOne().Poll(); }
  void WaitForKey() override { KeysOneByOne().Wait(); }
  bool KeysComeAsLines() override { return true; }
  std::optional<std::string> ReadLine() override { return Keys().ReadLine(); }

  void ShowPromptLine(std::string_view text) override {
    // A terminal that refuses the line has gone away; reading the answer then finds the end.
    if (promptFd_ >= 0) (void)WriteAll(promptFd_, text.data(), text.size());
  }

  void WithoutScreenText() override { textFd_ = -1; }

  std::optional<EndFailure> Finish() override {
    if (textFd_ < 0) return std::nullopt;
    const std::string text = ScreenText(*screen_);
    if (!WriteAll(textFd_, text.data(), text.size()))
      return EndFailure{.err = errno, .name = "standard output"};
    return std::nullopt;
  }

 private:
  // The keyboard, made when the first key is asked for: a run that reads none never looks at the
  // locale's character set.
  Keyboard& Keys() {
    if (!keyboard_) keyboard_.emplace(inFd_, LocaleIsUtf8());
    return *keyboard_;
  }
  // The keyboard for keys read one by one, which decodes them by the terminal's modes: asked once,
  // as this face never changes them (a pipe or a file has none, and keys come as lines).
  Keyboard& KeysOneByOne() {
    Keyboard& keys = Keys();
    if (!modesKnown_) keys.UseModes(modes::InputModesOf(inFd_));
    modesKnown_ = true;
    return keys;
  }

  int textFd_;
  int inFd_;
  int promptFd_;
  std::optional<Keyboard> keyboard_;
  bool modesKnown_ = false;
  const Screen* screen_ = nullptr;
};

}  // namespace

std::unique_ptr<Face> MakeTextFace(int textFd, int inFd, int promptFd) {
  return std::make_unique<TextFace>(textFd, inFd, promptFd);
}

}  // namespace console
