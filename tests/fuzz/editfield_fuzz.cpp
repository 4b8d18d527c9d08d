// Random fields and key sequences into EditField against the console model. A field that does not
// fit in its row is error 5 before anything is drawn. In one that fits, after every key: the edit
// position stays within 1 to LEN + 1, LEN within the width, the field's cells show the text and
// then blanks, nothing is written outside them, and a key rings the bell exactly when it was
// refused (it changed nothing).
#include <algorithm>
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
    ++polls_;
    CheckAfterKey(console::Model());
    std::string key = ScriptFace::PollKey();
    if (key.empty()) throw OutOfKeys{};
    return key;
  }
  void WaitForKey() override {}

  // A new edit starts, by this editor: the previous key ended the edit before.
  void Watch(const qoredit::FieldEditor& editor) {
    editor_ = &editor;
    hasLast_ = false;
  }
  int KeysRead() const { return polls_; }

 private:
  void CheckAfterKey(const console::Screen& s) {
    const qoredit::FieldEditor& edit = *editor_;
    const int len = static_cast<int>(edit.Text().size());
    const int p = edit.Position();
    Check(len <= width_, "LEN <= width");
    Check(p >= 1 && p <= len + 1, "1 <= p <= LEN + 1");
    Check(s.Cursor().row == row_, "cursor on the field's row");
    Check(s.Cursor().col == column_ + p - 1, "the cursor on the edit position");
    Check(s.Cursor().visible, "the cursor shown while a key is awaited");
    Check(s.Cursor().first == (edit.InsertMode() ? 0 : 7), "the cursor's shape shows the mode");
    Check(!edit.Done(), "no key awaited once the edit is done");
    Snapshot now{edit.Text(), "", s.Cursor().col, s.Cursor().first};
    for (int c = column_; c < column_ + width_; ++c)
      now.cells += static_cast<char>(s.At(row_, c).ch);
    std::string shown = edit.Text();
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
  const qoredit::FieldEditor* editor_ = nullptr;
  Snapshot last_;
  bool hasLast_ = false;
  int polls_ = 0;
  std::size_t bellsSeen_ = 0;
};

// The field lies within one row: the fuzzer's own statement of the geometry EditField accepts.
bool Fits(int row, int column, int width) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kCols && width >= 0 &&
         column + width - 1 <= kCols;
}

bool IsExitKey(int k) {
  return k == key::kEnter || k == key::kEsc || k == key::kTab ||
         (k >= scan::kF1 && k <= scan::kF10) || k == scan::kHome || k == scan::kUp ||
         k == scan::kPgUp || k == scan::kEnd || k == scan::kDown || k == scan::kPgDn;
}

}  // namespace

// Input: row, column and width bytes (each a little beyond its valid range on both sides), a
// flags byte (bit 0 numeric, bit 1 the exit keys on), the text's length and its characters, then
// the keys: a 0 byte and the next byte make an extended key.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const int row = data[0] % (kRows + 3) - 1;     // -1 to 26
  const int column = data[1] % (kCols + 3) - 1;  // -1 to 81
  const int width = data[2] % (kCols + 4) - 2;   // -2 to 81
  const int numeric = data[3] & 1;
  int exitKey = (data[3] >> 1) & 1;
  const std::size_t room = static_cast<std::size_t>(std::max(width, 0));
  const std::size_t textLen = std::min<std::size_t>(data[4] % (room + 1), size - 5);
  std::string text;
  for (std::size_t i = 0; i < textLen; ++i) {
    const std::uint8_t b = data[5 + i];
    text += static_cast<char>(b >= key::kFirstTyped && b <= key::kLastTyped ? b : 32 + b % 94);
  }
  std::vector<std::string> keys;
  for (std::size_t i = 5 + textLen; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      keys.push_back(ExtendedKey(data[++i]));
    } else {
      keys.push_back(std::string(1, static_cast<char>(data[i])));
    }
  }
  auto owned = std::make_unique<FuzzFace>(keys, row, column, width);
  FuzzFace& face = *owned;
  console::UseFace(std::move(owned));

  const qoredit::FieldGeometry where{row, column, width};
  const qoredit::FieldColours colours{.foreground = 3, .background = 4};
  if (!Fits(row, column, width)) {
    // Refused before anything is drawn: no cell written, no key read, no bell, nothing returned.
    const std::string before = text;
    try {
      qoredit::EditField(where, colours, numeric, exitKey, text);
      Check(false, "a field that does not fit raises an error");
    } catch (const BasicError& e) {
      Check(e.code() == kIllegalFunctionCall, "a field that does not fit is error 5");
    }
    Check(face.written.empty() && face.bellsAfterKey.empty(), "nothing drawn for such a field");
    Check(face.KeysRead() == 0, "no key read for such a field");
    Check(text == before && exitKey == ((data[3] >> 1) & 1), "its arguments untouched");
    return 0;
  }
  try {
    // Edits one after another on the same field, each taking the text the last one left, as a
    // prompt asks again; EditField does the same with an editor of its own.
    for (;;) {
      qoredit::FieldEditor editor(where, colours, numeric != 0, exitKey != 0, text);
      face.Watch(editor);
      editor.Draw();
      editor.Run();
      editor.End();
      exitKey = editor.ExitKey();
      text = editor.Text();
      Check(static_cast<int>(text.size()) <= width, "returned text fits");
      Check(IsExitKey(exitKey), "an exit key");
      Check(!console::Model().Cursor().visible && console::Model().Cursor().first == 7,
            "cursor hidden, shape 7-7 after the edit");
      Check(!face.scrolled, "the screen never scrolls");
    }
  } catch (const OutOfKeys&) {
  } catch (const BasicError&) {
    Check(false, "no error for a field that fits");
  }
  return 0;
}
