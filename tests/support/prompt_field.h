// What the tests know of qorscreen's prompts: each name is edited in a field that starts in
// column 20 of its row (3 for the image, 5 for the output), drawn in cyan on red.
#pragma once

#include "pty_term.h"
#include "screen_picture.h"

// Pumps the program's output until the field on row is drawn with the cursor on its first cell,
// as a prompt begins; whether that came within the usual time-out.
inline bool FieldShown(testing_pty::PtyTerm& t, int row) {
  using testing_pty::Cursor, testing_pty::kLegend;
  return t.WaitFor([&] {
    return t.ColorsAt(row, 20) == kLegend.at('r') && t.CursorNow() == Cursor{row, 20, true};
  });
}
