#include "qoredit.h"

#include <cstddef>
#include <optional>

#include "codes.h"
#include "console.h"
#include "fault.h"

namespace qoredit {

namespace {

// Characters of s from position from (1-based) to the end.
std::string From(const std::string& s, int from) {
  return from > static_cast<int>(s.size()) ? std::string()
                                           : s.substr(static_cast<std::size_t>(from - 1));
}

std::string Left(const std::string& s, int n) {
  return s.substr(0, static_cast<std::size_t>(n));
}

// The field lies within one row of the screen (a field of width 0 has no cells and the cursor on
// its column).
bool Fits(const FieldGeometry& g) {
  return g.row >= 1 && g.row <= kRows && g.column >= 1 && g.column <= kCols && g.width >= 0 &&
         g.width <= kCols - g.column + 1;
}

// The code that an extra exit key ends the edit with (the scan code; Tab's character), or 0 for a
// key that is none: Tab, F1-F10, Home, End, Up, Down, PgUp and PgDn.
int ExtraExitCode(console::KeyName name) {
  using console::KeyName;
  switch (name) {
    case KeyName::kTab:
      return key::kTab;
    case KeyName::kHome:
      return scan::kHome;
    case KeyName::kUp:
      return scan::kUp;
    case KeyName::kPgUp:
      return scan::kPgUp;
    case KeyName::kEnd:
      return scan::kEnd;
    case KeyName::kDown:
      return scan::kDown;
    case KeyName::kPgDn:
      return scan::kPgDn;
    default:
      if (const int f = console::FunctionNumber(name); f >= 1 && f <= 10) return scan::kF1 + f - 1;
      return 0;
  }
}

}  // namespace

FieldEditor::FieldEditor(FieldGeometry where, FieldColours colours, bool numeric, bool exitKeysOn,
                         std::string text)
    : where_(where),
      colours_(colours),
      numeric_(numeric),
      exitKeysOn_(exitKeysOn),
      text_(std::move(text)) {
  if (!Fits(where_)) throw console::Fault(console::Fault::Kind::kOutOfRange);
}

void FieldEditor::Draw() {
  console::SetColors(colours_.foreground, colours_.background);
  console::PlaceCursor(where_.row, where_.column, 0);
  console::WriteText(text_);
  console::WriteText(console::Blanks(where_.width - Len()));
  // The shape is the one last set: the overtype shape after an earlier edit.
  console::PlaceCursor(where_.row, where_.column, 1);
  position_ = 1;
}

void FieldEditor::Run() {
  bool bellOwed = false;
  while (!Done()) {
    if (bellOwed) console::Bell();
    std::optional<console::Key> key;
    while (!(key = console::TakeKey())) console::WaitForKey();
    bellOwed = !Act(*key);
  }
}

void FieldEditor::End() {
  console::HideCursor();
  console::SetCursorShape(7, 7);
}

bool FieldEditor::Act(const console::Key& pressed) {
  using console::KeyName;
  // No key edits or ends the field with a modifier held (Shift+Tab, Ctrl+Right, Alt+X).
  if (pressed.modifiers != 0) return false;
  const int p = position_, L = Len();
  switch (pressed.name) {
    case KeyName::kCharacter:
      // The blank to "}" are typed; "~" and the characters from 128 up are refused.
      if (pressed.character < key::kFirstTyped || pressed.character > key::kLastTyped) return false;
      return Type(static_cast<char>(pressed.character));
    case KeyName::kEnter:
      exitKey_ = key::kEnter;
      return true;
    case KeyName::kEsc:
      exitKey_ = key::kEsc;
      return true;
    case KeyName::kBackspace:
      if (p <= 1) return false;
      Backspace();
      return true;
    case KeyName::kRight:
      if (p > L) return false;
      ++position_;
      // Past column 80 no place can be set: writing the character under the cursor again leaves
      // the cursor just past it, as after typing it.
      if (Column() > kCols) {
        console::WriteText(text_.substr(static_cast<std::size_t>(p - 1), 1));
      } else {
        console::MoveCursorTo(Column());
      }
      return true;
    case KeyName::kLeft:
      if (p <= 1) return false;
      --position_;
      console::MoveCursorTo(Column());
      return true;
    case KeyName::kDel:
      if (L < p) return false;
      DeleteAtCursor();
      return true;
    case KeyName::kIns:
      insertMode_ = !insertMode_;
      if (insertMode_) {
        console::SetCursorShape(0, 7);
      } else {
        console::SetCursorShape(7, 7);
      }
      return true;
    default:
      return ExitBy(ExtraExitCode(pressed.name));
  }
}

bool FieldEditor::ExitBy(int code) {
  if (code == 0 || !exitKeysOn_) return false;
  exitKey_ = code;
  return true;
}

void FieldEditor::DeleteAtCursor() {
  const int p = position_;
  text_ = Left(text_, p - 1) + From(text_, p + 1);
  console::HideCursor();
  console::WriteText(From(text_, p));  // what moved one place left
  console::WriteText(" ");             // the cell the last character has left
  console::ShowCursorAt(Column());
}

void FieldEditor::Backspace() {
  const int p = position_, L = Len();
  const int column = Column();
  if (L < p) {  // just after the text: its last character goes
    text_ = Left(text_, L - 1);
    console::HideCursorAt(column - 1);
    console::WriteText(" ");
  } else {  // on a character: the one before it goes, and the rest moves left
    text_ = Left(text_, p - 2) + From(text_, p);
    console::HideCursorAt(column - 1);
    console::WriteText(From(text_, p - 1));
    console::WriteText(" ");
  }
  --position_;
  console::ShowCursorAt(Column());
}

bool FieldEditor::Type(char ch) {
  const std::string typed(1, ch);
  const int p = position_, L = Len();
  // A numeric field takes the digits and "." anywhere, and "-" in its first cell only.
  if (numeric_ && !IsNumChar(typed) && !(ch == '-' && p == 1)) return false;
  if (p > where_.width) return false;  // on the cell after the field
  if (L < p) {                         // just after the text: appended, in either mode
    text_ += ch;
    console::WriteText(typed);
  } else if (!insertMode_) {
    text_[static_cast<std::size_t>(p - 1)] = ch;
    console::WriteText(typed);
  } else {
    if (L >= where_.width) return false;  // a full text takes no insertion
    text_.insert(static_cast<std::size_t>(p - 1), 1, ch);
    console::HideCursor();
    console::WriteText(From(text_, p));
    console::ShowCursorAt(Column() + 1);
  }
  ++position_;
  return true;
}

void EditField(const FieldGeometry& where, const FieldColours& colours, const int& numeric,
               int& ExitKey, std::string& text) {
  FieldEditor editor(where, colours, numeric != 0, ExitKey != 0, text);
  editor.Draw();
  ExitKey = 0;
  editor.Run();
  editor.End();
  ExitKey = editor.ExitKey();
  text = editor.Text();
}

int IsNumChar(const std::string& ch) {
  return !ch.empty() && std::string_view("0123456789.").find(ch) != std::string_view::npos ? -1 : 0;
}

}  // namespace qoredit
