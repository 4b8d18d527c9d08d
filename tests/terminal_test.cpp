// qorscreen on a real terminal emulator: what the user sees, and the terminal given back as found.
#include <gtest/gtest.h>
#include <signal.h>

#include "pty_term.h"
#include "temp_dir.h"

namespace {

using namespace testing_pty;

const std::string kQorscreen = QORSCREEN_BIN;

// Cyan on black, the generator's colours.
const Legend kCyan = {{'0', {3, 0}}};

TEST(Terminal, MissingImageWithBothNames) {
  TempDir dir;
  PtyTerm t;
  t.Start({kQorscreen, "missing.txt", "out.bas"}, dir.path().string());
  EXPECT_EQ(t.Wait(), 53);
  EXPECT_EQ(RenderScreen(t, kCyan), NormalForm(Rows({"File not found"}), kCyan));
  EXPECT_EQ(t.CursorNow(), (Cursor{2, 1, true}));
  EXPECT_EQ(t.Bells(), 1);
  EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow()));
  EXPECT_FALSE(dir.Exists("out.bas"));
}

TEST(Terminal, GoodConversionLeavesTheClearedScreen) {
  TempDir dir;
  dir.Write("image.txt", "Add customers\r\n\r\n    2. Name\r\n");
  PtyTerm t;
  t.Paint("old text\r\nmore old text");
  t.Start({kQorscreen, "image.txt", "out.bas"}, dir.path().string());
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_EQ(RenderScreen(t, kCyan), NormalForm(Rows({}), kCyan));
  EXPECT_EQ(t.CursorNow(), (Cursor{1, 1, true}));
  EXPECT_EQ(t.Bells(), 0);
  EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow()));
  EXPECT_EQ(dir.Read("out.bas"),
            "LOCATE  1,1\r\nPRINT \"Add customers\";\r\nLOCATE  3,1\r\nPRINT TAB( 5);\"2. Name\";\r\n");
  // The terminal gets the cursor in its own shape and plain colours back.
  EXPECT_NE(t.Output().find("\x1b[0m"), std::string::npos);
  EXPECT_NE(t.Output().find("\x1b[0 q"), std::string::npos);
}

}  // namespace
