// Random fields and key sequences into EditField, against a reference model of the field's rules:
// overtype (the start) or insert as Ins switches them; Left and Right within the text and the cell
// after it; Del at the cursor and Backspace before it; a typed character (blank to "}") replaces
// the one under the cursor, or in insert mode pushes the rest right while the text is shorter than
// the field, and is appended at the end while the field has room; a numeric field takes only the
// digits, "." and, in its first cell, "-"; Enter and Esc end the edit, and Tab, F1-F10, Home, End,
// Up, Down, PgUp and PgDn do when the exit keys are on. Every other key is refused. After every
// key the editor's text, position and mode must be the model's, the field's cells must show the
// model's text and then blanks, the cursor must stand on the model's position in the shape of its
// mode, nothing may be written outside the field, and a key rings the bell exactly when the model
// refused it. A field that does not fit in its row is error 5 before anything is drawn. The model
// speaks the PC's codes: the input's codes are turned into keys for the editor (a code the PC never
// delivers names no key and is left out), and each key the editor reads is given to the model as
// its code.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "console.h"
#include "fault.h"
#include "pc_code.h"
#include "qoredit.h"
#include "script_face.h"
#include "test_hook.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

struct OutOfKeys {};

// The field as its rules say it must be.
struct FieldModel {
  int width;
  bool numeric, exitKeys;
  std::string text;
  int pos = 1;  // 1 is the first cell
  bool insert = false;
  int exit = 0;  // the key that ended the edit

  // Acts on a key; false when it is refused and changes nothing.
  bool Key(const std::string& key) {
    if (key.size() == 2) return Extended(static_cast<unsigned char>(key[1]));
    const int c = static_cast<unsigned char>(key[0]);
    const int len = static_cast<int>(text.size());
    switch (c) {
      case 13:
      case 27:
        exit = c;
        return true;
      case 9:
        if (!exitKeys) return false;
        exit = c;
        return true;
      case 8:
        if (pos == 1) return false;
        text.erase(static_cast<std::size_t>(pos - 2), 1);
        --pos;
        return true;
      default:
        break;
    }
    if (c < ' ' || c > '}') return false;
    const bool digit = (c >= '0' && c <= '9') || c == '.';
    if (numeric && !digit && !(c == '-' && pos == 1)) return false;
    if (pos > width) return false;
    if (pos == len + 1) {
      text.push_back(static_cast<char>(c));
    } else if (!insert) {
      text[static_cast<std::size_t>(pos - 1)] = static_cast<char>(c);
    } else {
      if (len == width) return false;
      text.insert(text.begin() + pos - 1, static_cast<char>(c));
    }
    ++pos;
    return true;
  }

  bool Extended(int k) {
    const int len = static_cast<int>(text.size());
    switch (k) {
      case 75:  // Left
        if (pos == 1) return false;
        --pos;
        return true;
      case 77:  // Right
        if (pos == len + 1) return false;
        ++pos;
        return true;
      case 82:  // Ins
        insert = !insert;
        return true;
      case 83:  // Del
        if (pos == len + 1) return false;
        text.erase(static_cast<std::size_t>(pos - 1), 1);
        return true;
      case 71:
      case 72:
      case 73:
      case 79:
      case 80:
      case 81:  // Home Up PgUp End Down PgDn
      case 59:
      case 60:
      case 61:
      case 62:
      case 63:
      case 64:
      case 65:
      case 66:
      case 67:
      case 68:
        if (!exitKeys) return false;
        exit = k;
        return true;
      default:
        return false;
    }
  }
};

class FuzzFace : public ScriptFace {
 public:
  FuzzFace(const std::vector<std::string>& codes, int row, int column, int width)
      : ScriptFace(codes), row_(row), column_(column), width_(width) {}

  // The key the model has not been given yet is acted on now: what it left is checked first.
  std::optional<console::Key> TakeKey() override {
    ++polls_;
    CheckAfterKey();
    const std::optional<console::Key> key = ScriptFace::TakeKey();
    if (!key) throw OutOfKeys{};
    refused_ = !model_->Key(console::PcCode(*key));
    return key;
  }
  void WaitForKey() override {}

  // A new edit starts, by this editor, on the model's text.
  void Watch(const qoredit::FieldEditor& editor, FieldModel& model) {
    editor_ = &editor;
    model_ = &model;
    refused_ = false;
  }
  int KeysRead() const { return polls_; }

  // Once the edit is done: the bells for the key that ended it and the state it left.
  void CheckEnd() {
    Check(bellsAfterKey.size() == bellsSeen_, "no bell for the key that ends the edit");
    CheckState();
  }

 private:
  void CheckState() {
    const qoredit::FieldEditor& edit = *editor_;
    const FieldModel& m = *model_;
    Check(edit.Text() == m.text, "the text is the model's");
    Check(edit.Position() == m.pos, "the position is the model's");
    Check(edit.InsertMode() == m.insert, "the mode is the model's");
    Check(edit.Done() == (m.exit != 0) && (!edit.Done() || edit.ExitKey() == m.exit),
          "the edit ends on the model's exit key");
    const console::Screen& s = console::Model();
    std::string cells;
    for (int c = column_; c < column_ + width_; ++c) cells += static_cast<char>(s.At(row_, c).ch);
    std::string shown = m.text;
    shown.resize(static_cast<std::size_t>(width_), ' ');
    Check(cells == shown, "the cells show the model's text, then blanks");
    for (const auto& [r, c] : written)
      Check(r == row_ && c >= column_ && c < column_ + width_, "writes inside the field");
  }

  void CheckAfterKey() {
    CheckState();
    const console::Screen& s = console::Model();
    Check(s.Cursor().row == row_ && s.Cursor().col == column_ + model_->pos - 1,
          "the cursor on the model's position");
    Check(s.Cursor().visible, "the cursor shown while a key is awaited");
    Check(s.Cursor().first == (model_->insert ? 0 : 7), "the cursor's shape shows the mode");
    const std::size_t bells = bellsAfterKey.size() - bellsSeen_;
    bellsSeen_ = bellsAfterKey.size();
    Check(bells == (refused_ ? 1u : 0u), "one bell for a refused key, none for another");
  }

  int row_, column_, width_;
  const qoredit::FieldEditor* editor_ = nullptr;
  FieldModel* model_ = nullptr;
  bool refused_ = false;
  int polls_ = 0;
  std::size_t bellsSeen_ = 0;
};

// The field lies within one row: the fuzzer's own statement of the geometry EditField accepts.
bool Fits(int row, int column, int width) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kCols && width >= 0 &&
         column + width - 1 <= kCols;
}

// Bytes from 0xF0 up are the editing and exit keys, so that the fuzzer meets them often.
constexpr int kCommonKeys[16] = {75, 77, 82, 83, 75, 77, 82, 83, 71, 79, 72, 80, 73, 81, 59, 133};

}  // namespace

// Input: row, column and width bytes (each a little beyond its valid range on both sides), a
// flags byte (bit 0 numeric, bit 1 the exit keys on), the text's length and its characters, then
// the keys: a 0 byte and the next byte make an extended key, and so does a byte from 0xF0 up.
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
    std::string code;
    if (data[i] == 0 && i + 1 < size) {
      code = ExtendedKey(data[++i]);
    } else if (data[i] >= 0xF0) {
      code = ExtendedKey(kCommonKeys[data[i] - 0xF0]);
    } else {
      code = std::string(1, static_cast<char>(data[i]));
    }
    if (console::PcKey(code)) keys.push_back(code);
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
    } catch (const console::Fault& e) {
      Check(e.kind() == console::Fault::Kind::kOutOfRange, "a field that does not fit is error 5");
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
      FieldModel model{
          .width = width, .numeric = numeric != 0, .exitKeys = exitKey != 0, .text = text};
      qoredit::FieldEditor editor(where, colours, numeric != 0, exitKey != 0, text);
      face.Watch(editor, model);
      editor.Draw();
      editor.Run();
      face.CheckEnd();
      editor.End();
      exitKey = editor.ExitKey();
      text = editor.Text();
      Check(!console::Model().Cursor().visible && console::Model().Cursor().first == 7,
            "cursor hidden, shape 7-7 after the edit");
      Check(!face.scrolled, "the screen never scrolls");
    }
  } catch (const OutOfKeys&) {
  } catch (const console::Fault&) {
    Check(false, "no error for a field that fits");
  }
  return 0;
}
