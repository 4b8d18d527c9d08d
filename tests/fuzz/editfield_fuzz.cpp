// Random key sequences into EditField against the console model. After every key: the edit
// position stays within 1 to LEN + 1, LEN within the width, the field's cells show the text and
// then blanks, nothing is written outside them, and a key rings the bell exactly when it was
// refused (it changed nothing).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "qoredit.h"
#include "script_face.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

struct OutOfKeys {};

struct Snapshot {
  std::string text, cells;
  int col, first;
  bool operator==(const Snapshot&) const = default;
};

class FuzzFace : public ScriptFace {
 public:
  FuzzFace(std::vector<std::string> keys, int row, int column, int width)
      : ScriptFace(std::move(keys)), row_(row), column_(column), width_(width) {}

  std::string PollKey() override {
    CheckAfterKey(console::Model());
    std::string key = ScriptFace::PollKey();
    if (key.empty()) throw OutOfKeys{};
    return key;
  }
  void WaitForKey() override {}

  // A new call of EditField starts: the previous key ended the edit.
  void NewCall() { hasLast_ = false; }

 private:
  void CheckAfterKey(const console::Screen& s) {
    const qoredit::EditState edit = qoredit::CurrentEdit();
    const int len = static_cast<int>(edit.text.size());
    const int p = s.Cursor().col - edit.leftMargin;
    Check(len <= width_, "LEN <= width");
    Check(p >= 1 && p <= len + 1, "1 <= p <= LEN + 1");
    Check(s.Cursor().row == row_, "cursor on the field's row");
    Snapshot now{edit.text, "", s.Cursor().col, s.Cursor().first};
    for (int c = column_; c < column_ + width_; ++c)
      now.cells += static_cast<char>(s.At(row_, c).ch);
    std::string shown = edit.text;
    shown.resize(static_cast<std::size_t>(width_), ' ');
    Check(now.cells == shown, "the cells show the text, then blanks");
    for (const auto& [r, c] : written)
      Check(r == row_ && c >= column_ && c < column_ + width_, "writes inside the field");
    const std::size_t bells = bellsAfterKey.size() - bellsSeen_;
    bellsSeen_ = bellsAfterKey.size();
    Check(bells <= 1, "at most one bell per key");
    if (hasLast_)
      Check((bells == 1) == (now == last_), "a bell exactly for a key that changed nothing");
    last_ = now;
    hasLast_ = true;
  }

  int row_, column_, width_;
  Snapshot last_;
  bool hasLast_ = false;
  std::size_t bellsSeen_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int width = 1 + data[0] % 60;
  const int column = 1 + data[1] % (80 - width);  // column + width <= 80
  const int numeric = data[2] & 1;
  int exitKey = (data[2] >> 1) & 1;
  const std::size_t textLen = std::min<std::size_t>(data[3] % (width + 1), size - 4);
  std::string text;
  for (std::size_t i = 0; i < textLen; ++i) text += static_cast<char>(32 + data[4 + i] % 94);
  std::vector<std::string> keys;
  for (std::size_t i = 4 + textLen; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      keys.push_back(Ext(data[++i]));
    } else {
      keys.push_back(std::string(1, static_cast<char>(data[i])));
    }
  }
  const int row = 1 + data[1] % 25;
  auto owned = std::make_unique<FuzzFace>(keys, row, column, width);
  FuzzFace& face = *owned;
  console::UseFace(std::move(owned));
  try {
    for (;;) {
      face.NewCall();
      qoredit::EditField(row, column, width, 3, 4, numeric, exitKey, text);
      Check(static_cast<int>(text.size()) <= width, "returned text fits");
      const int k = exitKey;
      Check(k == 13 || k == 27 || k == 9 || (k >= 59 && k <= 68) || (k >= 71 && k <= 73) ||
                (k >= 79 && k <= 81),
            "an exit key");
      Check(!console::Model().Cursor().visible && console::Model().Cursor().first == 7,
            "cursor hidden, shape 7-7 after the edit");
    }
  } catch (const OutOfKeys&) {
  }
  return 0;
}
