// The programs on terminals as users have them: stopped and continued, resized, bigger than the
// screen, dumb, with output redirected, several runs at once, and ended by any signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "codes.h"
#include "errors.h"
#include "fifo.h"
#include "programs.h"
#include "prompt_field.h"
#include "pty_term.h"
#include "run_program.h"
#include "screen_picture.h"
#include "temp_dir.h"

namespace {

using namespace testing_pty;

class Life : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("SCREEN.TXT", "Hello\r\n   World\r\n"); }
  TempDir dir;
};

// Other programs' text over the screen, as a shell's "Stopped" line or a resize leaves it.
void Scribble(PtyTerm& t) {
  t.Paint("\x1b[0m\x1b[1;1H[1]+  Stopped   qorscreen\x1b[3;25Hjunk\x1b[12;1H$ fg\x1b[24;70H!!");
}

TEST_F(Life, StopContinueAndResizePaintTheScreenAgain) {
  struct Trigger {
    const char* name;
    std::vector<int> signals;
  };
  for (const Trigger& trigger : {Trigger{.name = "resize", .signals = {SIGWINCH}},
                                 Trigger{.name = "stop", .signals = {SIGTSTP, SIGCONT}}}) {
    PtyTerm t;
    t.Start({kQorscreen}, dir.path().string());
    ASSERT_TRUE(FieldShown(t, 3));
    t.Send("ab\x1b[2~");  // two characters typed, then insert mode
    const std::string_view typed = R"(
|                                                                                |*2
|Image file name:   {r:ab^REEN.TXT                                   }                |
|                                                                                |*22
)";
    ASSERT_SCREEN(t, 'c', typed);
    ASSERT_TRUE(t.WaitFor([&] { return t.CursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK; }));
    Scribble(t);
    ASSERT_FALSE(ScreenMatches(t, 'c', typed));
    for (int sig : trigger.signals) {
      t.Kill(sig);
      // A shell continues a job it has seen stopped.
      if (sig == SIGTSTP) {
        ASSERT_TRUE(t.WaitFor([&] { return ProcessState(t.Pid()) == 'T'; }));
      }
    }
    EXPECT_SCREEN(t, 'c', typed) << trigger.name;
    EXPECT_TRUE(t.WaitFor([&] { return t.CursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK; }))
        << trigger.name;
    // The editor goes on as before: insert mode, the same text.
    t.Send("c\r\x1b");
    EXPECT_EQ(t.Wait(), 1) << trigger.name;  // Esc in the second prompt
    EXPECT_EQ(t.RowText(3), "Image file name:   ABCREEN.TXT") << trigger.name;
    EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow())) << trigger.name;
  }
}

TEST_F(Life, GrowingShowsWhatANarrowTerminalCutOff) {
  const std::string keys = std::string(14, 'x');  // typing past column 30
  PtyTerm wide;
  wide.Start({kQorscreen}, dir.path().string());
  ASSERT_TRUE(FieldShown(wide, 3));
  wide.Send(keys);
  const std::string_view typed = R"(
|                                                                                |*2
|Image file name:   {r:xxxxxxxxxxxxxx^                               }                |
|                                                                                |*22
)";
  ASSERT_SCREEN(wide, 'c', typed);

  PtyTerm t(kRows, 30);
  t.Start({kQorscreen}, dir.path().string());
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(3) == "Image file name:   SCREEN.TXT"; }));
  t.Send(keys);
  t.Settle(200ms);
  EXPECT_EQ(t.RowText(3), "Image file name:   xxxxxxxxxxx");  // clipped at column 30
  t.Resize(kRows, kCols);
  EXPECT_SCREEN(t, 'c', typed);
  t.Send("\x1b");
  wide.Send("\x1b");
  EXPECT_EQ(t.Wait(), 1);  // Esc: cancelled
  EXPECT_EQ(wide.Wait(), 1);
}

TEST_F(Life, ClearingABiggerTerminalClearsAllOfIt) {
  PtyTerm t(40, 120);
  for (int r = 1; r <= 40; ++r)
    t.Paint("\x1b[" + std::to_string(r) + ";1H" + std::string(120, '#'));
  t.Start({kQorscreen}, dir.path().string());
  ASSERT_TRUE(FieldShown(t, 3));
  for (int r = 1; r <= 40; ++r) {
    const std::string expected = r == 3 ? "Image file name:   SCREEN.TXT" : "";
    EXPECT_EQ(t.RowText(r), expected) << "row " << r;
    for (int c = kCols + 1; c <= 120; c += 13)
      EXPECT_EQ(t.ColorsAt(r, c).bg, 0) << r << "," << c;  // black, the clear's background
  }
  t.Send("\x1b");
  EXPECT_EQ(t.Wait(), 1);
}

// A dumb terminal takes no control sequences: each prompt is a line of text with its default,
// and the answer is the line the terminal's own editing delivers (echoed by it, not by us).
TEST_F(Life, DumbTerminalGetsTextAndTypedLines) {
  PtyTerm t;
  t.Start({kQorscreen}, dir.path().string(), {{"TERM", "dumb"}});
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(1) == "Image file name: [SCREEN.TXT]"; }))
      << ::testing::PrintToString(t.Output());
  EXPECT_EQ(t.CursorNow(), (Cursor{1, 31, true}));
  t.Send("\r");  // Enter on its own: the default
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(2) == "Output file name: [SCREEN.BAS]"; }))
      << ::testing::PrintToString(t.Output());
  t.Send("\r");
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_EQ(t.Output(), "Image file name: [SCREEN.TXT] \r\nOutput file name: [SCREEN.BAS] \r\n");
  EXPECT_EQ(dir.Read("SCREEN.BAS"),
            "LOCATE  1,1\r\nPRINT \"Hello\";\r\nLOCATE  2,1\r\nPRINT TAB( 4);\"World\";\r\n");
  EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow()));
}

TEST_F(Life, OutputRedirectedStillShowsThePrompts) {
  PtyTerm t;
  t.Start({"/bin/sh", "-c", "exec " + kQorscreen + " > log"}, dir.path().string());
  ASSERT_TRUE(FieldShown(t, 3));
  EXPECT_EQ(t.RowText(3), "Image file name:   SCREEN.TXT");
  t.Send("\r");
  ASSERT_TRUE(FieldShown(t, 5));
  t.Send("\r");
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_EQ(dir.Read("log"), "");  // standard output is for data, not the screen's text
  EXPECT_TRUE(dir.Exists("SCREEN.BAS"));
  EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow()));
}

TEST_F(Life, BothNamesWithOutputRedirectedLeaveTheTerminalAlone) {
  PtyTerm t;
  t.Paint("keep this");
  t.Start({"/bin/sh", "-c", "exec " + kQorscreen + " missing.txt out.bas > log"},
          dir.path().string());
  EXPECT_EQ(t.Wait(), kFileNotFound);
  // Only the diagnostic line reaches the terminal, as plain text after what was there.
  EXPECT_EQ(t.RowText(1), "keep thisqorscreen: missing.txt: File not found");
  EXPECT_EQ(t.Output(), "qorscreen: missing.txt: File not found\r\n");
  EXPECT_EQ(dir.Read("log"), "");
}

TEST_F(Life, ConversionsStartedAtOnceKeepTheTerminalsModes) {
  dir.Write("image.txt", "x\r\n");
  PtyTerm t;
  std::string script = "stty -g > before; for trial in 1 2 3 4 5; do ";
  for (int i = 1; i <= 8; ++i)
    script += kQorscreen + " image.txt out" + std::to_string(i) + ".bas & ";
  script += "wait; stty -g > after$trial; done";
  t.Start({"/bin/sh", "-c", script}, dir.path().string());
  EXPECT_EQ(t.Wait(std::chrono::seconds(30)), 0);
  const std::string before = dir.Read("before");
  ASSERT_FALSE(before.empty());
  for (int trial = 1; trial <= 5; ++trial)
    EXPECT_EQ(dir.Read("after" + std::to_string(trial)), before) << "trial " << trial;
  EXPECT_EQ(t.Output().find("\x1b[6n"), std::string::npos);  // no position query either
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(dir.Read("out" + std::to_string(i) + ".bas"), "LOCATE  1,1\r\nPRINT \"x\";\r\n");
}

TEST_F(Life, EveryEndingSignalGivesTheTerminalBack) {
  for (int sig : {SIGXFSZ, SIGUSR1, SIGALRM, SIGXCPU, SIGUSR2, SIGHUP}) {
    PtyTerm t;
    t.Start({kQorscreen}, dir.path().string());
    ASSERT_TRUE(FieldShown(t, 3));
    EXPECT_FALSE(SameModes(t.ModesBefore(), t.ModesNow()));
    t.Kill(sig);
    EXPECT_EQ(t.Wait(), 128 + sig) << strsignal(sig);
    EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow())) << strsignal(sig);
    EXPECT_TRUE(t.CursorNow().visible) << strsignal(sig);
  }
}

TEST_F(Life, ASignalIgnoredAtStartStaysIgnored) {
  PtyTerm t;
  t.Start({"/bin/sh", "-c", "trap '' HUP USR1; exec " + kQorscreen}, dir.path().string());
  ASSERT_TRUE(FieldShown(t, 3));
  t.Kill(SIGHUP);
  t.Kill(SIGUSR1);
  t.Send("z");
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(3) == "Image file name:   zCREEN.TXT"; }));
  t.Send("\x1b");
  EXPECT_EQ(t.Wait(), 1);
  EXPECT_EQ(t.RowText(3), "Image file name:   ZCREEN.TXT");
}

TEST_F(Life, ContinueSignalsDuringTheEndDoNotTakeTheTerminalAgain) {
  for (int run = 0; run < 20; ++run) {
    PtyTerm t;
    // In a sanitizer build the leak check at the end stops the program's threads to scan them,
    // which a flood of continues keeps undoing: that check is left out here.
    t.Start({kQorscreen}, dir.path().string(), {{"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_TRUE(FieldShown(t, 3));
    const pid_t flooder = fork();
    if (flooder == 0) {
      while (kill(t.Pid(), SIGCONT) == 0) {
      }
      _exit(0);
    }
    t.Send("\x1b");
    EXPECT_EQ(t.Wait(), 1);
    kill(flooder, SIGKILL);
    waitpid(flooder, nullptr, 0);
    EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow())) << "run " << run;
  }
}

// The last change of the terminal's modes, the one that gives them back, failed by strace: an
// interrupted one is made again; any other failure is said, and the run ends with its number.
TEST_F(Life, AFailedRestoreOfTheModesIsSaid) {
  ASSERT_EQ(std::system("command -v strace >/dev/null 2>&1"), 0)
      << "strace is missing: apt-get install strace";
  // A sanitizer's leak check cannot work under strace.
  const std::map<std::string, std::string> kNoLeakCheck{{"ASAN_OPTIONS", "detect_leaks=0"}};
  // A run with no fault finds which of the program's ioctl calls gives the modes back.
  std::size_t restore = 0;
  {
    PtyTerm t;
    t.Start({"strace", "-qq", "-o", "trace.txt", "-e", "trace=ioctl", kQorscreen},
            dir.path().string(), kNoLeakCheck);
    ASSERT_TRUE(FieldShown(t, 3));
    t.Send("\x1b");
    ASSERT_EQ(t.Wait(), 1);
    std::istringstream trace(dir.Read("trace.txt"));
    std::size_t count = 0;
    for (std::string line; std::getline(trace, line);) {
      if (line.starts_with("ioctl(")) ++count;
      if (line.find("TCSETS") != std::string::npos) restore = count;
    }
    ASSERT_GT(restore, 0u) << dir.Read("trace.txt");
  }
  struct Case {
    const char* error;
    int status;
    bool modesBack;
    const char* said = "";
  };
  const Case cases[] = {
      {.error = "EINTR", .status = 1, .modesBack = true},
      {.error = "EIO",
       .status = 75,
       .modesBack = false,
       .said = "Path/File access error (Input/output error)"},
  };
  for (const Case& c : cases) {
    PtyTerm t;
    t.Start({"strace", "-qq", "-o", "/dev/null", "-e", "trace=ioctl", "-e",
             "inject=ioctl:error=" + std::string(c.error) + ":when=" + std::to_string(restore),
             kQorscreen},
            dir.path().string(), kNoLeakCheck);
    ASSERT_TRUE(FieldShown(t, 3)) << c.error;
    t.Send("\x1b");
    EXPECT_EQ(t.Wait(), c.status) << c.error;
    EXPECT_EQ(SameModes(t.ModesBefore(), t.ModesNow()), c.modesBack) << c.error;
    EXPECT_NE(t.Output().find(c.said), std::string::npos) << c.error << ": " << t.Output();
  }
}

// A signal that ends the program at any of the system calls it makes, the last ones that give the
// terminal back included, leaves the terminal's modes as they were. Run from dash, which puts
// nothing right after its jobs, and checked with stty there: each call of the kinds the end makes
// is in its turn the one that strace follows with SIGTERM.
TEST_F(Life, ASignalAtAnyCallOfTheEndLeavesTheModesAsTheyWere) {
  ASSERT_EQ(std::system("command -v strace >/dev/null 2>&1 && command -v dash >/dev/null 2>&1"), 0)
      << "strace or dash is missing: apt-get install strace dash";
  const std::map<std::string, std::string> env{{"ASAN_OPTIONS", "detect_leaks=0"}, {"PS1", "$ "}};
  const std::vector<std::string> kinds = {"rt_sigprocmask", "ioctl", "write"};
  // One run as dash starts it, the Esc typed once the field shows; stty's view before and after.
  const auto run = [&](const std::string& strace) {
    std::filesystem::remove(dir / "status");
    PtyTerm t;
    t.Start({"dash", "-i"}, dir.path().string(), env);
    t.Send("stty -g > before; " + strace + " " + kQorscreen +
           "; echo $? > status; stty -g > after; exit\r");
    const bool asked = t.WaitFor([&] {
      return t.CursorNow() == Cursor{3, 20, true} || dir.Exists("status");
    });
    if (asked && !dir.Exists("status")) t.Send("\x1b");
    t.Wait();
    return std::pair(dir.Read("status"), dir.Read("after") == dir.Read("before"));
  };
  // The calls of each kind in a run without a fault.
  const std::string traced =
      "strace -qq -o trace.txt -e trace=" + kinds[0] + ',' + kinds[1] + ',' + kinds[2];
  const auto [status, same] = run(traced);
  ASSERT_EQ(status, "1\n");
  ASSERT_TRUE(same);
  const std::string trace = dir.Read("trace.txt");
  for (const std::string& kind : kinds) {
    std::size_t calls = 0;
    for (std::size_t at = 0; (at = trace.find(kind + '(', at)) != std::string::npos; ++at)
      if (at == 0 || trace[at - 1] == '\n') ++calls;
    ASSERT_GT(calls, 0u) << kind << ": " << trace;
    for (std::size_t n = 1; n <= calls; ++n) {
      const auto [ended, kept] =
          run("strace -qq -o /dev/null -e trace=" + kind + " -e inject=" + kind +
              ":signal=SIGTERM:when=" + std::to_string(n));
      EXPECT_EQ(ended, std::to_string(128 + SIGTERM) + '\n') << kind << " call " << n;
      EXPECT_TRUE(kept) << kind << " call " << n << " of " << calls;
    }
  }
}

// Ctrl-Z and fg while an open waits for the other end of a FIFO: the open is made again.
TEST_F(Life, StopAndContinueWhileAnOpenWaits) {
  // The FIFO is the name that the case gives; the other one names a plain file.
  struct Case {
    const char* name;
    const char* image = "image.txt";
    const char* output = "out.bas";
  };
  const Case cases[] = {
      {.name = "image", .image = "image.fifo"},
      {.name = "output", .output = "out.fifo"},
  };
  dir.Write("image.txt", "Hi\r\n");
  const std::string source = "LOCATE  1,1\r\nPRINT \"Hi\";\r\n";
  for (const Case& c : cases) {
    const bool image = std::string(c.image) != "image.txt";
    const std::string fifo = image ? c.image : c.output;
    std::filesystem::remove(dir.path() / fifo);
    ASSERT_EQ(mkfifo((dir / fifo).c_str(), 0644), 0);
    PtyTerm t;
    t.Start({kQorscreen, c.image, c.output}, dir.path().string());
    ASSERT_TRUE(t.WaitFor([&] { return WaitsInFifoOpen(t.Pid()); })) << c.name;
    // Ctrl-Z: the program's stop handler runs in the middle of the open and stops it.
    t.Kill(SIGTSTP);
    EXPECT_TRUE(t.WaitFor([&] { return ProcessState(t.Pid()) == 'T'; })) << c.name;
    t.Kill(SIGCONT);
    EXPECT_TRUE(t.WaitFor([&] { return WaitsInFifoOpen(t.Pid()); })) << c.name;
    const int fd = OpenWhenPartnerIs(dir / fifo, image ? O_WRONLY : O_RDONLY);
    ASSERT_GE(fd, 0) << c.name;
    std::string got;
    if (image) {
      EXPECT_EQ(write(fd, "Hi\r\n", 4), 4);
    } else {
      char buf[256];
      for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    EXPECT_EQ(t.Wait(), 0) << c.name << ": " << t.RowText(1);
    EXPECT_EQ(image ? dir.Read("out.bas") : got, source) << c.name;
  }
}

}  // namespace
