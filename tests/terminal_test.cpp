// qorscreen on a real terminal emulator: what the user sees, and the terminal given back as found.
#include <gtest/gtest.h>
#include <signal.h>

#include "codes.h"
#include "errors.h"
#include "fifo.h"
#include "programs.h"
#include "prompt_field.h"
#include "pty_term.h"
#include "screen_picture.h"
#include "temp_dir.h"

namespace {

using namespace testing_pty;

// A conversion with both names, as make runs it, in a terminal that holds make's earlier lines:
// nothing is drawn, the terminal keeps its text and modes, and only a failure writes its line on
// standard error, where the cursor stands.
struct BatchCase {
  const char* name;
  std::vector<std::string> args;
  int status = 0;
  const char* said = "";  // standard error, which is the terminal here
};

TEST(Terminal, BothNamesLeaveTheTerminalAsItWas) {
  const BatchCase cases[] = {
      {.name = "done", .args = {"image.txt", "out.bas"}},
      {.name = "missing image",
       .args = {"missing.txt", "out.bas"},
       .status = kFileNotFound,
       .said = "qorscreen: missing.txt: File not found\r\n"},
      {.name = "failure while closing",
       .args = {"image.txt", "/dev/full"},
       .status = kDiskFull,
       .said = "qorscreen: /dev/full: Disk full\r\n"},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("image.txt", "Add customers\r\n\r\n    2. Name\r\n");
    PtyTerm t;
    t.Paint("\x1b[32mmake: Entering directory '/src'\x1b[0m\r\ncc -c a.c\r\n");
    std::vector<std::string> argv{kQorscreen};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    t.Start(argv, dir.path().string());
    EXPECT_EQ(t.Wait(), c.status);
    EXPECT_EQ(t.Output(), c.said);  // not a byte more: no clear, no colours, no cursor, no bell
    EXPECT_EQ(t.RowText(1), "make: Entering directory '/src'");
    EXPECT_EQ(t.ColorsAt(1, 1), (Colors{2, -1}));
    EXPECT_EQ(t.RowText(2), "cc -c a.c");
    EXPECT_EQ(t.RowText(3), std::string(c.said).substr(0, std::string(c.said).find('\r')));
    EXPECT_EQ(t.Bells(), 0);
    EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow()));
    EXPECT_EQ(dir.Read("image.txt"), "Add customers\r\n\r\n    2. Name\r\n");
    if (c.status == 0) {
      EXPECT_EQ(dir.Read("out.bas"),
                "LOCATE  1,1\r\nPRINT \"Add customers\";\r\nLOCATE  3,1\r\nPRINT TAB( 5);\"2. "
                "Name\";\r\n");
    } else {
      EXPECT_FALSE(dir.Exists("out.bas"));
    }
  }
}

}  // namespace

namespace {

using namespace testing_pty;

class Prompts : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("SCREEN.TXT", "Hello\r\n   World\r\n"); }
  void StartQorscreen(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{kQorscreen};
    argv.insert(argv.end(), args.begin(), args.end());
    t.Start(argv, dir.path().string());
  }
  void ExpectModesRestored() { EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow())); }

  TempDir dir;
  PtyTerm t;
};

TEST_F(Prompts, FirstPromptScreen) {
  StartQorscreen();
  EXPECT_SCREEN(t, 'c', R"(
|                                                                                |*2
|Image file name:   {r:^SCREEN.TXT                                   }                |
|                                                                                |*22
)");
  EXPECT_EQ(t.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  t.Send("\x1b");
  EXPECT_EQ(t.Wait(), 1);  // Esc: cancelled
  ExpectModesRestored();
}

TEST_F(Prompts, EnterEnterConvertsTheDefaults) {
  StartQorscreen();
  ASSERT_TRUE(FieldShown(t, 3));
  t.Send("\r");
  ASSERT_TRUE(FieldShown(t, 5));
  t.Send("\r");
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_SCREEN(t, 'c', R"(
|                                                                                |*2
|Image file name:   {w:SCREEN.TXT                                   }                |
|                                                                                |
|Output file name:  {w:SCREEN.BAS                                   }                |
|^                                                                                |
|                                                                                |*19
)");
  EXPECT_EQ(dir.Read("SCREEN.BAS"),
            "LOCATE  1,1\r\nPRINT \"Hello\";\r\nLOCATE  2,1\r\nPRINT TAB( 4);\"World\";\r\n");
  ExpectModesRestored();
}

TEST_F(Prompts, EmptyNameIsAskedAgainAndTabAcceptsThen) {
  StartQorscreen({"SCREEN.TXT"});
  ASSERT_TRUE(FieldShown(t, 5));
  t.Send("\t");  // the first edit refuses Tab
  ASSERT_TRUE(t.WaitFor([&] { return t.Bells() == 1; }));
  for (int i = 0; i < 10; ++i) t.Send("\x1b[3~");  // Del
  t.Send("\r");
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(5) == "Output file name:"; }));
  // The field is drawn again, empty.
  EXPECT_SCREEN(t, 'c', R"(
|                                                                                |*4
|Output file name:  {r:^                                             }                |
|                                                                                |*20
)");
  t.Send("out.bas\t");
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_EQ(t.RowText(5), "Output file name:  out.bas");
  EXPECT_TRUE(dir.Exists("out.bas"));
  EXPECT_FALSE(dir.Exists("SCREEN.BAS"));
  ExpectModesRestored();
}

TEST_F(Prompts, ImageNameShownInCapitalsButUsedAsTyped) {
  dir.Write("form.txt", "x\r\n");
  StartQorscreen();
  ASSERT_TRUE(FieldShown(t, 3));
  t.Send("\x1b[2~form.txt");  // Ins, then the name before the default
  for (int i = 0; i < 10; ++i) t.Send("\x1b[3~");
  t.Send("\r");
  ASSERT_TRUE(FieldShown(t, 5));
  EXPECT_EQ(t.RowText(3), "Image file name:   FORM.TXT");
  t.Send("\r");
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_EQ(dir.Read("SCREEN.BAS"), "LOCATE  1,1\r\nPRINT \"x\";\r\n");
}

TEST_F(Prompts, ForeignKeysNeverLeakIntoTheField) {
  StartQorscreen();
  ASSERT_TRUE(FieldShown(t, 3));
  t.Send("é");  // one key, code page 437 code 130, refused: one bell
  ASSERT_TRUE(t.WaitFor([&] { return t.Bells() == 1; }));
  t.Send("\x1b[99~\x1b[?1;2c\x1b[1;5A");  // unknown or undeliverable: skipped without a bell
  t.Send("\x1b[1;2R");                    // after start-up this is Shift+F3, refused
  ASSERT_TRUE(t.WaitFor([&] { return t.Bells() == 2; }));
  t.Send("\x1b");
  EXPECT_EQ(t.Wait(), 1);  // Esc: cancelled
  EXPECT_EQ(t.RowText(3), "Image file name:   SCREEN.TXT");
  EXPECT_EQ(t.Bells(), 2);
}

// What types nothing on a UTF-8 terminal is refused as any key is: one bell for each byte that
// begins no character and for each character cut short or missing from code page 437, and the
// field stays as it was.
TEST_F(Prompts, TypedBytesThatAreNoCharacterRingOnce) {
  struct Case {
    const char* what;
    std::string bytes;
    int bells;
  };
  const Case cases[] = {
      {"a byte that begins no character", "\xFF", 1},
      {"two stray continuation bytes", "\x80\x80", 2},
      {"a character cut short", "\xE2\x82", 1},
      {"a character that code page 437 lacks", "\xE2\x82\xAC", 1},
      {"a surrogate's bytes, none of them a character", "\xED\xA0\x80", 3},
      {"an overlong form", "\xC0\xAF", 2},
  };
  StartQorscreen();
  ASSERT_TRUE(FieldShown(t, 3));
  int bells = 0;
  for (const Case& c : cases) {
    t.Send(c.bytes);
    bells += c.bells;
    EXPECT_TRUE(t.WaitFor([&] { return t.Bells() == bells; })) << c.what << ": " << t.Bells();
    t.Settle(100ms);  // no bell more, also once a cut-off character has timed out
    EXPECT_EQ(t.Bells(), bells) << c.what;
    bells = t.Bells();
  }
  t.Send("\x1b");
  EXPECT_EQ(t.Wait(), 1);
  EXPECT_EQ(t.RowText(3), "Image file name:   SCREEN.TXT");
}

TEST_F(Prompts, SequenceSplitAcrossReadsIsOneKey) {
  StartQorscreen();
  ASSERT_TRUE(FieldShown(t, 3));
  t.Send("\x1b");
  t.Settle(15ms);
  t.Send("[C");  // Right, not Esc followed by "[C"
  ASSERT_TRUE(t.WaitFor([&] { return t.CursorNow() == Cursor{3, 21, true}; }));
  t.Send("x\r\x1b");
  EXPECT_EQ(t.Wait(), 1);                                    // Esc: cancelled
  EXPECT_EQ(t.RowText(3), "Image file name:   SXREEN.TXT");  // shown in capitals
  EXPECT_EQ(t.Bells(), 0);
}

TEST_F(Prompts, EscapeEndsWithNoFileOpened) {
  StartQorscreen();
  ASSERT_TRUE(FieldShown(t, 3));
  t.Send("\r");
  ASSERT_TRUE(FieldShown(t, 5));
  t.Send("x\x1b");
  EXPECT_EQ(t.Wait(), 1);  // Esc: cancelled
  EXPECT_SCREEN(t, 'c', R"(
|                                                                                |*2
|Image file name:   {w:SCREEN.TXT                                   }                |
|                                                                                |
|Output file name:  {w:xCREEN.BAS                                   }                |
|^                                                                                |
|                                                                                |*19
)");
  EXPECT_FALSE(dir.Exists("SCREEN.BAS"));
  EXPECT_FALSE(dir.Exists("xCREEN.BAS"));
  ExpectModesRestored();
}

// The message right after the shown name, as ever; the end puts the cursor on a line of its own
// below, where the line on standard error (the terminal here) follows.
TEST_F(Prompts, MissingImageReportedRightAfterTheOutputName) {
  StartQorscreen({"missing.txt"});
  ASSERT_TRUE(FieldShown(t, 5));
  t.Send("\r");
  EXPECT_EQ(t.Wait(), kFileNotFound);
  EXPECT_SCREEN(t, 'c', R"(
|                                                                                |*4
|Output file name:  {w:SCREEN.BAS}File not found{w:                     }                |
|{t:qorscreen: missing.txt: File not found}                                          |
|^                                                                                |
|                                                                                |*18
)");
  EXPECT_EQ(t.Bells(), 1);
  EXPECT_FALSE(dir.Exists("SCREEN.BAS"));
  ExpectModesRestored();
}

// Warnings follow the drawn screen as the diagnostic line does, and the run is done: status 0.
TEST_F(Prompts, WarningsFollowTheScreen) {
  dir.Write("form.txt", "Name:\x1CJohn\r\n");
  StartQorscreen({"form.txt"});
  ASSERT_TRUE(FieldShown(t, 5));
  t.Send("\r");
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_SCREEN(t, 'c', R"(
|                                                                                |*4
|Output file name:  {w:SCREEN.BAS                                   }                |
|{t:form.txt:1:6: warning: byte 28 moves the cursor right instead of showing a chara}|
|{t:cter}                                                                            |
|^                                                                                |
|                                                                                |*17
)");
  EXPECT_EQ(t.Bells(), 0);
  EXPECT_EQ(dir.Read("SCREEN.BAS"), "LOCATE  1,1\r\nPRINT \"Name:\";CHR$(28);\"John\";\r\n");
  ExpectModesRestored();
}

TEST_F(Prompts, SignalInAPromptRestoresTheTerminal) {
  StartQorscreen();
  ASSERT_TRUE(FieldShown(t, 3));
  EXPECT_FALSE(SameModes(t.ModesBefore(), t.ModesNow()));  // raw while it runs
  t.Kill(SIGTERM);
  EXPECT_EQ(t.Wait(), 128 + SIGTERM);
  ExpectModesRestored();
  EXPECT_TRUE(t.CursorNow().visible);
  EXPECT_FALSE(dir.Exists("SCREEN.BAS"));
}

TEST_F(Prompts, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
  StartQorscreen();
  ASSERT_TRUE(FieldShown(t, 3));
  const termios raw = t.ModesNow();
  t.Kill(SIGTSTP);
  ASSERT_TRUE(t.WaitFor([&] { return SameModes(t.ModesBefore(), t.ModesNow()); }));
  // A shell continues a job it has seen stopped: the modes come back just before the stop.
  ASSERT_TRUE(t.WaitFor([&] { return ProcessState(t.Pid()) == 'T'; }));
  t.Kill(SIGCONT);
  ASSERT_TRUE(t.WaitFor([&] { return SameModes(raw, t.ModesNow()); }));
  // The modes are taken first, then the screen is painted again with the cursor in the field.
  const auto inTheField = [&] { return t.CursorNow() == Cursor{3, 20, true}; };
  EXPECT_TRUE(t.WaitFor(inTheField))
      << "cursor at " << t.CursorNow().row << "," << t.CursorNow().col;
  t.Send("z\x1b");
  EXPECT_EQ(t.Wait(), 1);  // Esc: cancelled
  EXPECT_EQ(t.RowText(3), "Image file name:   ZCREEN.TXT");
  ExpectModesRestored();
}

TEST_F(Prompts, LinuxConsoleCursorShapes) {
  t.Start({kQorscreen}, dir.path().string(), {{"TERM", "linux"}});
  ASSERT_TRUE(FieldShown(t, 3));
  t.Send("\x1b[2~\x1b");   // insert mode: a block cursor
  EXPECT_EQ(t.Wait(), 1);  // Esc: cancelled
  const std::string& out = t.Output();
  const auto underline = out.find("\x1b[?2c"), block = out.find("\x1b[?6c"),
             reset = out.rfind("\x1b[?0c");
  ASSERT_NE(underline, std::string::npos);
  ASSERT_NE(block, std::string::npos);
  ASSERT_NE(reset, std::string::npos);
  EXPECT_LT(underline, block);
  EXPECT_LT(block, reset);
  EXPECT_EQ(out.find(" q"), std::string::npos);  // no DECSCUSR for the Linux console
}

// Enter typed before the first prompt takes the keyboard comes as a line feed, and is Enter.
TEST_F(Prompts, EnterTypedAheadIsEnter) {
  t.Start({"/bin/sh", "-c", "sleep 0.3; exec " + kQorscreen}, dir.path().string());
  t.Send("\r");  // the terminal is still in its normal mode: a line
  ASSERT_TRUE(FieldShown(t, 5));
  EXPECT_EQ(t.RowText(3), "Image file name:   SCREEN.TXT");
  EXPECT_EQ(t.ColorsAt(3, 20), (Colors{7, 0}));  // accepted
  t.Send("\x1b");
  EXPECT_EQ(t.Wait(), 1);
  EXPECT_EQ(t.Bells(), 0);
}

// With the image on standard input, the prompt for the output reads the terminal; with the source
// on standard output, the prompt for the image is drawn on the terminal, not there.
TEST_F(Prompts, StandardStreamsAsDataLeaveThePromptsTheTerminal) {
  const std::string source =
      "LOCATE  1,1\r\nPRINT \"Hello\";\r\nLOCATE  2,1\r\nPRINT TAB( 4);\"World\";\r\n";
  {
    PtyTerm in;
    in.Start({"/bin/sh", "-c", "exec " + kQorscreen + " - < SCREEN.TXT"}, dir.path().string());
    ASSERT_TRUE(FieldShown(in, 5));
    in.Send("from-stdin.bas\r");
    EXPECT_EQ(in.Wait(), 0);
    EXPECT_EQ(dir.Read("from-stdin.bas"), source);
    EXPECT_TRUE(SameModes(in.ModesBefore(), in.ModesNow()));
  }
  PtyTerm out;
  out.Start({"/bin/sh", "-c", "exec " + kQorscreen + " '' - > piped.bas"}, dir.path().string());
  ASSERT_TRUE(FieldShown(out, 3));
  out.Send("\r");
  EXPECT_EQ(out.Wait(), 0);
  EXPECT_EQ(dir.Read("piped.bas"), source);  // the source alone: no screen's text, no sequence
  EXPECT_TRUE(SameModes(out.ModesBefore(), out.ModesNow()));
}

TEST(SmallTerminal, CellsThatDoNotFitAreNotDrawn) {
  TempDir dir;
  PtyTerm t(10, 40);
  t.Start({kDemo}, dir.path().string());
  EXPECT_EQ(t.Wait(), 0);
  // The form's rows 1 to 10 were drawn; its last row written on, 22, lies below the terminal, so
  // at the end the terminal scrolled up one row to give the shell a line of its own.
  EXPECT_EQ(t.RowText(1), "Add customers");
  EXPECT_EQ(t.RowText(2), "                      1. Customer #");
  EXPECT_EQ(t.RowText(8), "                      6. Zip Code");
  EXPECT_EQ(t.RowText(9), "");
  EXPECT_EQ(t.RowText(10), "");
  EXPECT_EQ(t.CursorNow(), (Cursor{10, 1, true}));
  EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow()));
}

}  // namespace

namespace {

using namespace testing_pty;

// The preview over a terminal that holds earlier text: it clears the screen, paints the drawing
// from the top left as its PRINT statements would (a tab moves on to column 9, a symbol of a
// control byte that PRINT shows stays a symbol), then gives the terminal back with the cursor on
// the line below, where the warning follows. No file is written.
TEST(Preview, PaintsTheDrawingOverEarlierText) {
  TempDir dir;
  dir.Write("form.txt",
            "\xC9\xCD\xCD\xBB\r\n\xBA\x10 \xBA\r\n\xC8\xCD\xCD\xBC\r\n\r\n Name:\tJohn\x1C\r\n");
  PtyTerm t;
  for (int r = 1; r <= 25; ++r)
    t.Paint("\x1b[" + std::to_string(r) + ";1Hold line " + std::to_string(r));
  t.Start({kQorscreen, "--preview", "form.txt"}, dir.path().string());
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_SCREEN(t, 'w', R"(
|╔══╗                                                                            |
|║► ║                                                                            |
|╚══╝                                                                            |
|                                                                                |
| Name:  John                                                                    |
|{t:form.txt:5:13: warning: byte 28 moves the cursor right instead of showing a char}|
|{t:acter}                                                                           |
|^                                                                                |
|                                                                                |*17
)");
  EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow()));
  const auto entries = std::filesystem::directory_iterator(dir.path());
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 1);  // form.txt alone
}

}  // namespace
