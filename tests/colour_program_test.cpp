// qorscreen run with a colour layer as a user runs it: its faults said in the compilers' form
// with the status of the first, the previous output left as it was, and the preview's text in
// colour only when asked for.
#include <gtest/gtest.h>

#include "programs.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

// Every test gets a fresh directory, and the program is run with it, so the tests can name files
// without a path and the messages show them the same way.
struct ColourRun : ::testing::Test {
  RunResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv = {kQorscreen};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, dir.path().string(), input);
  }
  TempDir dir;
};

TEST_F(ColourRun, FaultsAreSaidAtTheirPlacesAndTheOutputIsKept) {
  struct Case {
    const char* what;
    std::string layer;
    int status;
    std::string err;
  };
  // In the first layer, 'z' can be judged only once the legend below it is read, yet its fault is
  // expected first. "b x" is faulted at column 4, just past its end, where the third word would
  // begin. The four-cell line "aaaa" is shorter than "Name:", but no fault for that is expected
  // beside the others.
  const Case cases[] = {
      {"faults of every kind, in the file's order", "aaaa\n z\nlegend\na 40 1\na 1 1\nb x\n", 5,
       "form.col:2:2: error: Subscript out of range (key 'z' is not in the legend)\n"
       "form.col:4:3: error: Illegal function call (colour 40 is out of range: the foreground is "
       "0 to 31)\n"
       "form.col:5:1: error: Duplicate definition (key 'a' is given on line 4 already)\n"
       "form.col:6:4: error: Type mismatch (a legend entry is KEY FOREGROUND BACKGROUND, three "
       "words)\n"},
      {"a grid line shorter than the drawing's row", "aa\nlegend\na 1 2\n", 9,
       "form.col:1:3: error: Subscript out of range (the grid line ends at column 2, the "
       "drawing's row at column 5: each of its cells takes a key, a blank for the default)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("form.txt", "Name:\n");
    dir.Write("form.col", c.layer);
    // Written anew for each case, so that an output opened or emptied before the layer is checked
    // shows up below.
    dir.Write("form.bas", "previous\r\n");
    const RunResult r = Run({"--colours=form.col", "form.txt", "form.bas"});
    // The status is the first fault's, which is the first in the file.
    EXPECT_EQ(r.status, c.err.starts_with("form.col:2:2") ? 9 : c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.Read("form.bas"), "previous\r\n");
  }
}

TEST_F(ColourRun, TheLayerIsAFileOfItsOwn) {
  dir.Write("form.txt", "Name:\n");
  // Five keys, one for each cell of "Name:".
  dir.Write("form.col", "lllll\nlegend\nl 14 1\n");
  // Missing, and an output that is the layer, which would be lost.
  RunResult r = Run({"--colors=none.col", "form.txt", "out.bas"});
  // The statuses are BASIC's own error numbers: 53 is File not found, 55 is File already open.
  EXPECT_EQ(std::make_pair(r.status, r.err),
            std::make_pair(53, std::string("qorscreen: none.col: File not found\n")));
  r = Run({"--colours=form.col", "form.txt", "form.col"});
  EXPECT_EQ(std::make_pair(r.status, r.err),
            std::make_pair(55, std::string("qorscreen: form.col: File already open\n")));
  EXPECT_EQ(dir.Read("form.col"), "lllll\nlegend\nl 14 1\n");
  // From standard input, but not with the image there too.
  r = Run({"--colours=-", "form.txt", "-"}, "lllll\nlegend\nl 14 1\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The legend's 14 and 1 become COLOR 14,1 ahead of the text, and COLOR 7,0 follows it so that
  // the row's colours do not stay in force.
  EXPECT_EQ(r.out, "LOCATE  1,1\r\nCOLOR 14,1\r\nPRINT \"Name:\";\r\nCOLOR 7,0\r\n");
  r = Run({"--colours=-", "-", "out.bas"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "qorscreen: standard input cannot be both the image and the colour layer\n"
            "Try 'qorscreen --help' for more information.\n");
  r = Run({"form.txt", "--colours"});
  EXPECT_EQ(r.status, 2);
  // Only the first line is compared, up to its line feed.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "qorscreen: option '--colours' requires an argument");
}

TEST_F(ColourRun, ThePreviewWritesColoursToAPipeOnlyWhenAsked) {
  dir.Write("form.txt", "Name: ___\n");
  // The blank under cell 6 leaves the space between the two fields in the default colours.
  dir.Write("form.col", "lllll fff\nlegend\nl 14 0\nf 11 4\n");
  RunResult r = Run({"--preview", "--colours=form.col", "form.txt"});
  EXPECT_EQ(std::make_pair(r.status, r.out), std::make_pair(0, std::string("Name: ___\n")));
  for (const char* always : {"--color", "--color=always"}) {
    r = Run({"--preview", always, "--colours=form.col", "form.txt"});
    // PC colours are renumbered for the terminal: 14 becomes 93, 11 becomes 96, and background 4,
    // red, becomes 41. The space stands after a reset, with no colour codes of its own.
    EXPECT_EQ(r.out, "\x1b[0;93;40mName:\x1b[0m \x1b[0;96;41m___\x1b[0m\n") << always;
  }
  r = Run({"--preview", "--color=never", "--colours=form.col", "form.txt"});
  EXPECT_EQ(r.out, "Name: ___\n");
  r = Run({"--preview", "--color=form.col", "form.txt"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "qorscreen: invalid argument 'form.col' for '--color': always, auto or never (a colour "
            "layer is --colours=FILE)");
}

}  // namespace
