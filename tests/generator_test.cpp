// The generator run as a user runs it from a script: no terminal, names on the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include "codes.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

const std::string kQorscreen = QORSCREEN_BIN;

class Generator : public ::testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv{kQorscreen};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, dir.path().string(), input);
  }
  TempDir dir;
};

TEST_F(Generator, WorkedExample) {
  dir.Write("image.txt", "Add customers\r\n\r\n    2. Name\r\n   \r\n  4. City   \r\n");
  ASSERT_EQ(dir.Read("image.txt").size(), 49u);
  const RunResult r = Run({"image.txt", "out.bas"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");  // the cleared screen holds nothing
  const std::string expected =
      "LOCATE  1,1\r\nPRINT \"Add customers\";\r\nLOCATE  3,1\r\nPRINT TAB( 5);\"2. Name\";\r\n"
      "LOCATE  5,1\r\nPRINT TAB( 3);\"4. City\";\r\n";
  EXPECT_EQ(expected.size(), 115u);
  EXPECT_EQ(dir.Read("out.bas"), expected);
}

TEST_F(Generator, OnlyTheFirst25LinesAndRowsKeepTheirNumbers) {
  std::string rows;
  for (int i = 1; i <= 30; ++i) rows += "row" + std::to_string(i) + "\r";
  dir.Write("cr.txt", rows);
  EXPECT_EQ(Run({"cr.txt", "cr.bas"}).status, 0);
  const std::string out = dir.Read("cr.bas");
  EXPECT_NE(out.find("LOCATE  25,1\r\nPRINT \"row25\";\r\n"), std::string::npos);
  EXPECT_EQ(out.find("row26"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 16), "PRINT \"row25\";\r\n");
}

TEST_F(Generator, EmptyImageEmptiesAnExistingOutput) {
  dir.Write("empty.txt",
            "\x1A"
            "LOCATE");
  dir.Write("out.bas", "old contents");
  EXPECT_EQ(Run({"empty.txt", "out.bas"}).status, 0);
  EXPECT_TRUE(dir.Exists("out.bas"));
  EXPECT_EQ(dir.Read("out.bas"), "");
}

TEST_F(Generator, NamesKeepTheirCaseAndSlashesSeparateDirectories) {
  std::filesystem::create_directories(dir.path() / "forms");
  std::filesystem::create_directories(dir.path() / "out");
  dir.Write("forms/Form.txt", "Hi\r\n");
  EXPECT_EQ(Run({"forms/Form.txt", "out/Form.bas"}).status, 0);
  EXPECT_EQ(dir.Read("out/Form.bas"), "LOCATE  1,1\r\nPRINT \"Hi\";\r\n");
}

TEST_F(Generator, QuotesAreWrittenAsChrItems) {
  dir.Write("q.txt", "Say \"hi\"\r\n");
  EXPECT_EQ(Run({"q.txt", "q.bas"}).status, 0);
  EXPECT_EQ(dir.Read("q.bas"), "LOCATE  1,1\r\nPRINT \"Say \";CHR$(34);\"hi\";CHR$(34);\r\n");
}

struct Fault {
  const char* name;
  std::vector<std::string> args;
  ErrorCode status;
  const char* message;
  const char* diagnostic;  // the line on standard error
};

void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.name;
}

class GeneratorFaults : public Generator, public ::testing::WithParamInterface<Fault> {};

TEST_P(GeneratorFaults, ExitStatusMessageAndTheImageKept) {
  dir.Write("image.txt", "keep me\r\n");
  std::filesystem::create_directory(dir.path() / "sub");
  ASSERT_EQ(symlink("image.txt", (dir / "link.txt").c_str()), 0);
  const Fault& f = GetParam();
  const RunResult r = Run(f.args);
  EXPECT_EQ(r.status, f.status);
  EXPECT_EQ(r.out, std::string(f.message) + "\n");
  EXPECT_EQ(r.err, std::string(f.diagnostic) + "\n");
  EXPECT_EQ(dir.Read("image.txt"), "keep me\r\n");
  EXPECT_FALSE(dir.Exists("out.bas"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, GeneratorFaults,
    ::testing::Values(
        Fault{.name = "MissingImage",
              .args = {"missing.txt", "out.bas"},
              .status = kFileNotFound,
              .message = "File not found",
              .diagnostic = "qorscreen: missing.txt: File not found"},
        Fault{.name = "MissingDirectory",
              .args = {"nodir/a.txt", "out.bas"},
              .status = kPathNotFound,
              .message = "Path not found",
              .diagnostic = "qorscreen: nodir/a.txt: Path not found"},
        Fault{.name = "MissingOutputDirectory",
              .args = {"image.txt", "nodir/out.bas"},
              .status = kPathNotFound,
              .message = "Path not found",
              .diagnostic = "qorscreen: nodir/out.bas: Path not found"},
        Fault{.name = "DirectoryAsImage",
              .args = {"sub", "out.bas"},
              .status = kPathFileAccess,
              .message = "Path/File access error",
              .diagnostic = "qorscreen: sub: Path/File access error"},
        Fault{.name = "DirectoryAsOutput",
              .args = {"image.txt", "sub"},
              .status = kPathFileAccess,
              .message = "Path/File access error",
              .diagnostic = "qorscreen: sub: Path/File access error"},
        Fault{.name = "SameFile",
              .args = {"image.txt", "image.txt"},
              .status = kFileAlreadyOpen,
              .message = "File already open",
              .diagnostic = "qorscreen: image.txt: File already open"},
        Fault{.name = "SameFileThroughLink",
              .args = {"image.txt", "link.txt"},
              .status = kFileAlreadyOpen,
              .message = "File already open",
              .diagnostic = "qorscreen: link.txt: File already open"},
        Fault{.name = "FullDisk",
              .args = {"image.txt", "/dev/full"},
              .status = kDiskFull,
              .message = "Disk full",
              .diagnostic = "qorscreen: /dev/full: Disk full"},
        Fault{.name = "ReadError",
              .args = {"/proc/self/mem", "out.bas"},
              .status = kPathFileAccess,
              .message = "Path/File access error",
              .diagnostic = "qorscreen: /proc/self/mem: Path/File access error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Generator, RunningProgramAsOutputIsBusy) {
  dir.Write("image.txt", "x\r\n");
  std::filesystem::copy_file("/bin/sleep", dir.path() / "busy");
  const RunResult r = RunProgram(
      {"/bin/sh", "-c",
       "./busy 5 & sleep 0.2; " + kQorscreen + " image.txt busy; s=$?; kill $!; exit $s"},
      dir.path().string());
  EXPECT_EQ(r.status, kPermissionDenied);
  EXPECT_EQ(r.out, "Permission denied\n");
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "busy"),
            std::filesystem::file_size("/bin/sleep"));
}

TEST_F(Generator, NoFreeFileHandle) {
#ifdef QORSCREEN_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
  dir.Write("image.txt", "x\r\n");
  // Descriptors up to 30 are taken and 31 is the last: the image gets it, the output finds none.
  const std::string hold =
      "import os, resource, sys\n"
      "resource.setrlimit(resource.RLIMIT_NOFILE, (32, 32))\n"
      "while True:\n"
      "    fd = os.open('/dev/null', os.O_RDONLY)\n"
      "    os.set_inheritable(fd, True)\n"
      "    if fd >= 30: break\n"
      "os.execv(sys.argv[1], sys.argv[1:])\n";
  const RunResult r = RunProgram(
      {"/usr/bin/python3", "-c", hold, kQorscreen, "image.txt", "out.bas"}, dir.path().string());
  EXPECT_EQ(r.status, kTooManyFiles);
  EXPECT_EQ(r.out, "Too many files\n");
  EXPECT_FALSE(dir.Exists("out.bas"));
}

TEST_F(Generator, ReadOnlyOutputIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write to any file";
  dir.Write("image.txt", "x\r\n");
  dir.Write("ro.bas", "old");
  std::filesystem::permissions(dir.path() / "ro.bas", std::filesystem::perms::owner_read);
  const RunResult r = Run({"image.txt", "ro.bas"});
  EXPECT_EQ(r.status, kPathFileAccess);
  EXPECT_EQ(dir.Read("ro.bas"), "old");
}

TEST_F(Generator, MissingNameWithNoKeyboardEndsWithError62) {
  const RunResult r = Run({});
  EXPECT_EQ(r.status, kInputPastEnd);
  EXPECT_NE(r.out.find("Input past end of file"), std::string::npos);
  EXPECT_EQ(r.err, "qorscreen: Input past end of file\n");  // no file concerned
}

TEST_F(Generator, KeysFromAPipeAcceptBothDefaults) {
  dir.Write("SCREEN.TXT", "  Hi\r\n");
  const RunResult r = Run({}, "\r\r");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.Read("SCREEN.BAS"), "LOCATE  1,1\r\nPRINT TAB( 3);\"Hi\";\r\n");
  // The screen's text at the end: both prompts with the accepted names.
  EXPECT_EQ(r.out, "\n\nImage file name:   SCREEN.TXT\n\nOutput file name:  SCREEN.BAS\n");
}

TEST_F(Generator, EscapeFromAPipeCreatesNothing) {
  const RunResult r = Run({}, "\r\x1b");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(dir.Exists("SCREEN.BAS"));
}

TEST_F(Generator, HelpAndVersionTouchNothing) {
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: qorscreen [OPTION]... [IMAGE [OUTPUT]]"), std::string::npos);
  const RunResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("qorscreen ") + QORSCREEN_VERSION + "\n");
  // An ordinary option: anywhere among the names, and the names are then not used.
  const RunResult among = Run({"image.txt", "--help", "out.bas"});
  EXPECT_EQ(among.status, 0);
  EXPECT_EQ(among.out, help.out);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // After "--" it is a name like any other.
  const RunResult name = Run({"--", "--help", "out.bas"});
  EXPECT_EQ(name.status, kFileNotFound);
  EXPECT_EQ(name.out, "File not found\n");
  EXPECT_EQ(name.err, "qorscreen: --help: File not found\n");
}

}  // namespace
