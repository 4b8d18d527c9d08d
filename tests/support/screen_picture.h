// Screens drawn as pictures, and the check that the emulated terminal shows one:
//
//   EXPECT_SCREEN(t, 'c', R"(
//   |                                                                                |*2
//   |Image file name:   {r:^SCREEN.TXT                                   }                |
//   |                                                                                |*22
//   )");
//
// Rows. A picture has one line per screen row, the row between two bars and exactly as wide as
// the terminal (80 cells on the usual 80x25; the lines start at the left margin, not indented as
// in this comment). A row followed by "*N" right after its closing bar stands for N identical
// rows: above, rows 1 and 2 and rows 4 to 25 are blank. Rows are never padded: a row of another
// width, a missing row, an extra row or a repeat that runs past the last row is an error in the
// picture and fails the check. Blank lines are skipped, so a raw string may begin and end on lines
// of its own.
//
// Colours. Every picture uses the one legend below, which gives each key letter a pair of
// colours: "{k:text}" draws text in entry k, and text outside braces is drawn in the entry that
// the call names (the 'c' above: cyan on black). Every cell is compared in character and colours,
// blanks as much as letters. Outside an entry, "{" followed by a letter or digit and ":" always
// opens an entry, and a key the legend lacks is an error; inside an entry "}" closes it, so a "}"
// can only be drawn in the ground's colours. Any other brace is a character of the row.
//
// The cursor. A "^" in a row marks the cursor on the cell that follows it and takes no cell of its
// own: above, the cursor is on the "S"; "|{r:^    }|" is a red field with the cursor on its first
// blank. A cursor left behind a character written in the last column shows on column 80: mark it
// before that cell ("{w:^z}|"). A picture has at most one "^", never in a repeated row, and always
// with a cell after it; a picture without one expects the cursor hidden, wherever it stands. A cell
// holding the character "^" cannot be drawn.
//
// When the screen does not show the picture, the failure message draws expected and shown side by
// side in the same form, one numbered line per row (repeats unfolded), with a "!" on each row that
// differs in a cell or in the cursor, then both cursors and the colours the legend lacks, which
// the shown side draws as entry '?'.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string_view>

#include "pty_term.h"

namespace testing_pty {

using Legend = std::map<char, Colors>;

// The legend of every picture: the colours the programs use, one letter for each pair.
inline const Legend kLegend = {
    {'t', {-1, -1}},      // the terminal's own colours, as the programs find them
    {'c', {3, 0}},        // cyan on black: qorscreen's screen
    {'r', {3, 4}},        // cyan on red: the field being edited
    {'w', {7, 0}},        // white on black: an accepted name, demo's form, the console at start
    {'l', {12, 1}},       // light red on blue, for the console probe's colours,
    {'b', {4, 1, true}},  // red on blue, blinking,
    {'o', {15, 6}},       // and bright white on brown
};

// Whether the terminal's screen and cursor show the picture as they are now, without waiting; text
// outside braces is in legend entry ground.
::testing::AssertionResult ScreenMatches(const PtyTerm& term, char ground,
                                         std::string_view picture);

// Pumps the program's output until the screen and cursor show the picture, for at most timeout
// (less once Wait has seen the program end: then all it wrote is on the screen).
::testing::AssertionResult ExpectScreen(PtyTerm& term, char ground, std::string_view picture,
                                        std::chrono::milliseconds timeout = 5s);

// ExpectScreen in the form EXPECT_PRED_FORMAT3 calls it. It leaves out gtest's texts of the
// arguments, since the message already shows the picture.
::testing::AssertionResult ScreenShown(const char*, const char*, const char*, PtyTerm& term,
                                       char ground, std::string_view picture);

}  // namespace testing_pty

// EXPECT_SCREEN(term, ground, picture): the terminal comes to show the picture, text outside
// braces in legend entry ground; ASSERT_SCREEN ends the test when it does not. The picture comes
// last, so that a raw string ends the call.
#define EXPECT_SCREEN(term, ground, picture) \
  EXPECT_PRED_FORMAT3(::testing_pty::ScreenShown, term, ground, picture)
#define ASSERT_SCREEN(term, ground, picture) \
  ASSERT_PRED_FORMAT3(::testing_pty::ScreenShown, term, ground, picture)
