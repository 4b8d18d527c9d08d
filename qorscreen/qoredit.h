// QOREDIT, the field editor: a single-line input field on the console, in overtype or insert
// mode, with an optional numeric filter and optional extra exit keys.
#pragma once

#include <string>

namespace qoredit {

// Draws the field and edits text until an exit key: Enter (13) and Esc (27) always; Tab (9),
// F1-F10, Home, End, Up, Down, PgUp and PgDn (their scan codes) too when ExitKey is nonzero on
// entry. Returns the key through ExitKey and the edited text through text. A field that does not
// fit in one row (row 1-25, columns column to column + width - 1 within 1-80, width not negative)
// raises error 5 before anything is drawn; a field may end in column 80.
void EditField(const int& row, const int& column, const int& width, const int& foreground,
               const int& background, const int& numeric, int& ExitKey, std::string& text);

// True (-1) when ch is one of "0123456789.", else false (0).
int IsNumChar(const std::string& ch);

}  // namespace qoredit
