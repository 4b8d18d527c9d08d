// The imports as a user runs them: --import writing a drawing and its colour layer, --from and
// the kind found by the content for a conversion and a preview, the shipped examples, and what is
// refused, each with its message, its place and its status, the previous output left as it was.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "errors.h"
#include "programs.h"
#include "random_drawing.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

class Import : public ::testing::Test {
 protected:
  RunResult Run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), kQorscreen);
    return RunProgram(args, dir.path().string(), input);
  }
  TempDir dir;
};

// The drawing as the import writes it: rows trimmed, CR LF after each, no blank rows at the end.
std::string Canonical(const std::string& drawing) {
  std::string out, row;
  std::vector<std::string> rows;
  for (char c : drawing) {
    if (c == '\n') {
      if (!row.empty() && row.back() == '\r') row.pop_back();
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
      row.clear();
    } else {
      row += c;
    }
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  for (const std::string& r : rows) out += r + "\r\n";
  return out;
}

TEST_F(Import, TheGeneratorsSourceComesBackAsTheDrawingInEveryShape) {
  const std::string customer = ReadFile(kSourceDir + "/demo/customer.txt");
  dir.Write("form.txt", customer);
  for (const std::vector<std::string>& shape :
       {std::vector<std::string>{}, {"--number"}, {"--number=1000,5"}}) {
    std::vector<std::string> args = shape;
    args.insert(args.end(), {"form.txt", "form.bas"});
    ASSERT_EQ(Run(args).status, 0);
    const RunResult r = Run({"--import", "form.bas", "back.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("back.txt"), Canonical(customer));
    EXPECT_FALSE(dir.Exists("back.col"));  // nothing in other than the default colours
  }
}

// Random drawings through the built program and back: those it converts without a warning come
// back byte for byte, numbered or not.
TEST_F(Import, RandomDrawingsComeBackThroughTheProgram) {
  std::mt19937 random(99);
  int compared = 0;
  for (int i = 0; i < 24; ++i) {
    const std::string drawing = DrawingText(RandomDrawing(random, i % 4 == 3));
    dir.Write("r.txt", drawing);
    std::vector<std::string> args = {"r.txt", "r.bas"};
    if (i % 2 == 0) args.insert(args.begin(), "--number=5,3");
    const RunResult converted = Run(args);
    ASSERT_EQ(converted.status, 0) << converted.err;
    if (!converted.err.empty()) continue;  // a warning: the BASIC paints it otherwise
    ++compared;
    const RunResult back = Run({"--import", "r.bas", "back.txt"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(dir.Read("back.txt"), drawing) << i;
  }
  EXPECT_GT(compared, 12);
}

TEST_F(Import, WritesTheColourLayerBesideTheDrawingOrWhereItIsNamed) {
  dir.Write("old.bas", "10 COLOR 14,1:CLS\r\n20 LOCATE 2,3:COLOR 15,4:PRINT \"Hi\";\r\n");
  ASSERT_EQ(Run({"--import", "old.bas", "form.txt"}).status, 0);
  EXPECT_EQ(dir.Read("form.txt"), "\r\n  Hi\r\n");
  const std::string layer = dir.Read("form.col");
  std::string grid;
  for (int r = 0; r < 25; ++r)
    grid += (r == 1 ? "AABB" + std::string(76, 'A') : std::string(80, 'A')) + "\r\n";
  EXPECT_EQ(layer,
            grid + "legend\r\n# key  foreground background\r\nA 14 1\r\nB 15 4\r\ndefault 7 0\r\n");
  for (const char* option : {"--colours=other.layer", "--colors=other.layer"}) {
    ASSERT_EQ(Run({"--import", option, "old.bas", "b.txt"}).status, 0);
    EXPECT_EQ(dir.Read("other.layer"), layer);
    EXPECT_FALSE(dir.Exists("b.col"));
  }
  // A layer that cannot be written: said before either output is written, so no drawing is left
  // without its layer.
  const RunResult lost = Run({"--import", "--colours=no/such.col", "old.bas", "c.txt"});
  EXPECT_EQ(lost.status, kPathNotFound);
  EXPECT_EQ(lost.err, "qorscreen: no/such.col: Path not found\n");
  EXPECT_FALSE(dir.Exists("c.txt"));
  // The drawing to standard output: the layer where it is named, else a warning.
  const RunResult out = Run({"--import", "old.bas", "-"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, "\r\n  Hi\r\n");
  EXPECT_EQ(out.err,
            "qorscreen: old.bas: warning: the cells' colours are not written: --colours=FILE names "
            "their layer\n");
}

TEST_F(Import, TheShippedExamplesConvertAndPreviewInOneStep) {
  const std::string examples = kSourceDir + "/examples/";
  for (const char* name : {"art.ans", "old.bas", "screen.bin"}) {
    SCOPED_TRACE(name);
    dir.Write(name, ReadFile(examples + name));
    // The kind is found by the content: the conversion is that of the imported drawing.
    const RunResult imported = Run({"--import", name, "drawing.txt"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_TRUE(dir.Exists("drawing.col"));
    ASSERT_EQ(Run({"--number", name, "direct.bas"}).status, 0);
    // The drawing with the layer the import wrote paints the same colours.
    ASSERT_EQ(Run({"--number", "--colours=drawing.col", "drawing.txt", "via.bas"}).status, 0);
    EXPECT_EQ(dir.Read("direct.bas"), dir.Read("via.bas"));
    EXPECT_NE(dir.Read("direct.bas"), "");
    const RunResult preview = Run({"--preview", name});
    EXPECT_EQ(preview.status, 0) << preview.err;
    EXPECT_EQ(preview.out, Run({"--preview", "--colours=drawing.col", "drawing.txt"}).out);
    // Said to be a drawing, the file is converted as its bytes are.
    EXPECT_NE(Run({"--from=text", "--preview", name}).out, preview.out);
  }
  // The BASIC example and the screen it saved import to the same drawing.
  ASSERT_EQ(Run({"--import", "old.bas", "a.txt"}).status, 0);
  ASSERT_EQ(Run({"--import", "screen.bin", "b.txt"}).status, 0);
  EXPECT_EQ(dir.Read("a.txt"), dir.Read("b.txt"));
}

TEST_F(Import, RefusesWhatItCannotReadSayingWhereAndKeepingThePreviousOutput) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string file;  // in.x
    std::string err;
    int status;
  };
  const std::string dump(4000, ' ');
  const Case cases[] = {
      {"a jump",
       {"--import", "in.x", "out.txt"},
       "10 CLS\r\n20 GOTO 10\r\n",
       "in.x:2:4: error: Advanced feature unavailable (GOTO: only CLS, LOCATE, COLOR and PRINT "
       "paint with certainty)\n",
       kAdvancedFeature},
      {"a variable printed",
       {"--import", "--from=basic", "in.x", "out.txt"},
       "CLS:PRINT A$\n",
       "in.x:1:11: error: Advanced feature unavailable (A$: only string literals, CHR$(n), TAB(n) "
       "and SPC(n) paint with certainty)\n",
       kAdvancedFeature},
      {"a number out of range",
       {"--import", "in.x", "out.txt"},
       "10 CLS:LOCATE 30,1\r\n",
       "in.x:1:15: error: Illegal function call (LOCATE: 30 is not within 1 to 25)\n",
       kIllegalFunctionCall},
      {"a drawing",
       {"--import", "in.x", "out.txt"},
       "Add customers\r\n",
       "qorscreen: in.x: Bad file mode (it reads as a drawing; --from=basic, screen or ansi says "
       "what else it is)\n",
       kBadFileMode},
      {"a dump cut short",
       {"--import", "--from=screen", "in.x", "out.txt"},
       dump.substr(0, 3999),
       "qorscreen: in.x: Bad file mode (3999 bytes: a screen dump holds 4000, after BSAVE's 7-byte "
       "header or alone)\n",
       kBadFileMode},
      {"a conversion of a refused source",
       {"in.x", "out.txt"},
       "CLS\nPRINT 1+1\n",
       "in.x:2:7: error: Advanced feature unavailable (1: only string literals, CHR$(n), TAB(n) "
       "and SPC(n) paint with certainty)\n",
       kAdvancedFeature},
      {"no such file",
       {"--import", "missing.bas", "out.txt"},
       "",
       "qorscreen: missing.bas: File not found\n",
       kFileNotFound},
      {"the layer is the drawing",
       {"--import", "--colours=out.txt", "in.x", "out.txt"},
       "COLOR 1,2:CLS\n",
       "qorscreen: out.txt: File already open (the colour layer and the drawing are one file)\n",
       kFileAlreadyOpen},
      {"one name",
       {"--import", "in.x"},
       "",
       "qorscreen: --import takes two names: SOURCE and DRAWING\nTry 'qorscreen --help' for more "
       "information.\n",
       2},
      {"a kind that is none",
       {"--from=pdf", "in.x", "out.txt"},
       "",
       "qorscreen: invalid --from value 'pdf': text, basic, screen or ansi\nTry 'qorscreen --help' "
       "for more information.\n",
       2},
      {"--from without its kind",
       {"in.x", "out.txt", "--from"},
       "",
       "qorscreen: option '--from' requires an argument\nTry 'qorscreen --help' for more "
       "information.\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("out.txt", "previous\n");
    dir.Write("in.x", c.file);
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.Read("out.txt"), "previous\n");
    EXPECT_FALSE(dir.Exists("out.col"));
  }
}

TEST_F(Import, WarnsAtThePlaceOfWhatTheDrawingCannotHoldAndGoesOn) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string file;
    std::string err;
    std::string drawing;
  };
  std::string dump = std::string("a\x07\x0d") + std::string(4000 - 3, ' ');
  for (std::size_t i = 1; i < dump.size(); i += 2) dump[i] = '\x07';
  dump[0] = 'a', dump[2] = '\x0d';
  const Case cases[] = {
      {"ANSI sequences it cannot tell",
       {"--import", "in.ans", "out.txt"},
       "ab\r\n\x1b[38;5;9mcd\x1b[6n",
       "in.ans:2:1: warning: SGR 38 has no PC text colour; left out\n"
       "in.ans:2:12: warning: ESC[...n cannot be told; left out\n",
       "ab\r\ncd\r\n"},
      {"a character PRINT acts on",
       {"--import", "--from=screen", "in.ans", "out.txt"},
       dump,
       "out.txt:1:2: warning: character 13 cannot stay in a drawing (PRINT acts on it or a line "
       "cannot hold it); drawn as a blank\n",
       "a\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("in.ans", c.file);
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.Read("out.txt"), c.drawing);
  }
}

TEST_F(Import, WritesUtf8WhereAsked) {
  dir.Write("box.bas", "CLS:PRINT CHR$(201);CHR$(205);CHR$(187);CHR$(1);\"\xE9\"\n");
  ASSERT_EQ(Run({"--import", "--utf8", "box.bas", "box.txt"}).status, 0);
  EXPECT_EQ(dir.Read("box.txt"), "╔═╗☺Θ\r\n");
  // And --utf8 reads it back as the same bytes.
  ASSERT_EQ(Run({"--utf8", "box.txt", "box2.bas"}).status, 0);
  ASSERT_EQ(Run({"--import", "box2.bas", "bytes.txt"}).status, 0);
  EXPECT_EQ(dir.Read("bytes.txt"), "\xC9\xCD\xBB\x01\xE9\r\n");
}

}  // namespace
