// The file layer's promise under faults, with strace failing the program's system calls: a run
// leaves the previous output byte for byte, or the complete new output with its mode and links;
// never a cut-off file, never a temporary file that no message names; a status of 0 only when
// the new output is there, and a message for every other status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "codes.h"
#include "programs.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kImage = "Name:\r\n  Phone:\r\n" + std::string(300, 'x') + "\r\n";
const std::string kPrevious = "previous\r\n";
constexpr fs::perms kMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    // The calls counted and failed are the program's own only where it makes them all: under the
    // sanitizers the dynamic loader and the sanitizers' runtime open and read files before and
    // beside it, so the n-th openat is another file's, and a failed call of theirs ends the run.
    if (kSanitized) GTEST_SKIP() << "the sanitizers' runtime makes file-system calls of its own";
    ASSERT_EQ(std::system("command -v strace >/dev/null 2>&1"), 0)
        << "strace is missing: apt-get install strace";
    // What the run gives when nothing fails.
    dir.Write("image.txt", kImage);
    ASSERT_EQ(RunProgram({kQorscreen, "image.txt", "fresh.bas"}, dir.path().string()).status, 0);
    fresh = dir.Read("fresh.bas");
    fs::remove(dir.path() / "fresh.bas");
  }

  // The image and the previous output (mode 0640, so that a new file must be given the mode),
  // and nothing else; with a second name for the output when linked.
  void Reset(bool linked) {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    dir.Write("image.txt", kImage);
    dir.Write("out.bas", kPrevious);
    fs::permissions(dir.path() / "out.bas", kMode);
    if (linked) fs::create_hard_link(dir.path() / "out.bas", dir.path() / "other.bas");
  }

  // The conversion over the previous output, with strace's injections (each an -e inject=...).
  RunResult Run(const std::vector<std::string>& injects, bool linked = false) {
    Reset(linked);
    std::vector<std::string> argv{"strace", "-f", "-qq", "-o", "/dev/null"};
    for (const std::string& inject : injects) argv.insert(argv.end(), {"-e", "inject=" + inject});
    argv.insert(argv.end(), {kQorscreen, "image.txt", "out.bas"});
    return RunProgram(argv, dir.path().string());
  }

  // The rule, after a run. said: whether the messages could be written (a failing write may be
  // the message's own).
  void ExpectKept(const RunResult& r, const std::string& what, bool linked = false,
                  bool said = true) {
    const std::string out = dir.Read("out.bas");
    if (r.status == 0) {
      EXPECT_EQ(out, fresh) << what << ": status 0 without the new output; " << r.err;
    } else {
      EXPECT_TRUE(out == kPrevious || out == fresh) << what << ": a cut-off output " << r.status
                                                    << ": " << ::testing::PrintToString(out);
      // A signal's end is its own report.
      if (said && r.status < 128) {
        EXPECT_NE(r.err, "") << what << ": status " << r.status << " without a message";
      }
    }
    EXPECT_EQ(fs::status(dir.path() / "out.bas").permissions(), kMode) << what;
    if (linked) {
      EXPECT_EQ(dir.Read("other.bas"), out) << what << ": the other name differs";
    }
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name == "image.txt" || name == "out.bas" || (linked && name == "other.bas")) continue;
      if (said) {
        EXPECT_NE(r.err.find(name), std::string::npos)
            << what << ": " << name << " left without a word; " << r.err;
      }
    }
    EXPECT_EQ(dir.Read("image.txt"), kImage) << what;
  }

  // The file-system calls of a run, by name, and how often each comes.
  std::map<std::string, int> CallsOfARun() {
    Reset(false);
    const RunResult r =
        RunProgram({"strace", "-f", "-qq", "-o", "trace.txt", "-e",
                    "trace=%file,%desc,fchown,fchmod,ftruncate,fallocate", kQorscreen,
                    "image.txt", "out.bas"},
                   dir.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, int> calls;
    std::istringstream trace(dir.Read("trace.txt"));
    for (std::string line; std::getline(trace, line);) {
      std::istringstream words(line);
      std::string pid, call;
      words >> pid >> call;
      call = call.substr(0, call.find('('));
      if (!call.empty() && call != "execve" && call.find_first_of("<+-") == std::string::npos)
        ++calls[call];
    }
    return calls;
  }

  TempDir dir;
  std::string fresh;
};

// Every file-system call of a conversion over an existing output, failed in turn with EIO, with
// ENOSPC and with EINTR, alone and together with a failing write.
TEST_F(Faults, EveryCallFailedInTurn) {
  const std::map<std::string, int> calls = CallsOfARun();
  ASSERT_GT(calls.size(), 5u);
  ASSERT_TRUE(calls.contains("renameat") || calls.contains("rename")) << "no replacement seen";
  int trials = 0;
  for (const auto& [call, count] : calls)
    for (int when = 1; when <= count; ++when)
      for (const char* err : {"EIO", "ENOSPC", "EINTR"})
        for (const bool withWrite : {false, true}) {
          if (withWrite && call == "write") continue;
          std::vector<std::string> injects{call + ":error=" + err + ":when=" + std::to_string(when)};
          if (withWrite) injects.push_back("write:error=ENOSPC:when=1");
          // The first write is the output's, or where the run fails before it, the message's.
          const std::string what = injects[0] + (withWrite ? " and " + injects[1] : "");
          ExpectKept(Run(injects), what, false, !withWrite);
          ++trials;
        }
  RecordProperty("trials", trials);
}

// The double faults that once left an empty output or a stray file.
TEST_F(Faults, DoubleFaults) {
  struct Case {
    const char* name;
    std::vector<std::string> injects;
    int status;
    const char* output;  // "previous" or "fresh"
    const char* said = "";
    bool linked = false;
  };
  const Case cases[] = {
      // A folder that takes no new file (the temporary file refused), then a full disk: written
      // in place, the room reserved first, so the old text stays.
      {.name = "no new file, then a full disk",
       .injects = {"openat:error=EACCES:when=4", "fallocate:error=ENOSPC"},
       .status = kDiskFull,
       .output = "previous"},
      {.name = "no new file, then the first write fails",
       .injects = {"openat:error=EACCES:when=4", "pwrite64:error=EIO"},
       .status = kPathFileAccess,
       .output = "previous"},
      // A signal while the file is written in place: held off until the file is whole.
      {.name = "no new file, then a signal",
       .injects = {"openat:error=EACCES:when=4", "pwrite64:signal=SIGTERM"},
       .status = 128 + SIGTERM,
       .output = "fresh"},
      {.name = "no new file: written in place",
       .injects = {"openat:error=EACCES:when=4"},
       .status = 0,
       .output = "fresh"},
      // Not knowing what the output is stops the run before anything is touched.
      {.name = "the output's lstat fails, then a full disk",
       .injects = {"newfstatat:error=EIO:when=2", "fallocate:error=ENOSPC",
                   "pwrite64:error=ENOSPC"},
       .status = kPathFileAccess,
       .output = "previous",
       .said = "out.bas: Path/File access error (Input/output error)"},
      // The mode cannot be given to the new file: the old one is written in place, keeping it.
      {.name = "fchmod fails",
       .injects = {"fchmod:error=EIO"},
       .status = 0,
       .output = "fresh"},
      {.name = "fchmod fails, then a full disk",
       .injects = {"fchmod:error=EIO", "fallocate:error=ENOSPC"},
       .status = kDiskFull,
       .output = "previous"},
      // The temporary file cannot be removed after a failure: it is named.
      {.name = "a full disk, then the temporary file stays",
       .injects = {"write:error=ENOSPC:when=1", "unlinkat:error=EIO"},
       .status = kDiskFull,
       .output = "previous",
       .said = "the temporary file is left behind"},
      {.name = "the rename refused (a sticky folder): written in place",
       .injects = {"renameat:error=EPERM"},
       .status = 0,
       .output = "fresh"},
      // Other names of the file: written in place, so they all show the new text.
      {.name = "hard-linked", .injects = {}, .status = 0, .output = "fresh", .linked = true},
      {.name = "hard-linked, then a full disk",
       .injects = {"fallocate:error=ENOSPC"},
       .status = kDiskFull,
       .output = "previous",
       .linked = true},
      {.name = "a write of nothing",
       .injects = {"write:retval=0:when=1"},
       .status = kPathFileAccess,
       .output = "previous"},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.injects, c.linked);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_EQ(dir.Read("out.bas"), std::string(c.output) == "fresh" ? fresh : kPrevious) << c.name;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << ": " << r.err;
    ExpectKept(r, c.name, c.linked);
  }
}

}  // namespace
