// The imports in process: drawings through the conversion and back through the BASIC painter, the
// screen dump and its header, the colour layer's text, what the content tells, and the sources
// and files refused, each with its place.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "basic_painter.h"
#include "convert.h"
#include "entry_program.h"
#include "import_screen.h"
#include "layer_writer.h"
#include "random_drawing.h"
#include "random_layer.h"
#include "screen.h"
#include "screen_drawing.h"
#include "screen_dump.h"
#include "utf8_text.h"

namespace qorscreen {
namespace {

// Counts what the conversion says; the drawings held to a round trip are those without warnings.
struct Counted final : Findings {
  // Warnings are counted apart from errors because callers treat them differently: a drawing with
  // a warning is passed over, while a fault or an error makes the test fail.
  void Warn(const Warning&) override { ++warnings; }
  void Fault(const CharacterFault&, std::string_view, int) override { ++errors; }
  void Error(const Failure&) override { ++errors; }
  int warnings = 0, errors = 0;
};

// The source that qorscreen writes for rows, as its file holds it.
std::optional<std::string> SourceOf(const std::vector<std::string>& rows, const Options& options,
                                    int& warnings) {
  // A new counter for each call, so the number handed back belongs to this conversion alone.
  Counted heard;
  const Conversion conversion =
      Convert({.name = "form.txt", .rows = rows}, "form.bas", options, heard);
  // Set before the return below, so the caller has the count even when no source comes back.
  warnings = heard.warnings;
  // A character fault counts as an error here even where the conversion reports no failure of its
  // own; both give the caller an empty optional.
  if (conversion.failure || heard.errors > 0) return std::nullopt;
  std::string text;
  for (const std::string& line : conversion.lines) text += line + "\r\n";
  return text;
}

// The row number and the bars make trailing blanks and empty rows visible in a failed comparison:
// {"a ", ""} becomes "1|a |" and "2||". Comparing two such texts also compares the number of rows.
std::string Shown(const std::vector<std::string>& rows) {
  std::string text;
  for (std::size_t r = 0; r < rows.size(); ++r)
    text += std::to_string(r + 1) + "|" + rows[r] + "|\n";
  return text;
}

// Drawing -> BASIC -> drawing gives the drawing back byte for byte, in every shape the generator
// writes: plain and TAB forms, CHR$ items, numbered lines from any start and step, and the PRINT
// statements of numbered lines that go on in lines of their own.
TEST(ImportRoundTrip, EveryDrawingWithoutWarningsComesBackFromItsSource) {
  // A fixed seed makes the engine give the same sequence in each run, so a failing drawing can be
  // met again.
  std::mt19937 random(20261225);
  int compared = 0, tried = 0;
  // The index chooses the variants: every second source is numbered, and every sixth, which is
  // always an even index and so numbered, also takes its own start and step.
  for (int i = 0; i < 600; ++i) {
    const std::vector<std::string> drawing = RandomDrawing(random, i % 5 == 0);
    Options options;
    options.lineNumbers = i % 2 == 0;
    if (i % 6 == 0) {
      // The start falls in 0 to 999 and the step in 1 to 20. The 1 added keeps the step from being
      // 0, which would give every line the same number, and the painter refuses a number that does
      // not rise.
      options.firstLineNumber = static_cast<int>(random() % 1000);
      options.lineNumberStep = 1 + static_cast<int>(random() % 20);
    }
    int warnings = 0;
    ++tried;
    const std::optional<std::string> source = SourceOf(drawing, options, warnings);
    ASSERT_TRUE(source) << Shown(drawing);
    // A warning says that the BASIC paints something other than the drawing, so a comparison would
    // prove nothing. The drawing still counts as tried, which the share checked after the loop
    // depends on.
    if (warnings > 0) continue;
    ++compared;
    const Imported imported = PaintBasic(*source, "form.bas");
    // An assertion and not an expectation, since the screen is used right after it; the whole
    // source is printed so that the refused statement can be found.
    ASSERT_FALSE(imported.failure) << imported.failure->detail() << "\n" << *source;
    const ScreenDrawing back = DrawingOf(imported.screen, false);
    // Both sides go through Shown so that a mismatch prints numbered, barred rows with the source
    // that painted them.
    ASSERT_EQ(Shown(back.rows), Shown(drawing)) << *source;
    // No colours were given to the conversion, so the painted screen must need no layer, and none
    // of its characters may have been replaced by a blank.
    EXPECT_FALSE(back.coloured);
    EXPECT_TRUE(back.notes.empty());
    // The same drawing in UTF-8 reads back, through --utf8's reading, as the same bytes.
    const ScreenDrawing utf8 = DrawingOf(imported.screen, true);
    // Must hold before the loop, which indexes the UTF-8 rows by the drawing's row count.
    ASSERT_EQ(utf8.rows.size(), drawing.size());
    for (std::size_t r = 0; r < drawing.size(); ++r) {
      const Cp437Line bytes = Cp437FromUtf8(utf8.rows[r]);
      EXPECT_TRUE(bytes.faults.empty());
      EXPECT_EQ(bytes.text, drawing[r]) << "row " << r + 1;
    }
  }
  // Most random drawings convert without a warning, so the property is held for most of them.
  EXPECT_GT(compared, tried * 3 / 4);
}

// Where the cells of two layers differ, row:column and the colours of each, for a message.
std::string LayerDifferences(const ColourLayer& got, const ColourLayer& want) {
  // An empty text means that every cell agrees. Otherwise each line reads as "2:3 15,4 for 7,0":
  // row 2, column 3 was painted 15 on 4 where 7 on 0 was wanted. Only the cells are looked at, not
  // the fallback.
  std::string said;
  for (std::size_t r = 0; r < want.cells.size(); ++r)
    for (std::size_t c = 0; c < want.cells[r].size(); ++c) {
      const Colours a = got.cells[r][c], b = want.cells[r][c];
      if (a == b) continue;
      said += std::to_string(r + 1) + ":" + std::to_string(c + 1) + " " +
              std::to_string(a.foreground) + "," + std::to_string(a.background) + " for " +
              std::to_string(b.foreground) + "," + std::to_string(b.background) + "\n";
      // Ends the list after the entry that takes it past 400 characters, so a layer that is wrong
      // everywhere does not bury the drawing and source printed after it.
      if (said.size() > 400) return said;
    }
  return said;
}

// The same property with colours: random drawings with random layers that convert without a
// warning, in each shape the generator writes (the lines, numbered or not; the subroutine; the
// program; the data-entry program, whose drawing has fields), are painted back from their source
// to the same drawing and the same colour in every cell.
TEST(ImportRoundTrip, ColouredDrawingsComeBackWithTheirLayerInEveryShape) {
  struct Case {
    const char* name;
    Shape shape;
    bool numbered, fields;
  };
  // Only the first shape is imported without line numbers, and only the last has fields in its
  // drawing; a field count as small as this keeps a failure's shape readable from the case name.
  const Case cases[] = {
      {"lines", Shape::kLines, false, false},
      {"numbered lines", Shape::kLines, true, false},
      {"subroutine", Shape::kSubroutine, true, false},
      {"program", Shape::kProgram, true, false},
      {"data-entry program", Shape::kProgram, true, true},
  };
  // One generator runs through all the shapes, so a change in how many numbers one shape draws
  // also changes the drawings and layers of the shapes after it.
  std::mt19937 random(20260124);
  for (const Case& c : cases) {
    int compared = 0, tried = 0, fallbacks = 0;
    for (int i = 0; i < 300; ++i) {
      std::vector<std::string> drawing = RandomDrawing(random, i % 7 == 0);
      if (c.fields) {
        // A field after a control byte is not where it is drawn, which warns: the drawings with
        // fields hold none.
        for (std::string& row : drawing)
          for (char& ch : row)
            if (static_cast<unsigned char>(ch) < ' ') ch = '.';
        // Comes after the control bytes are replaced and changes the drawing itself, so the rows
        // compared at the end include the fields as put here.
        PutFields(drawing, random);
      }
      const ColourLayer layer = RandomLayer(random);
      Options options;
      options.shape = c.shape;
      options.fields = c.fields;
      options.lineNumbers = c.numbered;
      // Set for the unnumbered shape too, where the start and step must make no difference to what
      // is painted back.
      if (i % 3 == 0) {
        options.firstLineNumber = static_cast<int>(random() % 1000);
        options.lineNumberStep = 1 + static_cast<int>(random() % 20);
      }
      // The layer reaches the conversion twice, as the image's named colours and as the last
      // argument of the call; both must be the same layer for the comparison below to mean
      // anything.
      Image image{.name = "form.txt", .rows = drawing};
      image.colours = DrawnColours{.name = "form.col", .layer = layer};
      Counted heard;
      const Conversion conversion = ConvertToShape(image, "form.bas", options, heard, &layer);
      ++tried;
      // A random drawing may warn but must never be refused, so a failure ends the test and is not
      // skipped as a warning is.
      ASSERT_FALSE(conversion.failure) << c.name << "\n" << Shown(drawing);
      ASSERT_EQ(heard.errors, 0) << c.name;
      if (heard.warnings > 0) continue;
      ++compared;
      // Counted only after the skip, so it tells how many layers with an unusual fallback were
      // really compared and not just generated.
      fallbacks += layer.fallback == Colours{} ? 0 : 1;
      std::string source;
      for (const std::string& line : conversion.lines) source += line + "\r\n";
      const Imported imported = PaintBasic(source, "form.bas");
      ASSERT_FALSE(imported.failure)
          << c.name << ": " << imported.failure->detail() << " at " << imported.failure->row()
          << ":" << imported.failure->column() << "\n"
          << source;
      const ScreenDrawing back = DrawingOf(imported.screen, false);
      ASSERT_EQ(Shown(back.rows), Shown(drawing)) << c.name << "\n" << source;
      // Compares cell by cell and leaves the fallback out: a screen shows only the colour of each
      // cell, so the layer read back may name another fallback and still paint the same.
      ASSERT_EQ(LayerDifferences(back.layer, layer), "") << c.name << "\n"
                                                         << Shown(drawing) << source;
      EXPECT_TRUE(back.notes.empty()) << c.name;
    }
    // Many random layers paint as drawn (a bright background or hidden text anywhere in the
    // drawing warns), a fallback other than 7 on 0 among them.
    EXPECT_GT(compared, tried * 2 / 5) << c.name;
    EXPECT_GT(fallbacks, 0) << c.name;
  }
}

// A screen model of the test's own, painted by console::Screen directly, held against the painter
// of the source: both ways of writing each statement give the same cells.
TEST(BasicPainter, TakesTheFormsOfEachStatement) {
  struct Case {
    const char* name;
    std::string first, second;  // two sources that paint the same
  };
  // Each pair isolates one rule. SPC(85) equals SPC(5) because the count is taken modulo the width
  // of 80; a comma after "a" in column 1 goes to column 15, the next zone of 14; from column 60 it
  // goes to the next row. Where something follows an ending, as GOTO after Ctrl-Z or PRINT "b"
  // after END or DEFINT, it would be refused or would change the screen if it were still read.
  const Case cases[] = {
      {"keywords in any case, blanks left out", "10 LOCATE 3,5:PRINT \"a\";\r\n",
       "10 locate3,5:print\"a\";\r\n"},
      {"? is PRINT", "CLS:PRINT \"x\";\n", "CLS:? \"x\";\n"},
      {"; between items is nothing", "CLS:PRINT \"ab\";\n", "CLS:PRINT \"a\";\"b\";\n"},
      {"items side by side", "CLS:PRINT \"a\";\"b\";\n", "CLS:PRINT \"a\" \"b\";\n"},
      {"CHR$ is the byte", "CLS:PRINT \"A\";\n", "CLS:PRINT CHR$( 65 );\n"},
      {"SPC counts its blanks", "CLS:PRINT \"   x\";\n", "CLS:PRINT SPC(3);\"x\";\n"},
      {"SPC past the width", "CLS:PRINT SPC(5);\"x\";\n", "CLS:PRINT SPC(85);\"x\";\n"},
      {"TAB to its column", "CLS:LOCATE 1,7:PRINT \"x\";\n", "CLS:PRINT TAB(7);\"x\";\n"},
      {"comma to the next zone", "CLS:PRINT \"a\";TAB(15);\"b\";\n", "CLS:PRINT \"a\",\"b\";\n"},
      {"comma from the last zone ends the line", "CLS:LOCATE 1,60:PRINT \"a\":PRINT \"b\";\n",
       "CLS:LOCATE 1,60:PRINT \"a\",\"b\";\n"},
      {"no ; ends the line", "CLS:PRINT \"a\";:LOCATE 2,1:PRINT \"b\";\n",
       "CLS:PRINT \"a\"\nPRINT \"b\";\n"},
      {"a string open at the line's end", "CLS:PRINT \"a b\";\n", "CLS:PRINT \"a b\n"},
      {"remarks", "CLS:PRINT \"a\";\n", "REM x\nCLS:PRINT \"a\"; ' y\n' z\n"},
      {"END ends the painting", "CLS:PRINT \"a\";\n", "CLS:PRINT \"a\";:END:PRINT \"b\"\n"},
      {"COLOR keeps what is left out", "CLS:COLOR 14,1:PRINT \"a\";\n",
       "CLS:COLOR 3,1:COLOR 14:PRINT \"a\";\n"},
      {"CR, LF and CR LF end lines", "CLS\r\nPRINT \"a\";\r\n", "CLS\rPRINT \"a\";\n"},
      {"a Ctrl-Z ends the source", "CLS:PRINT \"a\";\n", "CLS:PRINT \"a\";\n\x1aGOTO 10\n"},
      {"KEY OFF paints nothing", "CLS:PRINT \"a\";\n", "KEY OFF:CLS:PRINT \"a\";\n"},
      {"the function keys' texts paint nothing", "10 CLS:PRINT \"a\";\r\n",
       "10 KEY OFF: FOR I=1 TO 10: KEY I,\"\": NEXT I: CLS:PRINT \"a\";:KEY 3,\"x\"\r\n"},
      {"a wait for a key paints nothing", "10 CLS:PRINT \"a\";\r\n20 END\r\n",
       "10 CLS:PRINT \"a\";\r\n20 IF INKEY$=\"\" THEN 20\r\n30 END\r\n"},
      {"a data-entry program's editing ends its paint", "10 CLS:PRINT \"a\";\r\n",
       "10 CLS:PRINT \"a\";\r\n20 DEFINT A-Z: NF=1: DIM FR(1)\r\n30 PRINT \"b\"\r\n"},
  };
  for (const Case& c : cases) {
    const Imported first = PaintBasic(c.first, "a.bas"), second = PaintBasic(c.second, "b.bas");
    // Both must have painted before they are compared, since two refused sources could otherwise
    // seem to agree.
    ASSERT_FALSE(first.failure) << c.name << ": " << first.failure->detail();
    ASSERT_FALSE(second.failure) << c.name << ": " << second.failure->detail();
    // The screens compared next include these rows; comparing the rows first gives a readable
    // message when the text differs, and leaves a difference in colour alone to the next check.
    EXPECT_EQ(DrawingOf(first.screen, false).rows, DrawingOf(second.screen, false).rows) << c.name;
    EXPECT_EQ(first.screen, second.screen) << c.name;
  }
}

// The cells the painter leaves are those of the console's own model run with the same operations,
// colours included.
TEST(BasicPainter, PaintsWithTheConsolesModel) {
  // The calls follow the statements of the source below one for one and in the same order; a
  // change to either side needs the same change in the other.
  console::Screen model;
  model.Clear();
  model.SetColors(14, 1);
  // The empty arguments match LOCATE 3,5, which gives a row and a column and nothing more.
  model.Place(3, 5, {}, {}, {});
  model.Print("Hi");
  model.TabTo(20);
  model.Print("x");
  model.SetColors(18, 3);
  model.PrintEach("\x01");
  // PRINT CHR$(1) has no semicolon after it, so its line ends here and "next" starts in the first
  // column of row 4.
  model.LineEnd();
  model.Print("next");
  const Imported imported = PaintBasic(
      "CLS:COLOR 14,1:LOCATE 3,5:PRINT \"Hi\";TAB(20);\"x\";:COLOR 18,3:PRINT "
      "CHR$(1)\nPRINT \"next\";\n",
      "m.bas");
  ASSERT_FALSE(imported.failure);
  // The model counts rows and columns from 1 and the imported screen from 0, hence the 1 taken off
  // each index.
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      const ImportedCell& cell = imported.screen[r - 1][c - 1];
      EXPECT_EQ(cell.ch, model.At(r, c).ch) << r << ':' << c;
      // The model holds one packed attribute and the import two numbers, so the two are packed
      // before comparing: 18 on 3 is colour 2 with blink on background 3, or 0xB2.
      EXPECT_EQ(console::MakeAttr(cell.colours.foreground, cell.colours.background),
                model.At(r, c).attr)
          << r << ':' << c;
    }
}

TEST(BasicPainter, RefusesWhatItCannotPaintWithCertaintyAtItsPlace) {
  struct Case {
    std::string source;
    ErrorCode code;
    int row, column;
    std::string detail;
  };
  // The row counts lines of text, not BASIC line numbers, and the column counts from 1 with the
  // line number included: GOTO in "20 GOTO 10" is at 2:4. For a bad argument the place is the
  // argument's own, as column 16 for the N of CHR$(N). The codes differ by cause: 32 for COLOR is
  // out of range, 99999 is an overflow because it passes 32767. The IF case is refused since it
  // jumps to another line, while a wait that jumps to its own line is taken.
  const Case cases[] = {
      {"10 CLS\r\n20 GOTO 10\r\n", kAdvancedFeature, 2, 4,
       "GOTO: only CLS, LOCATE, COLOR and PRINT paint with certainty"},
      {"CLS\nA$ = \"x\"\n", kAdvancedFeature, 2, 1,
       "A$: only CLS, LOCATE, COLOR and PRINT paint with certainty"},
      {"CLS:PRINT A$\n", kAdvancedFeature, 1, 11,
       "A$: only string literals, CHR$(n), TAB(n) and SPC(n) paint with certainty"},
      {"CLS:PRINT 5\n", kAdvancedFeature, 1, 11,
       "5: only string literals, CHR$(n), TAB(n) and SPC(n) paint with certainty"},
      {"CLS:PRINT \"a\"+\"b\"\n", kSyntaxError, 1, 14,
       "+: only string literals, CHR$(n), TAB(n) and SPC(n) paint with certainty"},
      {"CLS:PRINT CHR$(N)\n", kAdvancedFeature, 1, 16, "CHR$: only a number paints with certainty"},
      {"CLS:PRINT CHR$(256)\n", kIllegalFunctionCall, 1, 16, "CHR$: 256 is not within 0 to 255"},
      {"CLS:PRINT TAB(5;\n", kSyntaxError, 1, 16, "')' expected"},
      {"LOCATE 26,1\n", kIllegalFunctionCall, 1, 8, "LOCATE: 26 is not within 1 to 25"},
      {"LOCATE 1,81\n", kIllegalFunctionCall, 1, 10, "LOCATE: 81 is not within 1 to 80"},
      {"LOCATE 1,1,1,,7\n", kIllegalFunctionCall, 1, 16,
       "LOCATE: a last scan line without a first"},
      {"LOCATE 1,1,1,7,7,1\n", kSyntaxError, 1, 18, "LOCATE takes at most 5 arguments"},
      {"COLOR 32\n", kIllegalFunctionCall, 1, 7, "COLOR: 32 is not within 0 to 31"},
      {"COLOR 7,99999\n", kOverflow, 1, 9, "COLOR: a number past 32767"},
      {"PRINT \"where?\"\n", kAdvancedFeature, 1, 1,
       "PRINT before CLS or LOCATE: it paints where the cursor happened to be"},
      {"LOCATE 5:PRINT \"x\"\n", kAdvancedFeature, 1, 10,
       "PRINT before CLS or LOCATE: it paints where the cursor happened to be"},
      {"CLS:PRINT #1, \"x\"\n", kAdvancedFeature, 1, 11, "PRINT #: it writes to a file"},
      {"CLS 2\n", kAdvancedFeature, 1, 5, "CLS takes no argument here"},
      {"CLS PRINT\n", kAdvancedFeature, 1, 5, "CLS takes no argument here"},
      {"LOCATE 1,1 PRINT \"x\"\n", kSyntaxError, 1, 12, "':' or the line's end expected"},
      {"10 CLS\r\nPRINT \"x\"\r\n", kSyntaxError, 2, 1,
       "a line without a number among numbered lines"},
      {"20 CLS\r\n10 PRINT \"x\"\r\n", kSyntaxError, 2, 1,
       "line 10 after line 20: the BASIC runs its lines in their order"},
      {"20 CLS\r\n20 PRINT \"x\"\r\n", kSyntaxError, 2, 1,
       "line 20 after line 20: the BASIC runs its lines in their order"},
      {"65530 CLS\r\n", kSyntaxError, 1, 1, "a line number past 65529"},
      {"CLS\n\n   @\n", kSyntaxError, 3, 4, "a statement expected"},
      {"10 FOR I=1 TO 3: PRINT \"x\": NEXT I\r\n", kAdvancedFeature, 1, 18,
       "PRINT: only KEY n,\"text\" is taken between FOR and NEXT"},
      {"10 CLS: FOR I=1 TO 10: KEY I,\"\"\r\n", kAdvancedFeature, 1, 9,
       "FOR without its NEXT on the same line"},
      {"10 CLS: FOR J=1 TO 2: KEY J,\"\": NEXT I\r\n", kSyntaxError, 1, 38, "NEXT J expected"},
      {"10 FOR I=N TO 3\r\n", kAdvancedFeature, 1, 10, "FOR: only a number paints with certainty"},
      {"10 KEY 11,\"x\"\r\n", kIllegalFunctionCall, 1, 8, "KEY: 11 is not within 1 to 10"},
      {"10 CLS: KEY I,\"x\"\r\n", kAdvancedFeature, 1, 9,
       "KEY: only CLS, LOCATE, COLOR and PRINT paint with certainty"},
      {"10 IF INKEY$=\"\" THEN 20\r\n", kAdvancedFeature, 1, 4,
       "IF: only CLS, LOCATE, COLOR and PRINT paint with certainty"},
  };
  for (const Case& c : cases) {
    const Imported imported = PaintBasic(c.source, "old.bas");
    // The checks below read through the optional, so an accepted source has to stop the test here.
    ASSERT_TRUE(imported.failure) << c.source;
    EXPECT_EQ(imported.failure->code(), c.code) << c.source;
    EXPECT_EQ(imported.failure->file(), "old.bas");
    EXPECT_EQ(imported.failure->row(), c.row) << c.source;
    EXPECT_EQ(imported.failure->column(), c.column) << c.source;
    EXPECT_EQ(imported.failure->detail(), c.detail) << c.source;
  }
}

// A dump's cells in memory order, each character and attribute, for the screen painted.
std::string MemoryOf(const ImportedScreen& screen) {
  // Two bytes for each cell, row by row from the top left: 25 rows of 80 cells give the 4000 bytes
  // that a dump holds.
  std::string memory;
  for (const auto& row : screen)
    for (const ImportedCell& cell : row) {
      memory += static_cast<char>(cell.ch);
      memory +=
          static_cast<char>(console::MakeAttr(cell.colours.foreground, cell.colours.background));
    }
  return memory;
}

TEST(ScreenDump, ReadsTheCellsWithAndWithoutTheirHeader) {
  // The cells are chosen to catch slips in reading: 30 on 4 sets the blink bit, characters 1 and
  // 200 lie outside printable ASCII, and "zz" fills columns 79 and 80 of row 25, the very end of
  // the memory.
  const Imported painted = PaintBasic(
      "CLS:COLOR 30,4:LOCATE 2,3:PRINT \"dump\";CHR$(1);CHR$(200):COLOR 7,0:LOCATE 25,79:PRINT "
      "\"zz\";\n",
      "s.bas");
  ASSERT_FALSE(painted.failure);
  const std::string memory = MemoryOf(painted.screen);
  // The length is given because the literal holds zero bytes and would end at the first one. Its
  // last two bytes, low byte first, are 0x0FA0, or 4000, the length of the memory that follows.
  const std::string header("\xFD\x00\xB8\x00\x00\xA0\x0F", 7);
  // Seven bytes replace seven, so the record keeps the 128 bytes by which it is found at a file's
  // end.
  std::string sauce(128, '\0');
  sauce.replace(0, 7, "SAUCE00");
  sauce[94] = 5;  // binary text
  // The memory alone, after its header, with the Ctrl-Z that ends a BSAVE file, and without a
  // header but followed by a SAUCE record: each must give the same screen.
  for (const std::string& file :
       {memory, header + memory, header + memory + '\x1a', memory + '\x1a' + sauce}) {
    const Imported read = ReadScreenDump(file, "s.bin");
    ASSERT_FALSE(read.failure) << file.size();
    EXPECT_EQ(read.screen, painted.screen) << file.size();
  }
  // The size is an argument of its own and need not match the head passed with it. Both 4007,
  // header and memory, and 4008, with a Ctrl-Z after them, are known as a screen.
  EXPECT_EQ(KindByContent(header + memory, "", memory.size() + 7), ImageKind::kScreen);
  EXPECT_EQ(KindByContent(header + memory, "", memory.size() + 8), ImageKind::kScreen);
  // Without its header, 4000 bytes could be a drawing: only --from=screen says it is not.
  EXPECT_EQ(KindByContent(std::string(4000, 'x'), "", 4000), ImageKind::kText);
}

TEST(ScreenDump, BlinkIsABrightBackgroundWhereSauceSaysIceColours) {
  std::string memory;
  for (int cell = 0; cell < 2000; ++cell) memory += std::string("A\x9E", 2);  // blink, 1 on 14
  std::string sauce(128, '\0');
  sauce.replace(0, 7, "SAUCE00");
  sauce[94] = 5;
  // With no SAUCE record the top bit of 0x9E is blink, which adds 16 to foreground 14; the
  // background is 1. Every cell is the same, so the first one stands for all.
  const Colours blinking = ReadScreenDump(memory, "a.bin").screen[0][0].colours;
  EXPECT_EQ(blinking, (Colours{.foreground = 30, .background = 1}));
  sauce[105] = 1;  // iCE colours
  // With the flag set, the same top bit adds 8 to the background instead: 1 becomes 9, and the
  // foreground stays 14.
  const Colours bright = ReadScreenDump(memory + '\x1a' + sauce, "a.bin").screen[0][0].colours;
  EXPECT_EQ(bright, (Colours{.foreground = 14, .background = 9}));
}

TEST(ScreenDump, RefusesOtherSizesNamingTheFile) {
  // The sizes lie close around those accepted: 3999 and 4001 beside the bare memory, 4006 and 4009
  // beside 4007 and 4008 with a header. The content is all blanks, so no header or record can
  // excuse the size.
  for (std::size_t size : {0, 1, 3999, 4001, 4006, 4009, 8000}) {
    const Imported read = ReadScreenDump(std::string(size, ' '), "odd.bin");
    ASSERT_TRUE(read.failure) << size;
    EXPECT_EQ(read.failure->code(), kBadFileMode);
    EXPECT_EQ(read.failure->file(), "odd.bin");
    // Row 0 stands for no place within the file, since it is the file as a whole that is refused.
    EXPECT_EQ(read.failure->row(), 0);
    EXPECT_EQ(read.failure->detail(), std::to_string(size) +
                                          " bytes: a screen dump holds 4000, after BSAVE's 7-byte "
                                          "header or alone");
  }
}

TEST(ImportKind, TellsOnlyWhatTheContentMakesCertain) {
  struct Case {
    std::string head;
    ImageKind kind;
  };
  std::string sauce(128, '\0');
  sauce.replace(0, 7, "SAUCE00");
  // Type 1 with file type 1 is SAUCE's ANSI art, unlike the 5 used for dumps, so even text without
  // one escape sequence counts as ANSI when this record follows it.
  sauce[94] = 1, sauce[95] = 1;
  // Doubt falls to text: PRINT followed by prose, a lone remark and a lone GOTO are not enough.
  // LOCATE 30,1 still counts as BASIC although the painter refuses it, so the user is told of the
  // bad number and the source is not converted as a drawing.
  const Case cases[] = {
      {"LOCATE  3,1\r\nPRINT TAB( 5);\"2. Name\";\r\n", ImageKind::kBasic},
      {"10 LOCATE  1,1\r\n20 PRINT \"Add\";\r\n", ImageKind::kBasic},
      {"10 REM old form\r\n20 KEY OFF\r\n30 CLS\r\n", ImageKind::kBasic},
      {"\r\n  CLS\r\n", ImageKind::kBasic},
      {"Add customers\r\n", ImageKind::kText},
      {"PRINT this form\r\n", ImageKind::kText},
      {"10 REM\r\n", ImageKind::kText},
      {"10 GOTO 20\r\n", ImageKind::kText},
      {"10 CLS:LOCATE 30,1\r\n", ImageKind::kBasic},
      {"PRINT \"x\" +\r\n", ImageKind::kText},
      {"\x1b[1;33mart", ImageKind::kAnsi},
      {"a\x1b[2Jb", ImageKind::kAnsi},
      {"a\x1b[ b", ImageKind::kText},
      {"plain text" + sauce, ImageKind::kAnsi},
  };
  for (const Case& c : cases) {
    // A head shorter than 128 bytes cannot hold a SAUCE record, so its tail is left empty; for
    // "plain text" and its record, 138 bytes in all, the tail is exactly the record.
    const std::string tail = c.head.size() >= 128 ? c.head.substr(c.head.size() - 128) : "";
    EXPECT_EQ(KindByContent(c.head, tail, c.head.size()), c.kind) << c.head;
  }
}

// The layer's text read back by a reader of the test's own, by the format's rules: the grid's keys
// up to "legend", then each key's colours.
ColourLayer ReadLayer(const std::vector<std::string>& lines) {
  // Kept apart from the program's own reading of layers, so that a mistake shared by its writer
  // and reader cannot hide.
  ColourLayer layer;
  std::size_t r = 0;
  // A missing "legend" makes at() throw at the end of the lines and so fails the test instead of
  // reading past them. Afterwards r is both the number of grid rows and the index of the legend
  // line.
  for (; lines.at(r) != "legend"; ++r) EXPECT_LT(r, 25u);
  std::map<char, Colours> keys;
  for (std::size_t i = r + 1; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] == '#') continue;
    std::istringstream entry(lines[i]);
    std::string key;
    Colours colours;
    // The key is read as a whole word, so that "default" can be told from a key that is the single
    // letter d.
    entry >> key >> colours.foreground >> colours.background;
    EXPECT_TRUE(entry) << lines[i];
    if (key == "default") {
      layer.fallback = colours;
    } else {
      EXPECT_EQ(key.size(), 1u);
      // A legend line that starts with # is skipped as a remark, so a key of # could never be
      // given its colours.
      EXPECT_NE(key[0], '#');
      EXPECT_TRUE(keys.emplace(key[0], colours).second) << "key given twice: " << key;
    }
  }
  // Has to wait until the legend is read, since the fallback may be given on its last line; the
  // grid then overwrites only the cells that have a key.
  for (auto& row : layer.cells) row.fill(layer.fallback);
  // A blank, or a row that ends early, leaves the fallback in place. A key that the legend does
  // not list makes at() throw, which fails the test.
  for (std::size_t g = 0; g < r; ++g)
    for (std::size_t c = 0; c < lines[g].size(); ++c)
      if (lines[g][c] != ' ') layer.cells[g][c] = keys.at(lines[g][c]);
  return layer;
}

TEST(LayerWriter, WritesWhatTheFormatsRulesReadBack) {
  std::mt19937 random(7);
  for (int i = 0; i < 50; ++i) {
    ColourLayer layer;
    // Between 1 and as many entries as there are keys, so a layer must always be possible; entries
    // may repeat, which only lowers the number of keys needed.
    std::vector<Colours> palette(1 + random() % LayerKeys());
    for (Colours& colours : palette)
      colours = {.foreground = static_cast<int>(random() % 32),
                 .background = static_cast<int>(random() % 16)};
    // About one cell in three takes a colour from the palette; the others keep the default, so the
    // grid mixes keys and fallback.
    for (auto& row : layer.cells)
      for (Colours& cell : row)
        if (random() % 3 == 0) cell = palette[random() % palette.size()];
    const std::optional<std::vector<std::string>> lines = LayerLines(layer);
    ASSERT_TRUE(lines);
    for (const std::string& line : *lines) {
      for (char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;
      EXPECT_FALSE(line.ends_with(' ')) << line;
    }
    // Comparing the text itself would tie the test to the choice of keys; reading it back asks
    // only that the colours survive.
    EXPECT_EQ(ReadLayer(*lines), layer);
  }
  // A screen with more pairs of colours than there are keys has no layer.
  ColourLayer many;
  std::size_t pairs = 0;
  // The bound includes LayerKeys() itself, so one pair more than there are keys is laid out, 80 to
  // a row, no two alike: the smallest excess that must be refused.
  for (int fg = 0; fg < 32; ++fg)
    for (int bg = 0; bg < 16 && pairs <= LayerKeys(); ++bg, ++pairs)
      many.cells[pairs / 80][pairs % 80] = {.foreground = fg, .background = bg};
  EXPECT_FALSE(LayerLines(many));
}

TEST(ScreenDrawing, DrawsABlankForEachCharacterADrawingCannotHold) {
  ImportedScreen screen{};
  // The literal is split so that a letter such as c or d is not taken as a further digit of the
  // escape before it, and its length of 15 is given because the second character is zero.
  const std::string row = std::string(
      "a\0b\x07"
      "c\x09"
      "d\x0a"
      "e\x0d"
      "f\x1a"
      "g\x1b\x1c",
      15);
  for (std::size_t c = 0; c < row.size(); ++c) screen[2][c].ch = static_cast<std::uint8_t>(row[c]);
  const ScreenDrawing drawing = DrawingOf(screen, false);
  // The two blank rows above are kept, as they give the text its place, while the blank rows below
  // the last text are dropped.
  ASSERT_EQ(drawing.rows.size(), 3u);
  // Character 27 stays, since a drawing can hold it. The last character, 28, turns into a blank at
  // the row's end and is trimmed with it, so 15 cells leave 14 characters.
  EXPECT_EQ(drawing.rows[2], "a b c d e f g\x1b");
  std::vector<int> columns;
  for (const ImportNote& note : drawing.notes) {
    EXPECT_EQ(note.row, 3);
    columns.push_back(note.column);
  }
  // One note for each replaced character, from left to right. Column 14, which holds character 27,
  // has none; column 15 has one although its blank was trimmed from the row.
  EXPECT_EQ(columns, (std::vector<int>{2, 4, 6, 8, 10, 12, 15}));
}

}  // namespace
}  // namespace qorscreen
