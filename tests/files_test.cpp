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
#include <random>
#include <sstream>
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
    {.name = "LineNumberPast65529",
     .number = "65520",
     .status = kOverflow,
     .at = "out.bas",
     .reason = " (row 1 needs line number 65530, past 65529)"},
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

// A shell script run in the test's folder, with the program as $Q: what the shell's redirections
// and compound commands make of a run.
RunResult Shell(const TempDir& dir, const std::string& script) {
  // $TRACE: strace, quiet, following forks; a sanitizer's leak check cannot work under it.
  const std::string trace = "TRACE='env ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null'; ";
  return RunProgram({"/bin/sh", "-c", trace + "Q=\"$0\"; " + script, kQorscreen},
                    dir.path().string());
}

// An output name that stands for one of the process's descriptors is written through it, from
// where it stands, as "-" is: after what the shell appended or wrote before, and before what it
// writes next; another name, even one spelt as a descriptor link is, names a file.
TEST_F(Files, DescriptorsAreWrittenWhereTheyStand) {
  dir.Write("image.txt", "Hi\n");
  const std::string source = "LOCATE  1,1\r\nPRINT \"Hi\";\r\n";
  fs::create_symlink("/dev/stdout", dir.path() / "to-stdout");
  fs::create_symlink("to-stdout", dir.path() / "to-link");
  fs::create_symlink("/proc/self/fd/3", dir.path() / "to-fd3");
  struct Case {
    const char* name;
    std::string script;  // run in the folder; its result is in log.txt
    std::string log;     // what log.txt holds afterwards
  };
  const std::string before = "first line\n";
  const Case cases[] = {
      {"- appended", "$Q image.txt - >> log.txt", before + source},
      {"/dev/stdout appended", "$Q image.txt /dev/stdout >> log.txt", before + source},
      {"/proc/self/fd/1 appended", "$Q image.txt /proc/self/fd/1 >> log.txt", before + source},
      {"/dev/fd/1 appended", "$Q image.txt /dev/fd/1 >> log.txt", before + source},
      {"a link to /dev/stdout", "$Q image.txt to-stdout >> log.txt", before + source},
      {"a chain of links", "$Q image.txt to-link >> log.txt", before + source},
      {"/dev/stderr appended", "$Q image.txt /dev/stderr 2>> log.txt", before + source},
      {"/dev/fd/3 appended", "$Q image.txt /dev/fd/3 3>> log.txt", before + source},
      {"a link to /proc/self/fd/3", "$Q image.txt to-fd3 3>> log.txt", before + source},
      {"between two echoes", "{ echo a; $Q image.txt /dev/stdout; echo b; } > log.txt",
       "a\n" + source + "b\n"},
      {"twice in one redirection",
       "{ $Q image.txt /dev/stdout && $Q image.txt /dev/fd/1; } > log.txt", source + source},
  };
  for (const Case& c : cases) {
    dir.Write("log.txt", before);
    const RunResult r = Shell(dir, c.script);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(dir.Read("log.txt"), c.log) << c.name;
    for (const std::string& name : Entries(dir.path()))
      EXPECT_EQ(name.find(".qorscreen-"), std::string::npos) << c.name << ": " << name;
  }
  // A link whose name is a number is a path like any other: the file it points to is replaced,
  // and the descriptor of that number is left alone.
  fs::create_symlink("real.bas", dir.path() / "1");
  dir.Write("real.bas", kPrevious);
  dir.Write("log.txt", before);
  const RunResult numbered = Shell(dir, "$Q image.txt 1 >> log.txt");
  EXPECT_EQ(numbered.status, 0) << numbered.err;
  EXPECT_EQ(dir.Read("real.bas"), source);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "1"));
  EXPECT_EQ(dir.Read("log.txt"), before);
  // A descriptor open only for reading takes nothing, and the file behind it is not touched; the
  // image's own descriptor is the image.
  dir.Write("log.txt", before);
  const RunResult readOnly = Shell(dir, "$Q image.txt /dev/stdin < log.txt");
  EXPECT_EQ(readOnly.status, kPathFileAccess);
  EXPECT_EQ(readOnly.err,
            "qorscreen: /dev/stdin: " + Message(kPathFileAccess) + " (Bad file descriptor)\n");
  EXPECT_EQ(dir.Read("log.txt"), before);
  const RunResult image = Shell(dir, "$Q image.txt /dev/stdout >> image.txt");
  EXPECT_EQ(image.status, kFileAlreadyOpen);
  EXPECT_EQ(dir.Read("image.txt"), "Hi\n");
}

// An image named by a descriptor is read from where that descriptor stands, as "-" is: after the
// line the shell's read took, from a file as from a pipe.
TEST_F(Files, AnImageNamedByItsDescriptorIsReadFromWhereItStands) {
  dir.Write("two.txt", "skipped\nThere\n");
  fs::create_symlink("/dev/stdin", dir.path() / "from-stdin");
  const std::string source = "LOCATE  1,1\r\nPRINT \"There\";\r\n";
  for (const char* name : {"-", "/dev/stdin", "/dev/fd/0", "/proc/self/fd/0", "from-stdin"})
    for (const bool pipe : {false, true}) {
      fs::remove(dir.path() / "out.bas");
      const std::string run = std::string("{ read -r line; $Q ") + name + " out.bas; }";
      const RunResult r = Shell(dir, pipe ? "cat two.txt | " + run : run + " < two.txt");
      EXPECT_EQ(r.status, 0) << name << pipe << ": " << r.err;
      EXPECT_EQ(dir.Read("out.bas"), source) << name << (pipe ? " from a pipe" : " from a file");
    }
}

// What of a file's identity its name alone does not show: its ACL and its extended attributes.
// The new file is given them all; where one cannot be given, the old file is written in place,
// which keeps them. An ACL the folder's default would give a new file is not added.
TEST_F(Files, AclsAndAttributesAreKept) {
  dir.Write("image.txt", "Hi\n");
  dir.Write("probe", "");
  if (Shell(dir, "setfacl -m u:nobody:rw probe && setfattr -n user.note -v keep probe").status != 0)
    GTEST_SKIP() << "the file system takes no ACL or user attribute here (or setfacl, setfattr "
                    "missing: apt-get install acl attr)";
  // What getfacl and getfattr say of out.bas.
  const auto identity = [&] {
    return Shell(dir, "getfacl -cp out.bas; getfattr -d -m '' out.bas; stat -c %a out.bas").out;
  };
  struct Case {
    const char* name;
    const char* setUp;        // made in the folder after out.bas is written
    std::string inject = "";  // an strace injection for the run
    bool inPlace = false;
  };
  const Case cases[] = {
      {.name = "an ACL and an attribute",
       .setUp = "setfacl -m u:nobody:rw,g:nogroup:r out.bas && setfattr -n user.note -v keep "
                "out.bas && setfattr -n user.empty out.bas"},
      {.name = "a long attribute",
       .setUp = "setfattr -n user.long -v \"$(head -c 3000 /dev/zero | tr '\\0' x)\" out.bas"},
      {.name = "none, in a folder with a default ACL",
       .setUp = "setfacl -d -m u:nobody:rwx . && setfacl -b out.bas"},
      {.name = "an attribute that cannot be given",
       .setUp = "setfattr -n user.note -v keep out.bas",
       .inject = "fsetxattr:error=EPERM",
       .inPlace = true},
      {.name = "attributes that cannot be read",
       .setUp = "setfattr -n user.note -v keep out.bas",
       .inject = "flistxattr:error=EIO",
       .inPlace = true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Shell(dir,
                    "setfacl -k . && rm -f out.bas && printf 'old\\r\\n' > out.bas && "
                    "chmod 640 out.bas && " +
                        std::string(c.setUp))
                  .status,
              0)
        << c.name;
    const std::string before = identity();
    struct stat old {};
    ASSERT_EQ(stat((dir / "out.bas").c_str(), &old), 0);
    const std::string run = c.inject.empty()
                                ? "$Q image.txt out.bas"
                                : "$TRACE -e inject=" + c.inject + " $Q image.txt out.bas";
    const RunResult r = Shell(dir, run);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(dir.Read("out.bas"), "LOCATE  1,1\r\nPRINT \"Hi\";\r\n") << c.name;
    EXPECT_EQ(identity(), before) << c.name;
    struct stat now {};
    ASSERT_EQ(stat((dir / "out.bas").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino == old.st_ino, c.inPlace) << c.name << ": replaced or written in place";
  }
}

// Two runs writing one hard-linked output at once, the first held up right before it cuts the
// old, longer text to its length: the second waits for it, and the output is one run's whole
// text, seen through both names, never a mix of the two.
TEST_F(Files, TwoWritersInPlaceGiveOneWholeOutput) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  dir.Write("short.txt", "Short\n");
  std::string rows;
  for (int i = 0; i < 25; ++i) rows += std::string(300, static_cast<char>('a' + i)) + "\n";
  dir.Write("long.txt", rows);
  ASSERT_EQ(Run({"short.txt", "short.bas"}).status, 0);
  ASSERT_EQ(Run({"long.txt", "long.bas"}).status, 0);
  const std::string shortText = dir.Read("short.bas"), longText = dir.Read("long.bas");
  ASSERT_GT(longText.size(), 4000u);
  dir.Write("out.bas", std::string(4000, 'o'));
  fs::create_hard_link(dir.path() / "out.bas", dir.path() / "other.bas");
  const pid_t first = StartProgram(
      {.argv = {"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                "inject=ftruncate:delay_enter=1500000", kQorscreen, "short.txt", "out.bas"},
       .cwd = dir.path().string(),
       .env = {{"ASAN_OPTIONS", "detect_leaks=0"}}});
  // The first run has written its text over the old one and waits before the cut.
  for (int i = 0; i < 1000 && !dir.Read("out.bas").starts_with(shortText); ++i)
    std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(dir.Read("out.bas").starts_with(shortText));
  const RunResult second = Run({"long.txt", "other.bas"});
  int st = 0;
  waitpid(first, &st, 0);
  EXPECT_EQ(ExitStatus(st), 0);
  EXPECT_EQ(second.status, 0) << second.err;
  const std::string out = dir.Read("out.bas");
  EXPECT_TRUE(out == longText || out == shortText)
      << out.size() << " bytes, " << std::count(out.begin(), out.end(), '\0') << " NUL";
  EXPECT_EQ(dir.Read("other.bas"), out);
}

// A failure past the first byte of a file written in place says what the file now holds: the
// write's, the cut's, the close's, a file-size limit's (which ends the program by no signal).
// Over an old text longer than the new and one shorter; written by a rename, the old file stays.
TEST_F(Files, InPlaceFailuresSayWhatTheFileHolds) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  std::string rows;
  for (int i = 0; i < 9; ++i) rows += std::string(70, static_cast<char>('a' + i)) + "\n";
  dir.Write("image.txt", rows);
  ASSERT_EQ(Run({"image.txt", "fresh.bas"}).status, 0);
  const std::string fresh = dir.Read("fresh.bas");
  ASSERT_GT(fresh.size(), 600u);
  ASSERT_LT(fresh.size(), 1024u);
  const std::string longer(2000, 'L'), shorter = "old\r\n";
  // Which close (counted from 1, as strace's when= counts) is the output's, the first after the
  // text is written in place.
  dir.Write("out.bas", shorter);
  fs::create_hard_link(dir.path() / "out.bas", dir.path() / "other.bas");
  ASSERT_EQ(Shell(dir,
                  "env ASAN_OPTIONS=detect_leaks=0 strace -f -o trace.txt -e trace=close,pwrite64 "
                  "$Q image.txt out.bas")
                .status,
            0);
  int outputClose = 0;
  {
    std::istringstream trace(dir.Read("trace.txt"));
    int closes = 0;
    bool written = false;
    for (std::string line; outputClose == 0 && std::getline(trace, line);) {
      if (line.find(" close(") != std::string::npos) ++closes;
      if (written && line.find(" close(") != std::string::npos) outputClose = closes;
      written = written || line.find(" pwrite64(") != std::string::npos;
    }
  }
  ASSERT_GT(outputClose, 0);
  const std::string closeFails = "close:error=EIO:when=" + std::to_string(outputClose);
  const std::string inPart = " the file is written only in part)\n";
  struct Case {
    const char* name;
    std::string run;  // the shell's command, the output out.bas
    std::string previous;
    int status;
    std::string said;    // standard error
    std::string holds;   // what out.bas holds afterwards
    bool linked = true;  // written in place
  };
  const std::string trace = "$TRACE -e inject=";
  const std::string run = " $Q image.txt out.bas";
  const std::string access = "qorscreen: out.bas: " + Message(kPathFileAccess);
  const Case cases[] = {
      {"the cut fails", trace + "ftruncate:error=EIO" + run, longer, kPathFileAccess,
       access + " (Input/output error;" + inPart, fresh + longer.substr(fresh.size())},
      {"no cut to fail", trace + "ftruncate:error=EIO" + run, shorter, 0, "", fresh},
      {"the close fails", trace + closeFails + run, longer, kPathFileAccess,
       access + " (Input/output error;" + inPart, fresh},
      {"the close fails, nothing to cut", trace + closeFails + run, shorter, kPathFileAccess,
       access + " (Input/output error;" + inPart, fresh},
      {"the file-size limit", "ulimit -f 1 &&" + run, longer, kPathFileAccess,
       access + " (File too large;" + inPart, fresh.substr(0, 512) + longer.substr(512)},
      {"the file-size limit, a shorter old text", "ulimit -f 1 &&" + run, shorter, kPathFileAccess,
       access + " (File too large;" + inPart, fresh.substr(0, 512)},
      {"the file-size limit, replaced", "ulimit -f 1 &&" + run, longer, kPathFileAccess,
       access + " (File too large)\n", longer, false},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename() != "image.txt") fs::remove(e.path());
    dir.Write("out.bas", c.previous);
    if (c.linked) fs::create_hard_link(dir.path() / "out.bas", dir.path() / "other.bas");
    const RunResult r = Shell(dir, c.run);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_EQ(r.err, c.said) << c.name;
    EXPECT_EQ(dir.Read("out.bas"), c.holds) << c.name;
    if (c.linked) {
      EXPECT_EQ(dir.Read("other.bas"), c.holds) << c.name;
    }
    EXPECT_EQ(Entries(dir.path()).size(), c.linked ? 3u : 2u) << c.name;
  }
}

bool TemporaryBesideOutput(const fs::path& folder) {
  for (const std::string& name : Entries(folder))
    if (name.starts_with(".out.bas.qorscreen-")) return true;
  return false;
}

// Whether the process holds a file without a name (made so, or removed) open.
bool HoldsAFileWithoutAName(pid_t pid) {
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fds, ec))
    if (fs::read_symlink(e.path(), ec).string().ends_with(" (deleted)")) return true;
  return false;
}

// The process that strace (pid) runs.
pid_t TracedBy(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

// Which open (counted from 1, as strace's when= counts) of a run over an existing output is the
// one that makes the temporary file without a name. The image is said to be a drawing, so that no
// look at its content (made for a regular file, not for a FIFO) shifts the count.
int UnnamedOpen(const TempDir& dir) {
  dir.Write("probe.txt", "Hi\n");
  dir.Write("probe.bas", kPrevious);
  const RunResult r =
      RunProgram({"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-qq", "-o", "probe.trace", "-e",
                  "trace=openat", kQorscreen, "--from=text", "probe.txt", "probe.bas"},
                 dir.path().string());
  std::istringstream trace(dir.Read("probe.trace"));
  int n = 0;
  for (std::string line; r.status == 0 && std::getline(trace, line);)
    if (line.starts_with("openat(") && (++n, line.find("O_TMPFILE") != std::string::npos)) break;
  for (const char* name : {"probe.txt", "probe.bas", "probe.trace"}) fs::remove(dir.path() / name);
  return n;
}

// A signal that ends the run while the temporary file is open: a file without a name goes with the
// program, and one named at once (where the file system refuses files without a name, as strace
// makes it here) is removed by the signal's handling.
TEST_F(Files, ASignalThatEndsTheRunLeavesNoTemporaryFile) {
  ASSERT_EQ(mkfifo((dir / "image.fifo").c_str(), 0644), 0);
  const bool traced = std::system("command -v strace >/dev/null 2>&1") == 0;
  const int open = traced ? UnnamedOpen(dir) : 0;
  for (const bool named : {false, true})
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
      if (named && !traced) {
        ADD_FAILURE() << "strace is missing: apt-get install strace";
        break;
      }
      const std::string what = std::string(strsignal(sig)) + (named ? ", named" : ", unnamed");
      dir.Write("out.bas", kPrevious);
      std::vector<std::string> argv = {kQorscreen, "--from=text", "image.fifo", "out.bas"};
      if (named)
        argv.insert(argv.begin(), {"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                   "inject=openat:error=EOPNOTSUPP:when=" + std::to_string(open)});
      const pid_t pid = StartProgram({.argv = argv, .cwd = dir.path().string(), .inChild = [] {
                                        const int null = ::open("/dev/null", O_RDWR);
                                        for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
                                      }});
      // One row arrives and the conversion waits for the next one, the temporary file open.
      const int writer = OpenWhenPartnerIs(dir / "image.fifo", O_WRONLY);
      ASSERT_GE(writer, 0) << what;
      ASSERT_EQ(write(writer, "Row one\r\n", 9), 9);
      const pid_t program = named ? TracedBy(pid) : pid;
      const auto ready = [&] {
        return named ? TemporaryBesideOutput(dir.path()) : HoldsAFileWithoutAName(program);
      };
      for (int i = 0; i < 500 && !ready(); ++i) std::this_thread::sleep_for(10ms);
      EXPECT_TRUE(ready()) << what;
      EXPECT_EQ(TemporaryBesideOutput(dir.path()), named) << what;
      kill(program, sig);
      int st = 0;
      waitpid(pid, &st, 0);
      close(writer);
      EXPECT_EQ(ExitStatus(st), 128 + sig) << what;
      EXPECT_EQ(dir.Read("out.bas"), kPrevious) << what;
      EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"image.fifo", "out.bas"})) << what;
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

namespace {

// A drawing that exercises what a conversion says about its rows: tabs, UTF-8 and bytes that are
// not, control bytes that move the cursor or clear the screen, quotes, rows long enough to wrap,
// rows painted over by later ones, a Ctrl-Z with text after it, rows past the 25th.
std::string RandomDrawing(std::mt19937& random) {
  static const std::vector<std::string> pieces = {"Name:",    "  ",
                                                  "\t",       "\t\t",
                                                  "\"",       "\xE2\x95\x90",
                                                  "\xC3\xA9", "\xE9",
                                                  "\x1C",     "\x1D",
                                                  "\x0C",     "\x1E",
                                                  "\x07",     "\x08",
                                                  "\x0B",     std::string(70, 'x'),
                                                  "abc",      "\xE2\x94\x80\t"};
  std::string drawing;
  const int rows = std::uniform_int_distribution<int>(0, 30)(random);
  for (int r = 0; r < rows; ++r) {
    const int n = std::uniform_int_distribution<int>(0, 8)(random);
    for (int i = 0; i < n; ++i)
      drawing += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    drawing += random() % 4 == 0 ? "\n" : "\r\n";
  }
  if (random() % 8 == 0)
    drawing +=
        "\x1A"
        "after\r\n";
  return drawing;
}

}  // namespace

// A conversion whose output is written as a new file reads the image's rows as it converts them
// and lets go of those it no longer needs; one written in place (a file with another name) reads
// the image whole first. The two say the same, in the same order, with the same places in every
// unit, end with the same status and write the same bytes.
TEST_F(Files, RowsReadAsConvertedSayWhatTheWholeImageSays) {
  std::mt19937 random(20261226);
  const std::vector<std::vector<std::string>> optionSets = {
      {}, {"--utf8"}, {"--column-unit=byte"}, {"--utf8", "--column-unit=byte"}, {"--number"}};
  int differed = 0;
  for (int n = 0; n < 60; ++n) {
    dir.Write("image.txt", RandomDrawing(random));
    for (const auto& options : optionSets) {
      std::vector<std::string> args = options;
      args.insert(args.end(), {"image.txt", "new.bas"});
      fs::remove(dir.path() / "new.bas");
      const RunResult streamed = Run(args);
      dir.Write("linked.bas", kPrevious);
      fs::remove(dir.path() / "other-name.bas");
      fs::create_hard_link(dir.path() / "linked.bas", dir.path() / "other-name.bas");
      args.back() = "linked.bas";
      const RunResult whole = Run(args);
      const std::string what = "drawing " + std::to_string(n) + " with" +
                               (options.empty() ? std::string(" no options") : " " + options[0]);
      EXPECT_EQ(streamed.status, whole.status) << what;
      std::string said = whole.err;
      for (std::size_t at; (at = said.find("linked.bas")) != std::string::npos;)
        said.replace(at, 10, "new.bas");
      EXPECT_EQ(streamed.err, said) << what;
      if (whole.status == 0) {
        EXPECT_EQ(dir.Read("new.bas"), dir.Read("linked.bas")) << what;
      }
      differed += streamed.err != said;
    }
  }
  EXPECT_EQ(differed, 0);
}
