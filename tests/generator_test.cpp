// The generator run as a user runs it from a script: no terminal, names on the command line.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "codes.h"
#include "errors.h"
#include "face.h"
#include "image_rows.h"
#include "messages.h"
#include "programs.h"
#include "run_program.h"
#include "source_model.h"
#include "start_program.h"
#include "temp_dir.h"

namespace {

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

struct ImageCase {
  const char* name;
  std::string image;
  std::string source;    // the exact output
  std::string err = "";  // the warnings
};

void PrintTo(const ImageCase& c, std::ostream* os) {
  *os << c.name;
}

class GeneratorImages : public Generator, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(GeneratorImages, ExactSource) {
  dir.Write("image.txt", GetParam().image);
  const RunResult r = Run({"image.txt", "out.bas"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, GetParam().err);
  EXPECT_EQ(dir.Read("out.bas"), GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, GeneratorImages,
    ::testing::Values(
        ImageCase{.name = "CrLf",
                  .image = "Add customers\r\n\r\n    2. Name\r\n",
                  .source = "LOCATE  1,1\r\nPRINT \"Add customers\";\r\n"
                            "LOCATE  3,1\r\nPRINT TAB( 5);\"2. Name\";\r\n"},
        ImageCase{.name = "Lf",
                  .image = "  Name:\n  Phone:\n",
                  .source = "LOCATE  1,1\r\nPRINT TAB( 3);\"Name:\";\r\n"
                            "LOCATE  2,1\r\nPRINT TAB( 3);\"Phone:\";\r\n"},
        ImageCase{.name = "Cr",
                  .image = "one\r\rthree\r",
                  .source = "LOCATE  1,1\r\nPRINT \"one\";\r\nLOCATE  3,1\r\nPRINT \"three\";\r\n"},
        // CR LF and LF CR each count once; the last line has none.
        ImageCase{.name = "Mixed",
                  .image = "a\r\nb\nc\rd\n\re\n\n\rf",
                  .source = "LOCATE  1,1\r\nPRINT \"a\";\r\nLOCATE  2,1\r\nPRINT \"b\";\r\n"
                            "LOCATE  3,1\r\nPRINT \"c\";\r\nLOCATE  4,1\r\nPRINT \"d\";\r\n"
                            "LOCATE  5,1\r\nPRINT \"e\";\r\nLOCATE  7,1\r\nPRINT \"f\";\r\n"},
        // Trailing blanks go; rows past 25 are not converted, which is said at the first that
        // is not blank.
        ImageCase{
            .name = "LfTrailingBlanksPast25Rows",
            .image = "top   \n\n  mid  \n   \n" + Lines(20, "", "\n") + "end  \nrow 26\nrow 27\n",
            .source = "LOCATE  1,1\r\nPRINT \"top\";\r\nLOCATE  3,1\r\nPRINT TAB( 3);\"mid\";\r\n"
                      "LOCATE  25,1\r\nPRINT \"end\";\r\n",
            .err = "image.txt:26: warning: rows after the 25th are not converted: the screen has "
                   "25\n"},
        ImageCase{.name = "LfBlank25thRowEndsTheReading",
                  .image = Lines(24, "", "\n") + "\n  \n \nrow 28\n",
                  .source = "",
                  .err = "image.txt:28: warning: rows after the 25th are not converted: the "
                         "screen has 25\n"},
        ImageCase{.name = "BlankRowsPast25",
                  .image = Lines(25, "x", "\n") + "\n  \n\n",
                  .source =
                      [] {
                        std::string source;
                        for (int row = 1; row <= 25; ++row)
                          source += "LOCATE  " + std::to_string(row) + ",1\r\nPRINT \"x\";\r\n";
                        return source;
                      }()},
        // The Ctrl-Z ends the image, which is said where text follows it.
        ImageCase{.name = "NulDroppedCtrlZEnds",
                  .image = std::string("a\0b\nc\x1A", 6) + "d\n",
                  .source = "LOCATE  1,1\r\nPRINT \"ab\";\r\nLOCATE  2,1\r\nPRINT \"c\";\r\n",
                  .err = "image.txt:2:2: warning: text after this Ctrl-Z byte is not converted: "
                         "it ends the image\n"},
        ImageCase{.name = "CtrlZAtTheEndOfALine",
                  .image = "ab\r\n\x1A\r\n  \x1A\x1A\r\nz",
                  .source = "LOCATE  1,1\r\nPRINT \"ab\";\r\n",
                  .err = "image.txt:2:1: warning: text after this Ctrl-Z byte is not converted: "
                         "it ends the image\n"},
        ImageCase{.name = "OnlyLineEndsAfterCtrlZ",
                  .image = "ab\x1A\r\n  \x1A\x1A\r\n",
                  .source = "LOCATE  1,1\r\nPRINT \"ab\";\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a user meets: names as the shell hands them over, blanks and empty words included.
TEST_F(Generator, EachArgumentIsOneName) {
  dir.Write("my", "not me\r\n");
  dir.Write("form.txt", "nor me\r\n");
  dir.Write("my form.txt", "Me\n");
  const RunResult r = Run({"my form.txt", "out put.bas"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(dir.Read("out put.bas"), "LOCATE  1,1\r\nPRINT \"Me\";\r\n");
  EXPECT_EQ(dir.Read("my"), "not me\r\n");
  EXPECT_EQ(dir.Read("form.txt"), "nor me\r\n");
  EXPECT_FALSE(dir.Exists("out"));
  EXPECT_FALSE(dir.Exists("put.bas"));
}

// More names than two is a mistake of the command line (a glob that matched three drawings would
// otherwise have the second overwritten): nothing is opened.
TEST_F(Generator, AThirdNameIsAUsageError) {
  dir.Write("a.txt", "A\n");
  dir.Write("b.txt", "B\n");
  const RunResult r = Run({"a.txt", "b.txt", "c.txt"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "qorscreen: extra operand 'c.txt'\nTry 'qorscreen --help' for more information.\n");
  EXPECT_EQ(dir.Read("b.txt"), "B\n");
  EXPECT_EQ(Run({"a.txt", "--number", "b.bas", "it's\n"}).err,
            "qorscreen: extra operand 'it'\\''s'$'\\n'\nTry 'qorscreen --help' for more "
            "information.\n");
  EXPECT_FALSE(dir.Exists("b.bas"));
}

// An empty name is a missing one: its prompt runs, and with keys from a pipe an empty line takes
// the default. Without a terminal nothing is written to prompt, and standard output stays empty.
TEST_F(Generator, AnEmptyArgumentIsAMissingName) {
  struct Case {
    std::vector<std::string> args;
    const char* output = "SCREEN.BAS";  // the file written
  };
  const Case cases[] = {
      {.args = {"", "out.bas"}, .output = "out.bas"},
      {.args = {"in.txt", ""}},
      {.args = {"", ""}},
  };
  for (const Case& c : cases) {
    TempDir fresh;
    fresh.Write("SCREEN.TXT", "Default\n");
    fresh.Write("in.txt", "Given\n");
    const RunResult r =
        RunProgram({kQorscreen, c.args[0], c.args[1]}, fresh.path().string(), "\n\n");
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(r.err, "") << what;
    EXPECT_EQ(fresh.Read(c.output), c.args[0].empty() ? "LOCATE  1,1\r\nPRINT \"Default\";\r\n"
                                                      : "LOCATE  1,1\r\nPRINT \"Given\";\r\n")
        << what;
  }
}

// Names that come as lines are taken as typed, every byte of them: UTF-8, blanks, quotes; an empty
// line takes the default, a CR LF ends a line as a LF does, and a lone Esc ends the program.
TEST_F(Generator, NamesFromAPipeAreTheLinesAsTyped) {
  struct Case {
    const char* name;
    std::string input;
    const char* image = nullptr;   // the image made for the run
    const char* output = nullptr;  // the file that must hold the source
    int status = 0;
  };
  const Case cases[] = {
      {.name = "utf8",
       .input = "b\u00E4ckerei.txt\nB\u00E4ckerei.bas\n",
       .image = "b\u00E4ckerei.txt",
       .output = "B\u00E4ckerei.bas"},
      {.name = "blanks and quotes",
       .input = " my 'form'.txt \r\nout \"1\".bas\r\n",
       .image = " my 'form'.txt ",
       .output = "out \"1\".bas"},
      {.name = "empty line",
       .input = "\nnamed.bas\n",
       .image = "SCREEN.TXT",
       .output = "named.bas"},
      {.name = "no line end at the end",
       .input = "in.txt\nlast.bas",
       .image = "in.txt",
       .output = "last.bas"},
      {.name = "Esc", .input = "in.txt\n\x1b\n", .image = "in.txt", .status = 1},
  };
  for (const Case& c : cases) {
    TempDir fresh;
    fresh.Write(c.image, "Hi\n");
    const RunResult r = RunProgram({kQorscreen}, fresh.path().string(), c.input);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    if (c.output) {
      EXPECT_EQ(fresh.Read(c.output), "LOCATE  1,1\r\nPRINT \"Hi\";\r\n") << c.name;
    } else {
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fresh.path()), {}), 1) << c.name;
    }
  }
}

TEST_F(Generator, NumberedLinesExactly) {
  // The source of the image without numbers, line by line: each numbered line is one of these
  // after its number and a blank.
  const std::string unnumbered[] = {"LOCATE  1,1", "PRINT \"Add customers\";", "LOCATE  3,1",
                                    "PRINT TAB( 5);\"2. Name\";"};
  struct Case {
    std::vector<std::string> options;
    std::vector<int> numbers;  // of the four lines
  };
  const Case cases[] = {
      {.options = {"--number"}, .numbers = {10, 20, 30, 40}},
      {.options = {"--number=100"}, .numbers = {100, 110, 120, 130}},
      {.options = {"--number=0,1"}, .numbers = {0, 1, 2, 3}},
      // The last number that fits: 65529.
      {.options = {"--number=65499,10"}, .numbers = {65499, 65509, 65519, 65529}},
      // Together with --utf8, in either order.
      {.options = {"--utf8", "--number=5,5"}, .numbers = {5, 10, 15, 20}},
      {.options = {"--number=5,5", "--utf8"}, .numbers = {5, 10, 15, 20}},
  };
  dir.Write("image.txt", "Add customers\n\n    2. Name\n");
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"image.txt", "out.bas"});
    std::string source;
    for (std::size_t i = 0; i < c.numbers.size(); ++i)
      source += std::to_string(c.numbers[i]) + " " + unnumbered[i] + "\r\n";
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 0) << ::testing::PrintToString(c.options);
    EXPECT_EQ(dir.Read("out.bas"), source) << ::testing::PrintToString(c.options);
  }
  // An empty image numbers nothing, whatever the start.
  dir.Write("empty.txt", "\n\n");
  EXPECT_EQ(Run({"--number=65529,65529", "empty.txt", "out.bas"}).status, 0);
  EXPECT_EQ(dir.Read("out.bas"), "");
}

TEST_F(Generator, Utf8ImageBecomesCodePage437) {
  dir.Write("box.txt",
            "\xEF\xBB\xBF"  // a byte-order mark, as some editors write
            "╔══════╗\n"
            "║ Café ║\n"
            "╚══════╝\n"
            "  Größe: ½ ñ Ü  ░▒▓█ ┌─┐ →\n");
  const RunResult r = Run({"--utf8", "box.txt", "box.bas"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(dir.Read("box.bas"),
            "LOCATE  1,1\r\nPRINT \"\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB\";\r\n"
            "LOCATE  2,1\r\nPRINT \"\xBA Caf\x82 \xBA\";\r\n"
            "LOCATE  3,1\r\nPRINT \"\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC\";\r\n"
            "LOCATE  4,1\r\nPRINT TAB( 3);\"Gr\x94\xE1"
            "e: \xAB \xA4 \x9A  \xB0\xB1\xB2\xDB \xDA\xC4\xBF \";CHR$(26);\r\n");
  // Without the option the bytes go through unchanged.
  EXPECT_EQ(Run({"box.txt", "raw.bas"}).status, 0);
  EXPECT_NE(dir.Read("raw.bas").find("PRINT \"\xEF\xBB\xBF\xE2\x95\x94"), std::string::npos);
}

TEST_F(Generator, WrongOptionsOpenNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  };
  const Case cases[] = {
      {.args = {"--bogus", "missing.txt", "out.bas"}, .problem = "unrecognized option '--bogus'"},
      {.args = {"missing.txt", "out.bas", "-x"}, .problem = "invalid option -- 'x'"},
      {.args = {"--utf8=yes", "missing.txt", "out.bas"},
       .problem = "option '--utf8' doesn't allow an argument"},
      {.args = {"--number=65530", "missing.txt", "out.bas"},
       .problem = "invalid --number value '65530': START is 0 to 65529, STEP 1 to 65529"},
      {.args = {"missing.txt", "--number=10,x", "out.bas"},
       .problem = "invalid --number value '10,x': START is 0 to 65529, STEP 1 to 65529"},
      {.args = {"--bogus"}, .problem = "unrecognized option '--bogus'"},  // no prompt either
  };
  dir.Write("out.bas", "previous\r\n");
  for (const Case& c : cases) {
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.problem;  // not 53: the image was never opened
    EXPECT_EQ(r.out, "") << c.problem;    // nothing drawn
    EXPECT_EQ(r.err, std::string("qorscreen: ") + c.problem +
                         "\nTry 'qorscreen --help' for more information.\n");
    EXPECT_EQ(dir.Read("out.bas"), "previous\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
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

// A run refused over one of its files, named image.txt and out.bas unless the case gives the name
// at fault. Standard error gets the status's message after that name (the output's when the case
// gives one, otherwise the image's) and the system's reason where it says more; nothing else is
// written.
struct Fault {
  const char* name;
  const char* image = "image.txt";
  const char* output = nullptr;  // out.bas when not given
  ErrorCode status;
  const char* reason = "";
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
  const RunResult r = Run({f.image, f.output ? f.output : "out.bas"});
  EXPECT_EQ(r.status, f.status);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "qorscreen: " + std::string(f.output ? f.output : f.image) + ": " +
                       Message(f.status) + f.reason + "\n");
  EXPECT_EQ(dir.Read("image.txt"), "keep me\r\n");
  EXPECT_FALSE(dir.Exists("out.bas"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, GeneratorFaults,
    ::testing::Values(
        Fault{.name = "MissingImage", .image = "missing.txt", .status = kFileNotFound},
        Fault{.name = "MissingDirectory", .image = "nodir/a.txt", .status = kPathNotFound},
        Fault{.name = "MissingOutputDirectory", .output = "nodir/out.bas", .status = kPathNotFound},
        Fault{.name = "DirectoryAsImage",
              .image = "sub",
              .status = kPathFileAccess,
              .reason = " (Is a directory)"},
        Fault{.name = "DirectoryAsOutput",
              .output = "sub",
              .status = kPathFileAccess,
              .reason = " (Is a directory)"},
        Fault{.name = "SameFile", .output = "image.txt", .status = kFileAlreadyOpen},
        Fault{.name = "SameFileThroughLink", .output = "link.txt", .status = kFileAlreadyOpen},
        Fault{.name = "FullDisk", .output = "/dev/full", .status = kDiskFull},
        Fault{.name = "ReadError",
              .image = "/proc/self/mem",
              .status = kPathFileAccess,
              .reason = " (Input/output error)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Generator, RunningProgramAsOutputIsBusy) {
  dir.Write("image.txt", "x\r\n");
  std::filesystem::copy_file("/bin/sleep", dir.path() / "busy");
  const RunResult r = RunProgram(
      {"/bin/sh", "-c",
       "./busy 5 & sleep 0.2; " + kQorscreen + " image.txt busy; s=$?; kill $!; exit $s"},
      dir.path().string());
  EXPECT_EQ(r.status, kPermissionDenied);
  EXPECT_EQ(r.err, "qorscreen: busy: Permission denied (Text file busy)\n");
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "busy"),
            std::filesystem::file_size("/bin/sleep"));
}

// Standard output carries data only: a run that fails or is cancelled writes nothing there, also
// when the names come from a pipe and the screen has nowhere to be drawn; the preview's painted
// screen goes there only when it was painted.
TEST_F(Generator, StandardOutputCarriesOnlyData) {
  dir.Write("SCREEN.TXT", "Hello\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string keys;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"--preview"}, "missing.txt\n", kFileNotFound, ""},
      {{"--preview"}, "\x1b\n", 1, ""},
      {{"--preview"}, "", kInputPastEnd, ""},
      {{"--preview", "missing.txt"}, "", kFileNotFound, ""},
      {{"--preview", "--utf8"}, "bad.txt\n", kTypeMismatch, ""},
      {{}, "missing.txt\nout.bas\n", kFileNotFound, ""},
      {{}, "\n\x1b\n", 1, ""},
      {{"--preview"}, "SCREEN.TXT\n", 0, "Hello\n"},
      {{"--preview"}, "\n", 0, "Hello\n"},
  };
  dir.Write("bad.txt", "\xFF\r\n");
  for (const Case& c : cases) {
    std::vector<std::string> argv{kQorscreen};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult r = RunProgram(argv, dir.path().string(), c.keys);
    const std::string what =
        ::testing::PrintToString(c.args) + " " + ::testing::PrintToString(c.keys);
    EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << what;
  }
}

// A name that a shell would split or expand is quoted in the messages that name it, so it can be
// pasted back; before a place, which editors read up to the colon, only control bytes are.
TEST_F(Generator, NamesAShellWouldSplitAreQuoted) {
  dir.Write("my form.txt", "a\x1c" "b\r\n");
  struct Case {
    std::string image;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"   ", kFileNotFound, "qorscreen: '   ': File not found\n"},
      {"no form.txt", kFileNotFound, "qorscreen: 'no form.txt': File not found\n"},
      {"it's.txt", kFileNotFound, "qorscreen: 'it'\\''s.txt': File not found\n"},
      {"$HOME", kFileNotFound, "qorscreen: '$HOME': File not found\n"},
      {"my form.txt", 0,
       "my form.txt:1:2: warning: byte 28 moves the cursor right instead of showing a character\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunProgram({kQorscreen, c.image, "out.bas"}, dir.path().string());
    EXPECT_EQ(r.status, c.status) << c.image;
    EXPECT_EQ(r.err, c.err) << c.image;
  }
}

// Names piped in as lines: a line longer than the longest path the system takes (4095 bytes) is no
// name, and is refused with 64 as soon as it passes that, whatever follows.
TEST_F(Generator, APipedLineLongerThanAnyNameIsRefused) {
  dir.Write("SCREEN.TXT", "x\r\n");
  const std::string longest(4095, 'n'), longer(4096, 'n');
  const std::string refused =
      "qorscreen: Bad file name (a typed name of more than 4095 bytes, longer than any the "
      "system takes)\n";
  struct Case {
    const char* what;
    std::string keys;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"the longest line, which is taken", longest + "\nout.bas\n", kFileNotFound,
       "qorscreen: " + longest + ": File not found (File name too long)\n"},
      {"one byte more", longer + "\nout.bas\n", kBadFileName, refused},
      {"one byte more, with no line end", longer, kBadFileName, refused},
      {"the output's name", "\n" + longer + "\r\n", kBadFileName, refused},
      {"16 MiB in one line", std::string(16 << 20, 'n') + "\n", kBadFileName, refused},
  };
  for (const Case& c : cases) {
    const RunResult r = RunProgram({kQorscreen}, dir.path().string(), c.keys);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_FALSE(dir.Exists("SCREEN.BAS")) << c.what;
  }
  // The line is refused as it comes: the rest of it is not waited for.
  int in[2], err[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(err), 0);
  const pid_t pid = StartProgram({.argv = {kQorscreen}, .cwd = dir.path().string(), .inChild = [&] {
                                    dup2(in[0], 0);
                                    dup2(err[1], 2);
                                    for (int fd : {in[0], in[1], err[0], err[1]}) close(fd);
                                  }});
  close(in[0]);
  close(err[1]);
  ASSERT_EQ(write(in[1], longer.data(), longer.size()), static_cast<ssize_t>(longer.size()));
  std::string said;
  pollfd p{err[0], POLLIN, 0};
  for (char buf[512]; poll(&p, 1, 10000) > 0;) {
    const ssize_t n = read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    said.append(buf, static_cast<std::size_t>(n));
  }
  close(err[0]);
  close(in[1]);  // only now does the input end
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(ExitStatus(status), kBadFileName);
  EXPECT_EQ(said, refused);
}

TEST_F(Generator, NoFreeFileHandle) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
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
  EXPECT_EQ(r.err, "qorscreen: out.bas: Too many files\n");
  EXPECT_FALSE(dir.Exists("out.bas"));
}

// An image that cannot be opened for a reason other than a missing folder or a refused access is
// not found, and the diagnostic gives the system's reason.
TEST_F(Generator, AnImageNotOpenedIsNotFoundWithTheSystemsReason) {
  std::filesystem::create_symlink("loop.txt", dir.path() / "loop.txt");
  // Descriptors up to the last the limit allows are taken: the image finds none.
  const std::string noDescriptor =
      "import os, resource, sys\n"
      "resource.setrlimit(resource.RLIMIT_NOFILE, (32, 32))\n"
      "while True:\n"
      "    fd = os.open('/dev/null', os.O_RDONLY)\n"
      "    os.set_inheritable(fd, True)\n"
      "    if fd >= 31: break\n"
      "os.execv(sys.argv[1], sys.argv[1:])\n";
  dir.Write("image.txt", "x\r\n");
  struct Case {
    std::vector<std::string> argv;
    int err;
    std::string name;
  };
  const std::string tooLong(300, 'n');
  std::vector<Case> cases = {
      {{kQorscreen, "loop.txt", "out.bas"}, ELOOP, "loop.txt"},
      {{kQorscreen, tooLong, "out.bas"}, ENAMETOOLONG, tooLong},
  };
  if (!kSanitized)  // the sanitizers' runtime needs descriptors of its own
    cases.push_back({{"/usr/bin/python3", "-c", noDescriptor, kQorscreen, "image.txt", "out.bas"},
                     EMFILE,
                     "image.txt"});
  for (const Case& c : cases) {
    const RunResult r = RunProgram(c.argv, dir.path().string());
    EXPECT_EQ(r.status, kFileNotFound) << std::strerror(c.err);
    EXPECT_EQ(r.err, "qorscreen: " + c.name + ": File not found (" + std::strerror(c.err) + ")\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(dir.Exists("out.bas")) << std::strerror(c.err);
  }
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
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "qorscreen: Input past end of file\n");  // no file concerned
}

TEST_F(Generator, KeysFromAPipeAcceptBothDefaults) {
  dir.Write("SCREEN.TXT", "  Hi\r\n");
  const RunResult r = Run({}, "\r\r");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.Read("SCREEN.BAS"), "LOCATE  1,1\r\nPRINT TAB( 3);\"Hi\";\r\n");
  EXPECT_EQ(r.out, "");  // no screen's text: standard output is for data
}

TEST_F(Generator, EscapeFromAPipeCreatesNothing) {
  const RunResult r = Run({}, "\r\x1b");
  EXPECT_EQ(r.status, 1);  // cancelled: a script that goes on with && does not go on
  EXPECT_FALSE(dir.Exists("SCREEN.BAS"));
}

TEST_F(Generator, HelpAndVersionTouchNothing) {
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: qorscreen [OPTION]... [IMAGE [OUTPUT]]"), std::string::npos);
  const RunResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "qorscreen " + kVersion +
                             "\nCopyright (C) 2026 The qorscreen developers\n"
                             "License MIT: <https://opensource.org/licenses/MIT>\n");
  // An ordinary option: anywhere among the names, and the names are then not used.
  const RunResult among = Run({"image.txt", "--help", "out.bas"});
  EXPECT_EQ(among.status, 0);
  EXPECT_EQ(among.out, help.out);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // After "--" it is a name like any other.
  const RunResult name = Run({"--", "--help", "out.bas"});
  EXPECT_EQ(name.status, kFileNotFound);
  EXPECT_EQ(name.out, "");
  EXPECT_EQ(name.err, "qorscreen: --help: File not found\n");
  // The short forms.
  EXPECT_EQ(Run({"-h"}).out, help.out);
  EXPECT_EQ(Run({"a", "-V"}).out, version.out);
}

TEST_F(Generator, AClosedPipeAsOutputEndsWithTheErrorsOwnCode) {
  const RunResult r = RunProgram(
      {"/bin/bash", "-c",
       "{ sleep 0.2; exec " + kQorscreen + " missing.txt out.bas; } | { exec 0<&-; sleep 1; };" +
           " exit ${PIPESTATUS[0]}"},
      dir.path().string());
  EXPECT_EQ(r.status, kFileNotFound);
  EXPECT_FALSE(dir.Exists("out.bas"));
}

// "-" names standard input as the image and standard output as the output, as in GNU tools;
// "./-" is a file of that name.
TEST_F(Generator, DashIsStandardInputOrOutput) {
  const std::string image = "Add customers\r\n\r\n  Name\r\n";
  const std::string source =
      "LOCATE  1,1\r\nPRINT \"Add customers\";\r\nLOCATE  3,1\r\nPRINT TAB( 3);\"Name\";\r\n";
  dir.Write("form.txt", image);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input = "";
    std::string out = "";           // standard output
    const char* file = "form.bas";  // the file that holds the source, or none
  };
  const Case cases[] = {
      {.name = "image from standard input", .args = {"-", "form.bas"}, .input = image},
      {.name = "source to standard output",
       .args = {"form.txt", "-"},
       .out = source,
       .file = nullptr},
      {.name = "both", .args = {"-", "-"}, .input = image, .out = source, .file = nullptr},
      {.name = "a file named -", .args = {"form.txt", "./-"}, .file = "-"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.path() / "form.bas");
    const RunResult r = Run(c.args, c.input);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    if (c.file) {
      EXPECT_EQ(dir.Read(c.file), source) << c.name;
    }
  }
  // Numbered source through a pipe, as a user pipes it on.
  const RunResult piped = RunProgram(
      {"/bin/sh", "-c", kQorscreen + " --number form.txt - | head -1"}, dir.path().string());
  EXPECT_EQ(piped.out, "10 LOCATE  1,1\r\n");
  // Standard output that is the image itself is refused before anything is written.
  const RunResult same =
      RunProgram({"/bin/sh", "-c", kQorscreen + " form.txt - >> form.txt"}, dir.path().string());
  EXPECT_EQ(same.status, kFileAlreadyOpen);
  EXPECT_EQ(same.err, "qorscreen: -: File already open\n");
  EXPECT_EQ(dir.Read("form.txt"), image);
}

// The diagnostic never writes a name's control bytes raw: a name cannot move the cursor or clear
// the terminal that shows the message.
TEST_F(Generator, NamesWithControlBytesAreQuotedInTheDiagnostic) {
  const RunResult r = Run({"bad\x1b[2J\n.txt", "out.bas"});
  EXPECT_EQ(r.status, kFileNotFound);
  EXPECT_EQ(r.err, "qorscreen: 'bad'$'\\033''[2J'$'\\n''.txt': File not found\n");
}

// The help into a pipe that nobody reads any more: said, with the error's status, not a death by
// SIGPIPE.
TEST_F(Generator, HelpIntoAClosedPipeIsAFailureNotASignal) {
  const RunResult r =
      RunProgram({"/bin/bash", "-c",
                  "{ sleep 0.2; " + kQorscreen + " --help; echo \"status $?\" >&2; } | true"},
                 dir.path().string());
  EXPECT_EQ(r.err, "qorscreen: standard output: Path/File access error (Broken pipe)\nstatus 75\n");
}

}  // namespace

namespace {

// The preview without a terminal: the painted screen as UTF-8 text on standard output, the
// warnings on standard error, no file written. The image is read as a conversion reads it.
TEST_F(Generator, PreviewWritesThePaintedScreenAsText) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input = "";
    const char* out = "";
    const char* err = "";
    int status = 0;
  };
  dir.Write("box.txt", "\xC9\xCD\xCD\xBB\r\n\xBA\x10\"\xBA\r\n\xC8\xCD\xCD\xBC\r\n\r\n  a\tb\r\n");
  dir.Write("SCREEN.TXT", "the default\n");
  const Case cases[] = {
      {.name = "code page 437",
       .args = {"--preview", "box.txt"},
       .out = "╔══╗\n║►\"║\n╚══╝\n\n  a     b\n"},  // the tab as the editor shows it: no warning
      {.name = "UTF-8 from standard input",
       .args = {"--utf8", "--preview", "-"},
       .input = "╔═╗\n║▼║\n╚═╝\n",
       .out = "╔═╗\n║\n╚═╝\n",  // row 3 paints over the ║ moved down onto it
       .err = "-:2:2: warning: byte 31 moves the cursor down instead of showing a character\n"},
      {.name = "a row too wide for the screen",
       .args = {"--preview", "-"},
       .input = std::string(83, 'x') + "\n",
       .out = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\nxx"
              "x\n",
       .err = "-:1:81: warning: text past column 80 wraps onto row 2\n"},
      {.name = "the name from its prompt",
       .args = {"--preview"},
       .input = "\n",
       .out = "the default\n"},
      {.name = "no image",
       .args = {"--preview", "missing.txt"},
       .err = "qorscreen: missing.txt: File not found\n",
       .status = kFileNotFound},
      {.name = "a character --utf8 cannot convert",
       .args = {"--preview", "--utf8", "-"},
       .input = "5 \xE2\x82\xAC\n",
       .err = "-:1:3: error: Type mismatch (U+20AC is not in code page 437)\n",
       .status = kTypeMismatch},
      {.name = "an output name",
       .args = {"--preview", "box.txt", "box.bas"},
       .err = "qorscreen: extra operand 'box.bas'\nTry 'qorscreen --help' for more information.\n",
       .status = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = Run(c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(dir.Exists("box.bas"));
    EXPECT_FALSE(dir.Exists("SCREEN.BAS"));
  }
}

// The preview paints what the source paints: for drawings full of what PRINT acts on (runs of
// tabs and cursor moves, line ends, quotes, rows past column 80 and down into the scrolling rows),
// its text is that of the generated source run by the tests' own reader of it on a cleared screen.
TEST_F(Generator, PreviewPaintsWhatTheSourcePaints) {
  const std::string images[] = {
      "a\t\t\tb\r\n\t\x1c\x1c\x1dz\r\n" + std::string(90, '\t') + "\r\n",
      "Say \"hi\"\r\n  \x0b\x0b\x1f\x1f\x1e!\r\n" + std::string(200, 'q') + "\t\"\"\r\n",
      std::string(23, '\n') + std::string(100, '\t') + "x\x0a\x0d\x0ay\r\n" + std::string(85, 'w'),
      "\x07\x07 bell\r\n\x0c after a clear\r\n" + std::string(79, ' ') + "\t\tz\r\n",
  };
  for (const std::string& image : images) {
    SCOPED_TRACE(::testing::PrintToString(image.substr(0, 40)));
    dir.Write("form.txt", image);
    const RunResult preview = Run({"--preview", "form.txt"});
    ASSERT_EQ(preview.status, 0) << preview.err;
    const RunResult converted = Run({"form.txt", "form.bas"});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(preview.err, converted.err);  // the same warnings
    std::vector<std::string> lines;
    const std::string source = dir.Read("form.bas");
    for (std::size_t at = 0, end; (end = source.find("\r\n", at)) != std::string::npos;
         at = end + 2)
      lines.push_back(source.substr(at, end - at));
    EXPECT_EQ(preview.out, console::ScreenText(PaintedByModel(lines)));
  }
}

}  // namespace
