// demo on a terminal: it paints the customer form over what the screen holds.
#include <gtest/gtest.h>

#include "programs.h"
#include "pty_term.h"
#include "screen_picture.h"

namespace {

using namespace testing_pty;

// Fills the emulated screen with known text, runs demo on it, and compares the whole 25-row result
// with a picture, so both what demo paints and what it leaves alone are checked. The order
// matters: the background goes down first, then the cursor is placed, because its row decides
// whether demo scrolls, and only then does demo start. The screen is read after demo has exited.
// One test starts on row 24, where nothing scrolls, and the other on row 25, where rows 1 to 24
// move up.
void PaintDots(PtyTerm& t) {
  // Each row is addressed on its own, counting from 1, so filling all 80 columns does not rely on
  // the terminal wrapping to the next row.
  for (int r = 1; r <= 25; ++r) t.Paint("\x1b[" + std::to_string(r) + ";1H" + std::string(80, '.'));
}

TEST(Demo, PaintsTheFormOverOtherText) {
  PtyTerm t;
  PaintDots(t);
  // The dots leave the cursor on row 25, which would make demo scroll; row 24 is the lowest start
  // that does not.
  t.Paint("\x1b[24;1H");
  t.Start({kDemo});
  EXPECT_EQ(t.Wait(), 0);
  // Dots mark cells demo must not touch. The title is 23 characters, so 57 dots follow it to
  // column 80, and rows 6, 10 and 16 inside the form stay all dots. The form ends on row 22 and
  // the cursor, shown by ^, is on row 23. The last line stands for rows 24 and 25; a scroll would
  // have left row 24 blank.
  EXPECT_SCREEN(t, 't', R"(
|{w:Qor Accounts Reveivable}.........................................................|
|{w:Add customers}...................................................................|
|{w:                      1. Customer #}.............................................|
|{w:                      2. Name}...................................................|
|{w:                      3. Address}................................................|
|................................................................................|
|{w:                      4. City}...................................................|
|{w:                      5. State}..................................................|
|{w:                      6. Zip Code}...............................................|
|................................................................................|
|{w:                      7. Contact}................................................|
|{w:                      8. Phone #}................................................|
|{w:                      9. Cust type}..............................................|
|{w:                     10. Bal Method}.............................................|
|{w:                     11. Stmnt Cycle}............................................|
|................................................................................|
|{w:                     12. Crdt limit}.............................................|
|{w:                     13. Crdt rating}............................................|
|{w:                     14. Fin charge?}............................................|
|{w:                     15. Terms code}.............................................|
|{w:                     16. Discount %}.............................................|
|{w:                     17. Tax code}...............................................|
|^................................................................................|
|................................................................................|*2
)");
  // The picture does not cover terminal modes, so they are compared separately: demo must leave
  // them as they were before it ran.
  EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow()));
  EXPECT_EQ(t.Bells(), 0);
}

TEST(Demo, StartedOnRow25ScrollsRows1To24First) {
  PtyTerm t;
  for (int r = 1; r <= 25; ++r)
    t.Paint("\x1b[" + std::to_string(r) + ";1Hold line " + std::to_string(r));
  // Painting row 25 left the cursor after its text, so it is put back at column 1, where a shell
  // would start a program.
  t.Paint("\x1b[25;1H");
  t.Start({kDemo});
  EXPECT_EQ(t.Wait(), 0);
  // Each old line is a row higher; the row scrolled in is blank in demo's colours, and row 25
  // never moves. The cursor ends at column 1 of the row below the form, for the shell.
  EXPECT_SCREEN(t, 't', R"(
|{w:Qor Accounts Reveivable}                                                         |
|{w:Add customers}                                                                   |
|{w:                      1. Customer #}                                             |
|{w:                      2. Name}                                                   |
|{w:                      3. Address}                                                |
|old line 7                                                                      |
|{w:                      4. City}                                                   |
|{w:                      5. State}                                                  |
|{w:                      6. Zip Code}                                               |
|old line 11                                                                     |
|{w:                      7. Contact}                                                |
|{w:                      8. Phone #}                                                |
|{w:                      9. Cust type}                                              |
|{w:                     10. Bal Method}                                             |
|{w:                     11. Stmnt Cycle}                                            |
|old line 17                                                                     |
|{w:                     12. Crdt limit}                                             |
|{w:                     13. Crdt rating}                                            |
|{w:                     14. Fin charge?}                                            |
|{w:                     15. Terms code}                                             |
|{w:                     16. Discount %}                                             |
|{w:                     17. Tax code}                                               |
|^old line 24                                                                     |
|{w:                                                                                }|
|old line 25                                                                     |
)");
}

}  // namespace
