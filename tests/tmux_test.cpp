// qorscreen inside tmux, a real terminal multiplexer: keys as tmux sends them, the screen as tmux
// shows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "programs.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

class Tmux : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0)
        << "tmux is missing: apt-get install tmux";
    socket_ = "qorscreen-test-" + std::to_string(getpid());
  }
  void TearDown() override { Run({"kill-server"}); }

  RunResult Run(std::vector<std::string> args) {
    std::vector<std::string> argv{"/usr/bin/env", "tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, dir.path().string());
  }
  std::string Capture() { return Run({"capture-pane", "-p", "-e", "-t", "t"}).out; }
  std::vector<std::string> CaptureRows() {
    std::vector<std::string> rows;
    std::string all = Capture();
    for (std::size_t pos = 0; pos < all.size();) {
      std::size_t end = all.find('\n', pos);
      if (end == std::string::npos) end = all.size();
      rows.push_back(all.substr(pos, end - pos));
      pos = end + 1;
    }
    rows.resize(25);
    return rows;
  }
  // A line that the shell writes to a file: there once it ends in a line end (the file is made
  // before its text is written).
  std::string WaitForLine(const std::string& name) {
    for (int i = 0; i < 300; ++i) {
      const std::string text = dir.Read(name);
      if (!text.empty() && text.back() == '\n') return text;
      std::this_thread::sleep_for(10ms);
    }
    return dir.Read(name);
  }
  bool WaitForText(const std::string& text) {
    for (int i = 0; i < 300; ++i) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  TempDir dir;
  std::string socket_;
};

TEST_F(Tmux, EditingKeysAsTmuxSendsThem) {
  const std::string command = "sh -c '" + kQorscreen + "; echo $? > status; sleep 60'";
  ASSERT_EQ(Run({"new-session", "-d", "-s", "t", "-x", "80", "-y", "25", command}).status, 0);
  ASSERT_TRUE(WaitForText("SCREEN.TXT"));
  // Home, End and F1 are refused in a first edit; two Rights, insert "x", overtype "y", Left,
  // Del, Backspace, Right.
  Run({"send-keys", "-t", "t", "Home", "End", "F1", "Right", "Right", "IC", "x", "IC", "y", "Left",
       "DC", "BSpace", "Right", "Enter"});
  ASSERT_TRUE(WaitForText("SCREEN.BAS"));
  const std::vector<std::string> rows = CaptureRows();
  // The accepted name in white on black; the output field in cyan on red.
  EXPECT_NE(rows[2].find("Image file name:"), std::string::npos) << rows[2];
  EXPECT_NE(rows[2].find("\x1b[37mSCEEN.TXT"), std::string::npos) << rows[2];
  EXPECT_NE(rows[4].find("\x1b[41mSCREEN.BAS"), std::string::npos) << rows[4];
  EXPECT_NE(rows[4].find("\x1b[36m"), std::string::npos) << rows[4];
  Run({"send-keys", "-t", "t", "Escape"});
  EXPECT_EQ(WaitForLine("status"), "1\n");  // Esc: cancelled
  EXPECT_FALSE(dir.Exists("SCEEN.TXT"));
  EXPECT_FALSE(dir.Exists("SCREEN.BAS"));
}

// A prompt sent to the background (Ctrl-Z, bg) ends when killed there: giving the terminal back
// from the background must not stop it again. The shell gets its terminal's modes back.
TEST_F(Tmux, KilledInTheBackgroundItEnds) {
  ASSERT_EQ(Run({"new-session", "-d", "-s", "t", "-x", "80", "-y", "25",
                 "env PS1='ready> ' bash --norc --noprofile -i"})
                .status,
            0);
  ASSERT_TRUE(WaitForText("ready>"));
  Run({"send-keys", "-t", "t", "stty -g > before; " + kQorscreen, "Enter"});
  ASSERT_TRUE(WaitForText("SCREEN.TXT"));
  Run({"send-keys", "-t", "t", "C-z"});
  ASSERT_TRUE(WaitForText("Stopped"));
  Run({"send-keys", "-t", "t", "jobs -p > pid; bg; sleep 0.2; kill %1; sleep 0.5; stty -g > after",
       "Enter"});
  const std::string after = WaitForLine("after");
  const std::string pid = dir.Read("pid").substr(0, dir.Read("pid").find('\n'));
  ASSERT_FALSE(pid.empty());
  bool gone = false;
  for (int i = 0; i < 300 && !gone; ++i) {
    gone = access(("/proc/" + pid).c_str(), F_OK) != 0;
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone) << "process " << pid << " is still there: " << Capture();
  EXPECT_EQ(after, dir.Read("before"));
}

}  // namespace
