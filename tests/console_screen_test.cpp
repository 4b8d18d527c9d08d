// The console's terminal face on a real terminal emulator: colours, wrapping, scrolling, the
// column-81 state and code page 437, and the keys read without asking the terminal for its modes.
#include <gtest/gtest.h>

#include <sstream>

#include "programs.h"
#include "pty_term.h"
#include "screen_picture.h"
#include "temp_dir.h"

namespace {

using namespace testing_pty;

TEST(ConsoleScreen, PcColoursAsTheTerminalShowsThem) {
  PtyTerm t;
  t.Start({kProbe, "colors"});
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_SCREEN(t, 't', R"(
|{l:A}{b:B}{o:CD}                                                                            |
|^                                                                                |
|                                                                                |*23
)");
  // Colours go out only when they change, naming only what changed.
  EXPECT_NE(t.Output().find("\x1b[0;91;44mA\x1b[31;5mB\x1b[97;43;25mCD"), std::string::npos)
      << ::testing::PrintToString(t.Output());
}

TEST(ConsoleScreen, WrapAndScrollRows1To24) {
  PtyTerm t;
  t.Start({kProbe, "wrap", "wait"});
  // "top" has scrolled away; row 25 never moves. The cursor is hidden, as the console starts.
  EXPECT_SCREEN(t, 't', R"(
|{w:second}                                                                          |
|                                                                          {w:123456}|
|{w:x}                                                                               |
|                                                                                |*19
|                                                                             {c:abc}|
|{c:d                                                                               }|
|{w:bottom}                                                                          |
)");
  EXPECT_EQ(t.CursorNow(), (Cursor{24, 2, false}));
  // At the end the row below the last one written on is below the screen: the terminal scrolls
  // up one row, so what comes next starts on a line of its own.
  t.Send("x");
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_SCREEN(t, 't', R"(
|                                                                          {w:123456}|
|{w:x}                                                                               |
|                                                                                |*19
|                                                                             {c:abc}|
|{c:d                                                                               }|
|{w:bottom}                                                                          |
|^                                                                                |
)");
}

TEST(ConsoleScreen, Column81ShowsTheCursorOnColumn80) {
  PtyTerm t;
  t.Start({kProbe, "column80", "wait"});
  ASSERT_TRUE(t.WaitFor([&] { return t.Bells() == 1; }));
  EXPECT_SCREEN(t, 't', R"(
|                                                                                |*4
|                                                                               {w:^z}|
|                                                                                |*20
)");
  t.Send("x");
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_SCREEN(t, 't', R"(
|                                                                                |*4
|                                                                               {w:z}|
|^                                                                                |
|                                                                                |*19
)");
}

TEST(ConsoleScreen, CodePage437InUtf8AndAsRawBytes) {
  {
    PtyTerm t;
    t.Start({kProbe, "cp437"});
    EXPECT_EQ(t.Wait(), 0);
    EXPECT_SCREEN(t, 't', R"(
|{w:╔═╗ été ░▒▓ ß}                                                                   |
|^                                                                                |
|                                                                                |*23
)");
  }
  PtyTerm t;
  t.Start({kProbe, "cp437"}, ".", {{"LANG", "C"}});
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_NE(t.Output().find("\xC9\xCD\xBB \x82t\x82 \xB0\xB1\xB2 \xE1"), std::string::npos);
}

// The times the probe asks the terminal for its modes (TCGETS, which isatty and tcgetattr both
// make) while it reads `keys` keys one at a time, each in a read of its own, and then Esc; -1 when
// the run could not be traced.
int ModesAskedReading(int keys) {
  TempDir dir;
  PtyTerm t;
  // The leak checker of a sanitized build cannot run under strace.
  t.Start({"strace", "-o", dir / "trace", "-e", "trace=ioctl", kProbe, "keys"}, ".",
          {{"ASAN_OPTIONS", "detect_leaks=0"}});
  for (int i = 1; i <= keys; ++i) {
    t.Send("a");
    const std::string shown(static_cast<std::size_t>(i), 'k');
    if (!t.WaitFor([&] { return t.RowText(1) == shown; })) {
      ADD_FAILURE() << "key " << i << " not read";
      return -1;
    }
  }
  t.Send("\x1b");
  if (t.Wait() != 0) {
    ADD_FAILURE() << "the probe under strace did not end well";
    return -1;
  }
  std::istringstream trace(dir.Read("trace"));
  int asked = 0;
  for (std::string line; std::getline(trace, line);)
    if (line.find("TCGETS") != std::string::npos) ++asked;
  return asked;
}

TEST(ConsoleKeys, ReadingKeysNeverAsksTheTerminalForItsModes) {
  ASSERT_EQ(std::system("command -v strace >/dev/null 2>&1"), 0)
      << "strace is missing: apt-get install strace";
  // The modes are asked for when raw mode is taken, whatever the number of keys read after.
  const int afterOne = ModesAskedReading(1), afterEight = ModesAskedReading(8);
  EXPECT_GT(afterOne, 0);
  EXPECT_EQ(afterEight, afterOne);
}

}  // namespace
