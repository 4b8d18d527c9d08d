#include "qoredit.h"

#include <cstddef>

#include "console.h"
#include "face.h"
#include "qoredit_test_seam.h"

namespace qoredit {

namespace {

// Module state: one edit at a time.
int LeftMargin = 0;
int ExitKeysOn = 0;
int EditDone = 0;
int InsertMode = 0;
int BeepPending = 0;
std::string WorkText;
std::string KeyText;
std::string TailText;
int SavedCol = 0;

constexpr int kTrue = -1;
constexpr int kFalse = 0;

int Len(const std::string& s) {
  return static_cast<int>(s.size());
}
// Characters from position from (1-based) to the end.
std::string From(const std::string& s, int from) {
  return from > Len(s) ? std::string() : s.substr(static_cast<std::size_t>(from - 1));
}
std::string Left(const std::string& s, int n) {
  return s.substr(0, static_cast<std::size_t>(n));
}

// The cursor's column, as the edit position counts it: after a character in column 80 the cursor
// stands just past the row (column 81), where CursorColumn gives 1. A field that ends in column 80
// has its cell after the text there.
int Column() {
  return console::Model().Cursor().col;
}

// The field lies within one row of the screen: row 1-25, and columns column to
// column + width - 1 within 1-80 (a field of width 0 has no cells and the cursor on column).
bool Fits(int row, int column, int width) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kCols && width >= 0 &&
         width <= kCols - column + 1;
}

void Reject() {
  BeepPending = kTrue;
}

void EndWith(int& ExitKey, int key) {
  ExitKey = key;
  EditDone = kTrue;
}

void DeleteAtCursor(int c, int p) {
  TailText = From(WorkText, p + 1);
  WorkText = Left(WorkText, p - 1) + TailText;
  SavedCol = c;
  PlaceCursor({}, {}, 0);
  WriteText(From(WorkText, p));
  WriteText(" ");
  PlaceCursor({}, SavedCol, 1);
}

void Backspace(int c, int p) {
  const int L = Len(WorkText);
  if (L < p) {
    WorkText = Left(WorkText, L - 1);
    SavedCol = c;
    PlaceCursor({}, c - 1, 0);
    WriteText(" ");
  } else {
    TailText = From(WorkText, p);
    WorkText = Left(WorkText, p - 2) + TailText;
    SavedCol = c;
    PlaceCursor({}, c - 1, 0);
    WriteText(From(WorkText, p - 1));
    WriteText(" ");
  }
  PlaceCursor({}, SavedCol - 1, 1);
}

void Type(int c, int p, int width, int numeric) {
  if (numeric && !IsNumChar(KeyText) && !(KeyText == "-" && c == LeftMargin + 1)) return Reject();
  if (c > width + LeftMargin) return Reject();
  const int L = Len(WorkText);
  if (L >= p) {
    if (!InsertMode) {
      WorkText[static_cast<std::size_t>(p - 1)] = KeyText[0];
      WriteText(KeyText);
    } else if (L < width) {
      TailText = From(WorkText, p);
      WorkText = Left(WorkText, p - 1) + KeyText + TailText;
      SavedCol = c;
      PlaceCursor({}, {}, 0);
      WriteText(From(WorkText, p));
      PlaceCursor({}, SavedCol + 1, 1);
    } else {
      Reject();  // a full text takes no insertion
    }
  } else {
    WorkText += KeyText;
    WriteText(KeyText);
  }
}

void ExtendedKey(int k, int& ExitKey) {
  const int c = Column(), p = c - LeftMargin, L = Len(WorkText);
  switch (k) {
    case scan::kRight:
      if (c >= L + LeftMargin + 1) return Reject();
      // Past column 80 no place can be set: writing the character under the cursor again leaves
      // the cursor just past it, as after typing it.
      if (c == kCols) return WriteText(WorkText.substr(static_cast<std::size_t>(p - 1), 1));
      return PlaceCursor({}, c + 1);
    case scan::kLeft:
      if (c > LeftMargin + 1) return PlaceCursor({}, c - 1);
      return Reject();
    case scan::kDel:
      if (L >= p) return DeleteAtCursor(c, p);
      return Reject();
    case scan::kIns:
      InsertMode = InsertMode ? kFalse : kTrue;
      return InsertMode ? PlaceCursor({}, {}, {}, 0, 7) : PlaceCursor({}, {}, {}, 7, 7);
    case scan::kHome:
    case scan::kUp:
    case scan::kPgUp:
    case scan::kEnd:
    case scan::kDown:
    case scan::kPgDn:
      if (ExitKeysOn) return EndWith(ExitKey, k);
      return Reject();
    default:
      if (k >= scan::kF1 && k <= scan::kF10 && ExitKeysOn) return EndWith(ExitKey, k);
      return Reject();
  }
}

void CharacterKey(int k, int width, int numeric, int& ExitKey) {
  const int c = Column(), p = c - LeftMargin;
  if (k == key::kBackspace) {
    if (p > 1) return Backspace(c, p);
    return Reject();
  }
  if (k == key::kTab) {
    if (ExitKeysOn) return EndWith(ExitKey, key::kTab);
    return Reject();
  }
  if (k == key::kEnter || k == key::kEsc) return EndWith(ExitKey, k);
  if (k >= key::kFirstTyped && k <= key::kLastTyped) return Type(c, p, width, numeric);
  Reject();
}

}  // namespace

EditState CurrentEdit() {
  return {WorkText, LeftMargin, InsertMode};
}

int IsNumChar(const std::string& ch) {
  return std::string_view("0123456789.").find(ch) != std::string_view::npos && !ch.empty() ? kTrue
                                                                                           : kFalse;
}

void EditField(const int& row, const int& column, const int& width, const int& foreground,
               const int& background, const int& numeric, int& ExitKey, std::string& text) {
  if (!Fits(row, column, width)) throw BasicError(kIllegalFunctionCall);  // before any drawing
  LeftMargin = column - 1;
  SetColors(foreground, background);
  PlaceCursor(row, column, 0);
  WriteText(text);
  WriteText(Blanks(width - Len(text)));
  PlaceCursor(row, column, 1);
  ExitKeysOn = ExitKey != 0 ? kTrue : kFalse;
  ExitKey = 0;
  EditDone = kFalse;
  InsertMode = kFalse;
  WorkText = text;

  for (;;) {
    if (EditDone) break;
    if (BeepPending) {
      Bell();
      BeepPending = kFalse;
    }
    while ((KeyText = PollKey()).empty()) WaitForKey();
    if (KeyText.size() == 2) {
      KeyText = KeyText.substr(1);
      ExtendedKey(static_cast<unsigned char>(KeyText[0]), ExitKey);
    } else {
      CharacterKey(static_cast<unsigned char>(KeyText[0]), width, numeric, ExitKey);
    }
  }
  PlaceCursor({}, {}, 0, 7, 7);
  text = WorkText;
}

}  // namespace qoredit
