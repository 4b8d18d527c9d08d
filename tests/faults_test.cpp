// The file layer's promise under faults, with strace failing the program's system calls: a run
// leaves the previous output byte for byte, or the complete new output with its mode and links;
// never a cut-off file, never a temporary file that no message names; a status of 0 only when
// the new output is there, and a message for every other status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "codes.h"
#include "errors.h"
#include "programs.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kImage = "Name:\r\n  Phone:\r\n" + std::string(300, 'x') + "\r\n";
const std::string kPrevious = "previous\r\n";
constexpr fs::perms kMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

// What the previous output is, and so which way the run writes it.
enum class Way {
  kPlain,      // replaced by a temporary file made without a name
  kLinked,     // another hard link to it: written in place, under its lock
  kAttribute,  // an extended attribute on it, which the temporary file is given
  kNamed,      // a file system that makes no file without a name: the temporary file named at once
};

const char* NameOf(Way setup) {
  switch (setup) {
    case Way::kPlain:
      return "replaced";
    case Way::kLinked:
      return "hard-linked";
    case Way::kAttribute:
      return "with an attribute";
    case Way::kNamed:
      return "named at once";
  }
  return "";
}

constexpr const char* kAttributeName = "user.note";
constexpr const char* kAttributeValue = "keep";

std::string AttributeOf(const fs::path& path) {
  char value[64];
  const ssize_t n = getxattr(path.c_str(), kAttributeName, value, sizeof value);
  return n < 0 ? std::string() : std::string(value, static_cast<std::size_t>(n));
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v strace >/dev/null 2>&1"), 0)
        << "strace is missing: apt-get install strace";
    // What the run gives when nothing fails.
    dir.Write("image.txt", kImage);
    ASSERT_EQ(RunProgram({kQorscreen, "image.txt", "fresh.bas"}, dir.path().string()).status, 0);
    fresh = dir.Read("fresh.bas");
    fs::remove(dir.path() / "fresh.bas");
    trace = TraceOfARun(Way::kPlain);
    // The open of the temporary file without a name, refused as a file system without them does.
    noUnnamed = "openat:error=EOPNOTSUPP:when=" + std::to_string(Nth("openat", "O_TMPFILE"));
    dir.Write("probe", "");
    attributes = setxattr((dir / "probe").c_str(), kAttributeName, kAttributeValue, 4, 0) == 0;
    fs::remove(dir.path() / "probe");
  }

  // The image and the previous output (mode 0640, so that a new file must be given the mode),
  // and nothing else; with a second name for the output when linked, an attribute when asked.
  void Reset(Way setup) {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    dir.Write("image.txt", kImage);
    dir.Write("out.bas", kPrevious);
    fs::permissions(dir.path() / "out.bas", kMode);
    if (setup == Way::kLinked)
      fs::create_hard_link(dir.path() / "out.bas", dir.path() / "other.bas");
    if (setup == Way::kAttribute) {
      ASSERT_EQ(setxattr((dir / "out.bas").c_str(), kAttributeName, kAttributeValue, 4, 0), 0);
    }
  }

  // The conversion over the previous output, with strace's injections (each an -e inject=...).
  RunResult Run(std::vector<std::string> injects, Way setup = Way::kPlain) {
    Reset(setup);
    if (setup == Way::kNamed) injects.insert(injects.begin(), noUnnamed);
    std::vector<std::string> argv = Strace();
    argv.insert(argv.end(), {"-o", "/dev/null"});
    for (const std::string& inject : injects) argv.insert(argv.end(), {"-e", "inject=" + inject});
    argv.insert(argv.end(), {kQorscreen, "image.txt", "out.bas"});
    return RunProgram(argv, dir.path().string());
  }

  // The rule, after a run. said: whether the messages could be written (a failing write may be
  // the message's own). Only a run that says the file is written only in part may leave it so.
  void ExpectKept(const RunResult& r, const std::string& what, Way setup = Way::kPlain,
                  bool said = true) {
    const std::string out = dir.Read("out.bas");
    if (r.status == 0) {
      EXPECT_EQ(out, fresh) << what << ": status 0 without the new output; " << r.err;
    } else if (r.err.find("the file is written only in part") == std::string::npos) {
      EXPECT_TRUE(out == kPrevious || out == fresh)
          << what << ": a cut-off output " << r.status << ": " << ::testing::PrintToString(out);
      // A signal's end is its own report.
      if (said && r.status < 128) {
        EXPECT_NE(r.err, "") << what << ": status " << r.status << " without a message";
      }
    } else {
      EXPECT_EQ(setup, Way::kLinked) << what << ": only an output written in place is cut";
    }
    EXPECT_EQ(fs::status(dir.path() / "out.bas").permissions(), kMode) << what;
    if (setup == Way::kLinked) {
      EXPECT_EQ(dir.Read("other.bas"), out) << what << ": the other name differs";
    }
    if (setup == Way::kAttribute) {
      EXPECT_EQ(AttributeOf(dir.path() / "out.bas"), kAttributeValue) << what << "; " << r.err;
    }
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name == "image.txt" || name == "out.bas" ||
          (setup == Way::kLinked && name == "other.bas"))
        continue;
      if (said) {
        EXPECT_NE(r.err.find(name), std::string::npos)
            << what << ": " << name << " left without a word; " << r.err;
      }
    }
    EXPECT_EQ(dir.Read("image.txt"), kImage) << what;
  }

  // The file-system calls of a run without faults, in order: each line's call and its text.
  std::vector<std::pair<std::string, std::string>> TraceOfARun(Way setup) {
    Reset(setup);
    std::vector<std::string> argv = Strace();
    argv.insert(argv.end(),
                {"-o", "trace.txt", "-e",
                 "trace=%file,%desc,fchown,fchmod,ftruncate,fallocate,flock,flistxattr,fgetxattr,"
                 "fsetxattr,fremovexattr"});
    if (setup == Way::kNamed) argv.insert(argv.end(), {"-e", "inject=" + noUnnamed});
    argv.insert(argv.end(), {kQorscreen, "image.txt", "out.bas"});
    const RunResult r = RunProgram(argv, dir.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::pair<std::string, std::string>> calls;
    std::istringstream trace(dir.Read("trace.txt"));
    for (std::string line; std::getline(trace, line);) {
      std::istringstream words(line);
      std::string pid, call;
      words >> pid >> call;
      call = call.substr(0, call.find('('));
      if (!call.empty() && call.find_first_of("<+-") == std::string::npos)
        calls.emplace_back(call, line);
    }
    return calls;
  }

  // Which call of its kind (counted from 1, as strace's when= counts) is the first whose line
  // holds mark, in the run's trace (the plain run's unless given).
  int Nth(const std::string& call, const std::string& mark,
          const std::vector<std::pair<std::string, std::string>>* of = nullptr) {
    int n = 0;
    for (const auto& [name, line] : of ? *of : trace)
      if (name == call && (++n, line.find(mark) != std::string::npos)) return n;
    ADD_FAILURE() << "no " << call << " with " << mark;
    return 0;
  }

  // The program's own file-system calls in a trace, from its opening of the image on (what the
  // loader and a sanitizer's runtime do before is theirs), by name: the when= of the first, and
  // how many. Memory mappings are no file-system work.
  static std::map<std::string, std::pair<int, int>> OwnCalls(
      const std::vector<std::pair<std::string, std::string>>& calls) {
    std::map<std::string, int> before;
    std::map<std::string, std::pair<int, int>> own;
    bool started = false;
    for (const auto& [call, line] : calls) {
      started = started || line.find("\"image.txt\"") != std::string::npos;
      if (call == "execve" || call.starts_with("mmap") || call == "munmap") continue;
      if (!started) {
        ++before[call];
      } else if (auto [at, made] = own.try_emplace(call, before[call] + 1, 1); !made) {
        ++at->second.second;
      }
    }
    return own;
  }

  // strace, following forks and quiet; a sanitizer's leak check cannot work under it.
  static std::vector<std::string> Strace() {
    return {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq"};
  }

  TempDir dir;
  std::string fresh;
  std::vector<std::pair<std::string, std::string>> trace;  // the plain run's, taken at the start
  std::string noUnnamed;
  bool attributes = false;  // the file system takes user attributes
};

// Every file-system call of a conversion over an existing output, failed in turn with EIO, with
// ENOSPC and with EINTR, alone and together with a failing write: for an output replaced, one
// written in place, one with an attribute to be given to the new file, and one whose temporary
// file is named at once.
TEST_F(Faults, EveryCallFailedInTurn) {
  // A sanitizer's runtime makes calls of its own along the program's failure paths (a pipe it
  // writes to, to probe memory; the program's own name, read for a report), which the injections
  // would fail in its place: the runtime's checks, not the program's, would then be tested. The
  // release build runs this; the cases below run in both.
  if (kSanitized) GTEST_SKIP() << "the sanitizer runtime's own calls would be failed";
  int trials = 0;
  for (const Way setup : {Way::kPlain, Way::kLinked, Way::kAttribute, Way::kNamed}) {
    if (setup == Way::kAttribute && !attributes) continue;  // said by the test below
    const auto calls = OwnCalls(TraceOfARun(setup));
    const std::string way = NameOf(setup);
    ASSERT_GT(calls.size(), 5u) << way;
    // Each way's own calls are there to be failed.
    const std::map<Way, std::vector<std::string>> own = {
        {Way::kPlain, {"renameat", "linkat", "flistxattr"}},
        {Way::kLinked, {"flock", "fallocate", "pwrite64"}},
        {Way::kAttribute, {"fgetxattr", "fsetxattr", "linkat"}},
        {Way::kNamed, {"renameat", "unlinkat"}},
    };
    for (const std::string& call : own.at(setup)) {
      if (call == "unlinkat") continue;  // only on the failure paths
      EXPECT_TRUE(calls.contains(call)) << way << ": no " << call;
    }
    const int firstWrite = setup == Way::kLinked ? 0 : Nth("write", "LOCATE");
    for (const auto& [call, range] : calls) {
      // The open that refuses a file without a name is the one injection strace takes for it.
      if (setup == Way::kNamed && call == "openat") continue;
      for (int when = range.first; when < range.first + range.second; ++when)
        for (const char* err : {"EIO", "ENOSPC", "EINTR"})
          for (const bool withWrite : {false, true}) {
            if (withWrite && (call == "write" || setup == Way::kLinked)) continue;
            std::vector<std::string> injects{call + ":error=" + err +
                                             ":when=" + std::to_string(when)};
            if (withWrite)
              injects.push_back("write:error=ENOSPC:when=" + std::to_string(firstWrite));
            // The first write is the output's, or where the run fails before it, the message's.
            const std::string what =
                way + ": " + injects[0] + (withWrite ? " and " + injects[1] : "");
            ExpectKept(Run(injects, setup), what, setup, !withWrite);
            ++trials;
          }
    }
  }
  RecordProperty("trials", trials);
}

// The double faults that once left an empty output or a stray file.
TEST_F(Faults, DoubleFaults) {
  // The calls that the cases fail, found in the run without faults.
  const std::string noTemporary =
      "openat:error=EACCES:when=" + std::to_string(Nth("openat", "O_TMPFILE"));
  const std::string outputWrite = "write:when=" + std::to_string(Nth("write", "LOCATE"));
  const std::string outputStat =
      "newfstatat:error=EIO:when=" + std::to_string(Nth("newfstatat", "\"out.bas\""));
  struct Case {
    const char* name;
    std::vector<std::string> injects;
    int status;
    const char* output;  // "previous" or "fresh"
    const char* said = "";
    Way setup = Way::kPlain;
  };
  const Case cases[] = {
      // A folder that takes no new file (the temporary file refused), then a full disk: written
      // in place, the room reserved first, so the old text stays.
      {.name = "no new file, then a full disk",
       .injects = {noTemporary, "fallocate:error=ENOSPC"},
       .status = kDiskFull,
       .output = "previous"},
      {.name = "no new file, then the first write fails",
       .injects = {noTemporary, "pwrite64:error=EIO"},
       .status = kPathFileAccess,
       .output = "previous"},
      // A signal while the file is written in place: held off until the file is whole.
      {.name = "no new file, then a signal",
       .injects = {noTemporary, "pwrite64:signal=SIGTERM"},
       .status = 128 + SIGTERM,
       .output = "fresh"},
      {.name = "no new file: written in place",
       .injects = {noTemporary},
       .status = 0,
       .output = "fresh"},
      // Not knowing what the output is stops the run before anything is touched.
      {.name = "the output's lstat fails, then a full disk",
       .injects = {outputStat, "fallocate:error=ENOSPC", "pwrite64:error=ENOSPC"},
       .status = kPathFileAccess,
       .output = "previous",
       .said = "out.bas: Path/File access error (Input/output error)"},
      // The mode cannot be given to the new file: the old one is written in place, keeping it.
      {.name = "fchmod fails", .injects = {"fchmod:error=EIO"}, .status = 0, .output = "fresh"},
      {.name = "fchmod fails, then a full disk",
       .injects = {"fchmod:error=EIO", "fallocate:error=ENOSPC"},
       .status = kDiskFull,
       .output = "previous"},
      // The temporary file cannot be removed after a failure: it is named.
      {.name = "a full disk, then the temporary file stays",
       .injects = {outputWrite + ":error=ENOSPC", "unlinkat:error=EIO"},
       .status = kDiskFull,
       .output = "previous",
       .said = "the temporary file is left behind",
       .setup = Way::kNamed},
      // A kernel before 6.10 lets only a privileged user link a descriptor: through /proc.
      {.name = "the link by descriptor refused",
       .injects = {"linkat:error=ENOENT:when=1"},
       .status = 0,
       .output = "fresh"},
      {.name = "the link refused both ways",
       .injects = {"linkat:error=ENOENT"},
       .status = kPathNotFound,
       .output = "previous",
       .said = "out.bas: Path not found"},
      {.name = "the rename refused (a sticky folder): written in place",
       .injects = {"renameat:error=EPERM"},
       .status = 0,
       .output = "fresh"},
      // Other names of the file: written in place, so they all show the new text.
      {.name = "hard-linked", .injects = {}, .status = 0, .output = "fresh", .setup = Way::kLinked},
      {.name = "hard-linked, then a full disk",
       .injects = {"fallocate:error=ENOSPC"},
       .status = kDiskFull,
       .output = "previous",
       .setup = Way::kLinked},
      {.name = "a write of nothing",
       .injects = {outputWrite + ":retval=0"},
       .status = kPathFileAccess,
       .output = "previous"},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.injects, c.setup);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_EQ(dir.Read("out.bas"), std::string(c.output) == "fresh" ? fresh : kPrevious) << c.name;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << ": " << r.err;
    ExpectKept(r, c.name, c.setup);
  }
}

// Written in place where the file system cannot reserve room, and the file-size limit reached
// at 512 bytes: the old text is gone, and the message says the file is written only in part.
TEST_F(Faults, AWriteFailingInTheMiddleIsSaid) {
  Reset(Way::kPlain);
  const std::string run =
      "trap '' XFSZ; ulimit -f 1 && exec env ASAN_OPTIONS=detect_leaks=0"
      " strace -f -qq -o /dev/null -e inject=openat:error=EACCES:when=" +
      std::to_string(Nth("openat", "O_TMPFILE")) + " -e inject=fallocate:error=EOPNOTSUPP " +
      kQorscreen + " image.txt out.bas";
  const std::string image(600, 'x');
  dir.Write("image.txt", image + "\r\n");
  const RunResult r = RunProgram({"/bin/sh", "-c", run}, dir.path().string());
  EXPECT_EQ(r.status, kPathFileAccess) << r.err;
  EXPECT_NE(r.err.find("out.bas: Path/File access error (File too large; the file is written "
                       "only in part)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.Read("out.bas").size(), 512u);
}

}  // namespace

namespace {

// An import over an existing drawing and layer writes the two as one job: under a fault or a
// signal at any of its calls, the run leaves both old files or both new ones, except where the
// fault is at or after the drawing's rename (the new drawing beside the old layer, said); never a
// temporary file without a word.
class ImportPair : public ::testing::Test {
 protected:
  static constexpr const char* kSource = "10 CLS:COLOR 14,1:LOCATE 2,3:PRINT \"Hi\";\r\n";
  static constexpr const char* kOldDrawing = "old drawing\r\n";
  static constexpr const char* kOldLayer = "old layer\r\n";

  void SetUp() override {
    ASSERT_EQ(std::system("command -v strace >/dev/null 2>&1"), 0)
        << "strace is missing: apt-get install strace";
    Reset();
    ASSERT_EQ(Import({}).status, 0);
    newDrawing = dir.Read("form.txt");
    newLayer = dir.Read("form.col");
    ASSERT_NE(newDrawing, kOldDrawing);
    ASSERT_NE(newLayer, kOldLayer);
  }

  void Reset() {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    dir.Write("old.bas", kSource);
    dir.Write("form.txt", kOldDrawing);
    dir.Write("form.col", kOldLayer);
  }

  RunResult Import(const std::vector<std::string>& injects, const std::string& trace = "") {
    Reset();
    std::vector<std::string> argv = {
        "env", "ASAN_OPTIONS=detect_leaks=0",      "strace", "-f", "-qq",
        "-o",  trace.empty() ? "/dev/null" : trace};
    if (!trace.empty())
      argv.insert(argv.end(), {"-e",
                               "trace=%file,%desc,fchown,fchmod,flistxattr,fgetxattr,"
                               "fsetxattr,fremovexattr"});
    for (const std::string& inject : injects) argv.insert(argv.end(), {"-e", "inject=" + inject});
    argv.insert(argv.end(), {kQorscreen, "--import", "old.bas", "form.txt"});
    return RunProgram(argv, dir.path().string());
  }

  // The program's calls from its opening of the source on, each with its count among the calls
  // of its name (as strace's when= counts them) and its line.
  struct Call {
    std::string name;
    int when;
    std::string line;
  };
  std::vector<Call> OwnCalls(const std::vector<std::string>& injects) {
    Import(injects, "trace.txt");
    std::vector<Call> calls;
    std::map<std::string, int> counts;
    bool started = false;
    std::istringstream trace(dir.Read("trace.txt"));
    for (std::string line; std::getline(trace, line);) {
      std::istringstream words(line);
      std::string pid, call;
      words >> pid >> call;
      call = call.substr(0, call.find('('));
      if (call.empty() || call.find_first_of("<+-") != std::string::npos) continue;
      const int when = ++counts[call];
      started = started || line.find("\"old.bas\"") != std::string::npos;
      if (started && call != "execve" && !call.starts_with("mmap") && call != "munmap")
        calls.push_back({call, when, line});
    }
    return calls;
  }

  // The rule after a run whose fault came at calls[at]; firstRename: the index of the drawing's
  // rename in the run without faults.
  void ExpectOneJob(const RunResult& r, const std::string& what, bool beforeRename, bool signal) {
    const std::string drawing = dir.Read("form.txt"), layer = dir.Read("form.col");
    const bool oldBoth = drawing == kOldDrawing && layer == kOldLayer;
    const bool newBoth = drawing == newDrawing && layer == newLayer;
    if (r.status == 0) {
      EXPECT_TRUE(newBoth) << what << ": status 0 without both new files";
    } else if (beforeRename || signal) {
      // A signal is held off from the first rename to the second.
      EXPECT_TRUE(oldBoth || newBoth) << what << ": " << r.status << " " << r.err
                                      << ::testing::PrintToString(drawing + "|" + layer);
    } else {
      EXPECT_TRUE(oldBoth || newBoth || (drawing == newDrawing && layer == kOldLayer))
          << what << ": " << r.err;
    }
    if (r.status != 0 && r.status < 128) {
      EXPECT_NE(r.err, "") << what;
    }
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name == "old.bas" || name == "form.txt" || name == "form.col") continue;
      EXPECT_NE(r.err.find(name), std::string::npos)
          << what << ": " << name << " left without a word; " << r.err;
    }
  }

  TempDir dir;
  std::string newDrawing, newLayer;
};

// Every call of the import failed in turn (EIO, ENOSPC), and interrupted in turn by SIGTERM: with
// temporary files made without a name, and on a file system without them, where both are named
// at once and a signal removes both.
TEST_F(ImportPair, AFaultOrASignalAnywhereLeavesBothOldFilesOrBothNew) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer runtime's own calls would be failed";
  const std::vector<Call> plain = OwnCalls({});
  int tmpfileOpens = 0, first = 0, last = 0;
  for (const Call& call : plain)
    if (call.name == "openat" && call.line.find("O_TMPFILE") != std::string::npos) {
      ++tmpfileOpens;
      (first == 0 ? first : last) = call.when;
    }
  ASSERT_EQ(tmpfileOpens, 2) << "a temporary file for each output";
  // Both opens without a name refused, as a file system without them refuses them: the second
  // comes one open later, after the first temporary file's open with its name.
  const std::string noUnnamed = "openat:error=EOPNOTSUPP:when=" + std::to_string(first) + ".." +
                                std::to_string(last + 1) + "+" + std::to_string(last + 1 - first);
  int trials = 0;
  for (const bool named : {false, true}) {
    const std::vector<std::string> base =
        named ? std::vector<std::string>{noUnnamed} : std::vector<std::string>{};
    const std::vector<Call> calls = named ? OwnCalls(base) : plain;
    std::size_t rename = calls.size();
    for (std::size_t i = 0; i < calls.size() && rename == calls.size(); ++i)
      if (calls[i].name == "renameat" && calls[i].line.find("\"form.txt\"") != std::string::npos)
        rename = i;
    ASSERT_LT(rename, calls.size()) << "the drawing's rename; " << dir.Read("trace.txt");
    if (named) {
      int linked = 0;
      for (const Call& call : calls)
        linked += call.name == "openat" && call.line.find("O_EXCL") != std::string::npos;
      ASSERT_EQ(linked, 2) << "both temporary files named at once";
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const Call& call = calls[i];
      if (named && call.name == "openat") continue;  // strace takes one injection for a call
      for (const char* fault : {"error=EIO", "error=ENOSPC", "signal=SIGTERM"}) {
        std::vector<std::string> injects = base;
        injects.push_back(call.name + ":" + fault + ":when=" + std::to_string(call.when));
        const std::string what = std::string(named ? "named at once: " : "") + injects.back();
        ExpectOneJob(Import(injects), what, i < rename, fault[0] == 's');
        ++trials;
      }
    }
  }
  RecordProperty("trials", trials);
}

}  // namespace
