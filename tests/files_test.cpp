// The output file as a user's folder holds it: a failed run leaves the previous output exactly as
// it was and no temporary file behind, a signal that ends the run cleans up too, links stay
// links, permission bits stay, and devices and FIFOs are written directly.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "codes.h"
#include "errors.h"
#include "fifo.h"
#include "messages.h"
#include "programs.h"
#include "run_program.h"
#include "start_program.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kPrevious = "previous\r\n";

// Every name in a folder, hidden ones included, in order.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

fs::perms Mode(const fs::path& p) {
  return fs::symlink_status(p).permissions();
}

class Files : public ::testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kQorscreen};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, dir.path().string());
  }
  TempDir dir;
};

// Two rows are converted before each failure, so the output was already being written.
const std::string kTwoRows = "Name:\n  Phone:\n";

// A conversion that fails partway, after the image's two rows: on its third line, on a --number
// that runs out, or on reading the image. The status's message goes to the screen, and to standard
// error after the name at fault: the image's, with row 3 (as compilers write a place) when its
// third line is at fault, unless the case names another. A --utf8 fault names its column as well,
// and says why.
struct Failure {
  const char* name;
  std::string third = "";            // the image's third line
  const char* number = nullptr;      // the value of --number, when it is given
  const char* image = "image.txt";   // the name given for the image; the output is out.bas
  ErrorCode status = kTypeMismatch;  // that of the --utf8 faults
  const char* at = nullptr;          // the name at fault, when not the image's
  int column = 0;               // a --utf8 fault: the run is given --utf8 and fails at this column
  const char* lacks = nullptr;  // the character there that code page 437 lacks; none: not UTF-8
  const char* reason = "";      // the system's reason, where the message does not say it
  const char* more = "";        // the lines said after that: more faults, warnings
};

void PrintTo(const Failure& f, std::ostream* os) {
  *os << f.name;
}

// The line on standard error that a failure gives: a run with both names writes nothing else.
std::string Reports(const Failure& f) {
  std::string said = Message(f.status) + f.reason;
  if (f.column > 0)
    said += f.lacks ? std::string(" (").append(f.lacks).append(" is not in code page 437)")
                    : std::string(" (bytes that are not UTF-8)");
  if (f.at || f.third.empty())
    return "qorscreen: " + std::string(f.at ? f.at : f.image) + ": " + said + "\n" + f.more;
  std::string at = f.image + std::string(":3");
  if (f.column > 0) at.append(":").append(std::to_string(f.column));
  return at + ": error: " + said + "\n" + f.more;
}

class FailedRuns : public Files, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailedRuns, KeepThePreviousOutputAndLeaveNoTemporaryFile) {
  const Failure& f = GetParam();
  dir.Write("image.txt", kTwoRows + f.third + (f.third.empty() ? "" : "\n"));
  std::vector<std::string> args;
  if (f.number) args.push_back(std::string("--number=") + f.number);
  if (f.column > 0) args.push_back("--utf8");
  args.insert(args.end(), {f.image, "out.bas"});
  const std::string diagnostic = Reports(f);
  for (const bool previous : {true, false}) {
    if (previous) {
      dir.Write("out.bas", kPrevious);
    } else {
      fs::remove(dir.path() / "out.bas");
    }
    const RunResult r = Run(args);
    const std::string what = previous ? "over a previous output" : "with no output yet";
    EXPECT_EQ(r.status, f.status) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(r.err, diagnostic) << what;
    if (previous) {
      EXPECT_EQ(dir.Read("out.bas"), kPrevious);
      EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"image.txt", "out.bas"}));
    } else {
      EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"image.txt"}));
    }
  }
}

const Failure kFailures[] = {
    {.name = "LineTooLong", .third = std::string(32768, 'x'), .status = kOutOfStringSpace},
    // What the row would have painted is said too.
    {.name = "FaultInAWrappingRow",
     .third = "\xE2\x82\xAC" + std::string(170, '"'),
     .column = 1,
     .lacks = "U+20AC",
     .more = "image.txt:3:81: warning: text past column 80 wraps onto row 4\n"
             "image.txt:3:161: warning: text past column 80 wraps onto row 5\n"},
    {.name = "ReadError",
     .image = "/proc/self/mem",
     .status = kPathFileAccess,
     .reason = " (Input/output error)"},
    // 65520 and 65530: the second line's number is past the last one.
    {.name = "LineNumberPast65529", .number = "65520", .status = kOverflow, .at = "out.bas"},
    {.name = "NotInCodePage437", .third = "  Price: 5 €", .column = 12, .lacks = "U+20AC"},
    // Every fault is said, in order.
    {.name = "NotUtf8",
     .third = "\xBA Caf\x82 \xBA",
     .column = 1,
     .more = "image.txt:3:6: error: Type mismatch (bytes that are not UTF-8)\n"
             "image.txt:3:8: error: Type mismatch (bytes that are not UTF-8)\n"},
    {.name = "CutOffUtf8", .third = "ok \xE2\x95", .column = 4},
};

INSTANTIATE_TEST_SUITE_P(Conversion, FailedRuns, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// No temporary file appears beside a device either.
bool TemporaryInDev() {
  for (const auto& e : fs::directory_iterator("/dev"))
    if (e.path().filename().string().find(".qorscreen-") != std::string::npos) return true;
  return false;
}

TEST_F(Files, DevFullIsWrittenDirectlyAndTheFirstErrorIsReported) {
  dir.Write("image.txt", kTwoRows);
  const RunResult full = Run({"image.txt", "/dev/full"});
  EXPECT_EQ(full.status, kDiskFull);
  EXPECT_EQ(full.out, "");
  EXPECT_EQ(full.err, "qorscreen: /dev/full: Disk full\n");
  // A line too long while the pairs before it wait in the buffer: closing then finds the disk
  // full, and the line too long stays the error reported.
  dir.Write("long.txt", kTwoRows + std::string(40000, 'x') + "\n");
  const RunResult first = Run({"long.txt", "/dev/full"});
  EXPECT_EQ(first.status, kOutOfStringSpace);
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(first.err, "long.txt:3: error: Out of string space\n");
  EXPECT_FALSE(TemporaryInDev());
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"image.txt", "long.txt"}));
}

// A tmpfs of its own, in a mount namespace of its own, so nothing stays mounted after the test.
// The script gets the mount point as $1; it runs where the test may mount, and is skipped
// elsewhere.
RunResult InSmallTmpfs(const std::string& folder, const std::string& script) {
  return RunProgram(
      {"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
       "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99\n" + script, "sh", folder + "/mnt"},
      folder);
}

TEST_F(Files, DiskFullOnASmallFileSystemKeepsThePreviousOutput) {
  fs::create_directory(dir.path() / "mnt");
  if (InSmallTmpfs(dir.path().string(), "exit 0").status != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here (needs root and unshare)";
  std::string wide;  // 25 rows of 30000 bytes: the buffer goes out while rows are converted
  for (int i = 0; i < 25; ++i) wide += std::string(30000, 'w') + "\n";
  struct Case {
    const char* name;
    std::string image = kTwoRows;
    const char* fill = nullptr;  // what fills the file system first
  };
  const Case cases[] = {
      {.name = "full before the run", .fill = "dd if=/dev/zero of=\"$1/fill\" bs=4096 2>/dev/null"},
      {.name = "full while rows are written", .image = wide},
  };
  for (const Case& c : cases) {
    dir.Write("image.txt", c.image);
    for (const bool previous : {true, false}) {
      const std::string script =
          std::string(previous ? "printf 'previous\\r\\n' > \"$1/out.bas\"\n" : "") +
          (c.fill ? c.fill + std::string("\n") : "") + kQorscreen +
          " image.txt \"$1/out.bas\" >/dev/null 2>&1\n"
          "echo \"status $?\"; ls -A \"$1\"; cat \"$1/out.bas\" 2>/dev/null\n";
      const RunResult r = InSmallTmpfs(dir.path().string(), script);
      const std::string fill = c.fill ? "fill\n" : "";
      EXPECT_EQ(r.out, "status 61\n" + fill + (previous ? "out.bas\n" + kPrevious : ""))
          << c.name << (previous ? ", over a previous output" : ", no output yet") << r.err;
    }
  }
}

TEST_F(Files, SymbolicLinksStayLinksAndTheirTargetIsReplaced) {
  // The links of a case, each with what it points to: the output named is the first link, and the
  // file written is where the last one points. A target that begins with "/" stands for that file
  // of the test's folder by its absolute path; the others are relative, from links in the folder.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;
    bool targetExists = true;
  };
  const Case cases[] = {
      {.name = "beside", .links = {{"out.bas", "real.bas"}}},
      {.name = "into another folder", .links = {{"out.bas", "forms/real.bas"}}},
      {.name = "absolute, from another folder", .links = {{"forms/out.bas", "/real.bas"}}},
      {.name = "a chain of two", .links = {{"out.bas", "mid.bas"}, {"mid.bas", "forms/real.bas"}}},
      {.name = "dangling", .links = {{"out.bas", "forms/new.bas"}}, .targetExists = false},
  };
  for (const Case& c : cases) {
    TempDir d;
    const auto pointsTo = [&](const std::string& to) {
      return to.starts_with('/') ? d.path() / to.substr(1) : fs::path(to);
    };
    const std::string output = c.links.front().first;
    const std::string last = c.links.back().second;
    const std::string target = last.starts_with('/') ? last.substr(1) : last;
    fs::create_directory(d.path() / "forms");
    d.Write("image.txt", "Hi\n");
    if (c.targetExists) {
      d.Write(target, kPrevious);
      fs::permissions(d.path() / target, fs::perms(0640));
    }
    for (const auto& [link, to] : c.links) fs::create_symlink(pointsTo(to), d.path() / link);
    const RunResult r = RunProgram({kQorscreen, "image.txt", output}, d.path().string());
    EXPECT_EQ(r.status, 0) << c.name << r.err;
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(d.path() / link)) << c.name << ": " << link;
      EXPECT_EQ(fs::read_symlink(d.path() / link), pointsTo(to)) << c.name;
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d.path() / target))) << c.name;
    EXPECT_EQ(d.Read(target), "LOCATE  1,1\r\nPRINT \"Hi\";\r\n") << c.name;
    if (c.targetExists) {
      EXPECT_EQ(Mode(d.path() / target), fs::perms(0640)) << c.name;
    }
    for (const fs::path& folder : {d.path(), d.path() / "forms"})
      for (const std::string& name : Entries(folder))
        EXPECT_EQ(name.find(".qorscreen-"), std::string::npos) << c.name << ": " << name;
  }
}

TEST_F(Files, PermissionBitsAreKept) {
  dir.Write("image.txt", "Hi\n");
  for (const int mode : {0600, 0640, 0604, 0755, 0444, 0664}) {
    dir.Write("out.bas", kPrevious);
    fs::permissions(dir.path() / "out.bas", fs::perms(mode));
    const RunResult r =
        RunProgram({"/bin/sh", "-c", "umask 077; exec \"$0\" image.txt out.bas", kQorscreen},
                   dir.path().string());
    if (mode == 0444 && geteuid() != 0) {
      EXPECT_EQ(r.status, kPathFileAccess);  // a read-only output stays refused
      continue;
    }
    EXPECT_EQ(r.status, 0) << std::oct << mode << r.err;
    EXPECT_EQ(dir.Read("out.bas"), "LOCATE  1,1\r\nPRINT \"Hi\";\r\n") << std::oct << mode;
    EXPECT_EQ(Mode(dir.path() / "out.bas"), fs::perms(mode)) << std::oct << mode;
  }
  // A new output takes the usual bits less the umask.
  for (const auto& [umask, mode] : {std::pair{"022", 0644}, {"027", 0640}, {"077", 0600}}) {
    fs::remove(dir.path() / "new.bas");
    const RunResult r =
        RunProgram({"/bin/sh", "-c",
                    std::string("umask ") + umask + "; exec \"$0\" image.txt new.bas", kQorscreen},
                   dir.path().string());
    EXPECT_EQ(r.status, 0) << umask;
    EXPECT_EQ(Mode(dir.path() / "new.bas"), fs::perms(mode)) << umask;
  }
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"image.txt", "new.bas", "out.bas"}));
}

// Another user's output, written by root (a make run with sudo, say): it stays that user's, with
// its group, and gets the new text; with another name too, which shows the same text.
TEST_F(Files, AnotherUsersOutputStaysTheirs) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  dir.Write("image.txt", "Hi\n");
  for (const bool linked : {false, true}) {
    fs::remove(dir.path() / "other.bas");
    dir.Write("out.bas", kPrevious);
    ASSERT_EQ(chown((dir / "out.bas").c_str(), 65534, 65534), 0);
    if (linked) fs::create_hard_link(dir.path() / "out.bas", dir.path() / "other.bas");
    const RunResult r = RunProgram({kQorscreen, "image.txt", "out.bas"}, dir.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(stat((dir / "out.bas").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << linked;
    EXPECT_EQ(st.st_gid, 65534u) << linked;
    EXPECT_EQ(st.st_nlink, linked ? 2u : 1u);
    EXPECT_EQ(dir.Read("out.bas"), "LOCATE  1,1\r\nPRINT \"Hi\";\r\n") << linked;
    if (linked) {
      EXPECT_EQ(dir.Read("other.bas"), dir.Read("out.bas"));
    }
  }
}

TEST_F(Files, DevicesAndFifosAreWrittenDirectly) {
  dir.Write("image.txt", "Hi\n");
  const std::string source = "LOCATE  1,1\r\nPRINT \"Hi\";\r\n";
  // Standard output: the source, then the screen's text, which is empty.
  const RunResult out = Run({"image.txt", "/dev/stdout"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, source);
  // A FIFO: a reader gets the source, and the FIFO stays one.
  ASSERT_EQ(mkfifo((dir / "out.fifo").c_str(), 0644), 0);
  std::string got;
  std::thread reader([&] {
    const int fd = open((dir / "out.fifo").c_str(), O_RDONLY);
    char buf[256];
    for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    if (fd >= 0) close(fd);
  });
  const RunResult fifo = Run({"image.txt", "out.fifo"});
  reader.join();
  EXPECT_EQ(fifo.status, 0);
  EXPECT_EQ(got, source);
  EXPECT_TRUE(fs::is_fifo(dir.path() / "out.fifo"));
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"image.txt", "out.fifo"}));
}

bool TemporaryBesideOutput(const fs::path& folder) {
  for (const std::string& name : Entries(folder))
    if (name.starts_with(".out.bas.qorscreen-")) return true;
  return false;
}

TEST_F(Files, ASignalThatEndsTheRunLeavesNoTemporaryFile) {
  ASSERT_EQ(mkfifo((dir / "image.fifo").c_str(), 0644), 0);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    dir.Write("out.bas", kPrevious);
    const pid_t pid = StartProgram(
        {.argv = {kQorscreen, "image.fifo", "out.bas"}, .cwd = dir.path().string(), .inChild = [] {
           const int null = open("/dev/null", O_RDWR);
           for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
         }});
    // One row arrives and the conversion waits for the next one, the temporary file open.
    const int writer = OpenWhenPartnerIs(dir / "image.fifo", O_WRONLY);
    ASSERT_GE(writer, 0) << strsignal(sig);
    ASSERT_EQ(write(writer, "Row one\r\n", 9), 9);
    for (int i = 0; i < 500 && !TemporaryBesideOutput(dir.path()); ++i)
      std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(TemporaryBesideOutput(dir.path())) << strsignal(sig);
    kill(pid, sig);
    int st = 0;
    waitpid(pid, &st, 0);
    close(writer);
    EXPECT_EQ(ExitStatus(st), 128 + sig) << strsignal(sig);
    EXPECT_EQ(dir.Read("out.bas"), kPrevious) << strsignal(sig);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"image.fifo", "out.bas"}))
        << strsignal(sig);
  }
}

// A file or folder below base by a relative name longer than an absolute one may be: opened one
// folder at a time.
int OpenBeneath(const fs::path& base, const fs::path& relative, int flags) {
  int at = open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (auto part = relative.begin(); at >= 0 && part != relative.end(); ++part) {
    const bool last = std::next(part) == relative.end();
    const int next = openat(at, part->c_str(), last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(at);
    at = next;
  }
  return at;
}

std::string ReadBeneath(const fs::path& base, const fs::path& relative) {
  const int fd = OpenBeneath(base, relative, O_RDONLY | O_CLOEXEC);
  std::string text;
  char buf[4096];
  for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  if (fd >= 0) close(fd);
  return text;
}

std::size_t EntriesBeneath(const fs::path& base, const fs::path& relative) {
  const int fd = OpenBeneath(base, relative, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  std::size_t count = 0;
  while (const dirent* e = d ? readdir(d) : nullptr)
    if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") ++count;
  if (d) closedir(d);
  return count;
}

// Names as long as the system takes (4095 bytes, a relative one here, made through folders of 200
// bytes each): a new output, one replaced, and the image, all as short names are.
TEST_F(Files, NamesUpToTheSystemsLimitWork) {
  dir.Write("image.txt", "Hi\n");
  const std::string source = "LOCATE  1,1\r\nPRINT \"Hi\";\r\n";
  for (const std::size_t length : {4078u, 4090u, 4095u}) {
    fs::path folder;
    while (folder.string().size() + 201 + 10 < length) folder /= std::string(200, 'd');
    fs::create_directories(dir.path() / folder);
    const std::string output =
        (folder / std::string(length - folder.string().size() - 1, 'o')).string();
    ASSERT_EQ(output.size(), length);
    for (const char* turn : {"new", "replaced"}) {
      const RunResult r = RunProgram({kQorscreen, "image.txt", output}, dir.path().string());
      EXPECT_EQ(r.status, 0) << length << " " << turn << ": " << r.err;
      EXPECT_EQ(ReadBeneath(dir.path(), output), source) << length << " " << turn;
      EXPECT_EQ(EntriesBeneath(dir.path(), folder), 1u) << length << " " << turn;
    }
    // The long name as the image.
    const RunResult r = RunProgram({kQorscreen, output, "again.bas"}, dir.path().string());
    EXPECT_EQ(r.status, 0) << length << ": " << r.err;
    fs::remove_all(dir.path() / std::string(200, 'd'));
  }
}

}  // namespace
