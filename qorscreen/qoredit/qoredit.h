// QOREDIT, the field editor: a single-line input field on the console, in overtype or insert
// mode, with an optional numeric filter and optional extra exit keys.
#pragma once

#include <string>
#include <string_view>

#include "key.h"

namespace qoredit {

// Where the field lies: its row, the column of its first cell and its number of cells.
struct FieldGeometry {
  int row;
  int column;
  int width;
};

struct FieldColours {
  int foreground;
  int background;
};

// One edit of a field. It owns the text being edited, the edit position (1 is the field's first
// cell, LEN + 1 the cell just after the text) and the mode, and draws every change from them,
// rewriting only the cells the change affects.
class FieldEditor {
 public:
  // A field that does not fit in one row (row 1-25, columns column to column + width - 1 within
  // 1-80, width not negative) raises error 5; nothing is drawn. A field may end in column 80.
  FieldEditor(FieldGeometry where, FieldColours colours, bool numeric, bool exitKeysOn,
              std::string text);

  // The text, then blanks to the width, in the field's colours; the cursor shown on the first
  // cell. A text longer than the field raises error 5 once the text is written.
  void Draw();
  // Reads keys until one ends the edit: Enter and Esc always; Tab, F1-F10, Home, End, Up, Down,
  // PgUp and PgDn too when the exit keys are on. A key that is refused changes nothing and gets
  // one bell, right after it.
  void Run();
  // The cursor hidden, in the overtype shape (scan lines 7 to 7), where the edit ended.
  void End();

  const std::string& Text() const { return text_; }
  int Position() const { return position_; }
  bool InsertMode() const { return insertMode_; }
  bool Done() const { return exitKey_ != 0; }
  // The key that ended the edit: 13, 27, 9, or the scan code of an extended exit key.
  int ExitKey() const { return exitKey_; }
  const FieldGeometry& Where() const { return where_; }

 private:
  // Acts on one key; false when it is refused.
  bool Act(const console::Key& key);
  // Ends the edit with this exit key's code; false (refused) when the extra exit keys are off.
  bool ExitBy(int code);
  bool Type(char ch);
  void DeleteAtCursor();
  void Backspace();
  // The screen column of the edit position.
  int Column() const { return where_.column + position_ - 1; }
  int Len() const { return static_cast<int>(text_.size()); }

  FieldGeometry where_;
  FieldColours colours_;
  bool numeric_;
  bool exitKeysOn_;
  std::string text_;
  int position_ = 1;
  bool insertMode_ = false;
  int exitKey_ = 0;
};

// Draws the field and edits text until an exit key, with a FieldEditor: the exit keys beyond
// Enter and Esc count when ExitKey is nonzero on entry. Returns the key through ExitKey and the
// edited text through text; the field's colours stay in force, the cursor hidden.
void EditField(const FieldGeometry& where, const FieldColours& colours, const int& numeric,
               int& ExitKey, std::string& text);

// True (-1) when ch is one of "0123456789.", else false (0).
int IsNumChar(const std::string& ch);

}  // namespace qoredit
