// Screens drawn as pictures, and the check that the emulated terminal shows one:
//
//   EXPECT_SCREEN(t, kPrompt, R"(
//   |Image file name:   {r:SCREEN.TXT                                   }                |
//                          ^
//   |...                                                                             |
//   )");
//
// A picture has one line per screen row, the row between two bars and exactly as wide as the
// terminal (80 cells on the usual 80x25; the lines start at the left margin, not indented as in
// this comment). Rows are never padded: a row of another width, a missing row or an extra row is
// an error in the picture and fails the check. Blank lines are skipped, so a raw string may begin
// and end on lines of its own.
//
// Colours come from a legend that gives each key letter its colours: "{k:text}" draws text in
// entry k, and text outside braces is drawn in entry '0', which the legend must have. Every cell
// is compared in character and colours, blanks as much as letters. "{" opens an entry only when a
// key of the legend and ":" follow it, and only outside an entry; inside an entry "}" closes it.
// Any other brace is a character of the row.
//
// The cursor, when visible, is a "^":
//   - in a row it stands for a blank cell with the cursor on it (in the colours of the entry it
//     is written in), so "|{r:^    }|" is a red field with the cursor in its first cell;
//   - a cursor on a cell that holds a character is drawn on a line of its own right under that
//     row: blanks and one "^" under the cell's character, counted in characters of the line
//     above (bars and legend markers included), as in the example above, where it stands under
//     the "S".
// A picture without "^" expects the cursor hidden, wherever it stands. A cell holding the
// character "^" cannot be drawn.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string_view>

#include "pty_term.h"

namespace testing_pty {

using Legend = std::map<char, Colors>;

// Whether the terminal's screen and cursor show the picture as they are now, without waiting.
::testing::AssertionResult ScreenMatches(const PtyTerm& term, const Legend& legend,
                                         std::string_view picture);

// Pumps the program's output until the screen and cursor show the picture, for at most timeout
// (less once Wait has seen the program end: then all it wrote is on the screen). On failure the
// message shows expected and shown rows side by side, with row numbers and a "!" on each row that
// differs, then both cursors and any colours the legend lacks.
::testing::AssertionResult ExpectScreen(PtyTerm& term, const Legend& legend,
                                        std::string_view picture,
                                        std::chrono::milliseconds timeout = 5s);

// ExpectScreen in the form EXPECT_PRED_FORMAT3 calls it. It leaves out gtest's texts of the
// arguments, since the message already shows the picture.
::testing::AssertionResult ScreenShown(const char*, const char*, const char*, PtyTerm& term,
                                       const Legend& legend, std::string_view picture);

}  // namespace testing_pty

// EXPECT_SCREEN(term, legend, picture): the terminal comes to show the picture; ASSERT_SCREEN
// ends the test when it does not. The picture comes last, so that a raw string ends the call.
#define EXPECT_SCREEN(term, legend, picture) \
  EXPECT_PRED_FORMAT3(::testing_pty::ScreenShown, term, legend, picture)
#define ASSERT_SCREEN(term, legend, picture) \
  ASSERT_PRED_FORMAT3(::testing_pty::ScreenShown, term, legend, picture)
