#include "qoredit.h"

#include <cstddef>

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

bool IsExitKey(int scanCode) {
  switch (scanCode) {
    case scan::kHome:
    case scan::kUp:
    case scan::kPgUp:
    case scan::kEnd:
    case scan::kDown:
    case scan::kPgDn:
      return true;
    default:
      return scanCode >= scan::kF1 && scanCode <= scan::kF10;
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
    std::string key;
    while ((key = console::PollKey()).empty()) console::WaitForKey();
    bellOwed = !Key(key);
  }
}

void FieldEditor::End() {
  console::HideCursor();
  console::SetCursorShape(7, 7);
}

bool FieldEditor::Key(std::string_view key) {
  if (key.size() == 2) return ExtendedKey(static_cast<unsigned char>(key[1]));
  return CharacterKey(static_cast<unsigned char>(key[0]));
}

bool FieldEditor::ExtendedKey(int k) {
  const int p = position_, L = Len();
  switch (k) {
    case scan::kRight:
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
    case scan::kLeft:
      if (p <= 1) return false;
      --position_;
      console::MoveCursorTo(Column());
      return true;
    case scan::kDel:
      if (L < p) return false;
      DeleteAtCursor();
      return true;
    case scan::kIns:
      insertMode_ = !insertMode_;
      if (insertMode_) {
        console::SetCursorShape(0, 7);
      } else {
        console::SetCursorShape(7, 7);
      }
      return true;
    default:
      if (!IsExitKey(k) || !exitKeysOn_) return false;
      exitKey_ = k;
      return true;
  }
}

bool FieldEditor::CharacterKey(int k) {
  if (k == key::kBackspace) {
    if (position_ <= 1) return false;
    Backspace();
    return true;
  }
  if (k == key::kTab) {
    if (!exitKeysOn_) return false;
    exitKey_ = k;
    return true;
  }
  if (k == key::kEnter || k == key::kEsc) {
    exitKey_ = k;
    return true;
  }
  if (k >= key::kFirstTyped && k <= key::kLastTyped) return Type(static_cast<char>(k));
  return false;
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
