// BASIC sources read back against PC-BASIC: each is run there and its screen saved with BSAVE;
// the screen that the import paints must be those 4,000 bytes, character and attribute, and the
// saved file itself must import to the same drawing and colour layer. A blank shows no foreground
// and does not blink, and there the two differ: PC-BASIC's CLS blanks rows 1 to 24 in foreground 7
// whatever COLOR set, the console's model in the current colours; so a blank's attribute is held
// to its background alone.
#include <gtest/gtest.h>

#include <future>
#include <random>
#include <string>
#include <vector>

#include "basic.h"
#include "basic_painter.h"
#include "convert.h"
#include "programs.h"
#include "random_drawing.h"
#include "run_program.h"
#include "screen.h"
#include "screen_dump.h"
#include "temp_dir.h"

namespace qorscreen {
namespace {

constexpr std::size_t kHeader = 7, kMemory = 4000;

// The source run in PC-BASIC, loaded as written, with a last line that saves the screen's memory;
// the file BSAVE wrote (empty when PC-BASIC saved nothing). PC-BASIC's own key line is turned off
// and the screen cleared first, as the import starts on a blank screen.
std::string SavedScreen(const std::string& numbered) {
  TempDir dir, home;
  dir.Write("FORM.BAS", "1 KEY OFF: CLS\r\n" + numbered +
                            "65000 DEF SEG = &HB800: BSAVE \"S.BIN\", 0, 4000: SYSTEM\r\n");
  const RunResult r = RunProgram({"/bin/sh", "-c",
                                  "HOME=\"$1\" exec pcbasic -q --interface=none --load=FORM.BAS "
                                  "--exec=RUN",
                                  "sh", home.path().string()},
                                 dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  return dir.Read("S.BIN");
}

// The cells' characters and attributes, as the screen's memory holds them.
std::string MemoryOf(const ImportedScreen& screen) {
  std::string memory;
  for (const auto& row : screen)
    for (const ImportedCell& cell : row) {
      memory += static_cast<char>(cell.ch);
      memory +=
          static_cast<char>(console::MakeAttr(cell.colours.foreground, cell.colours.background));
    }
  return memory;
}

// Whether two cells of a memory (character, attribute) show the same.
bool SameShown(const std::string& a, const std::string& b, std::size_t cell) {
  constexpr unsigned char kBackground = 0x70;
  const std::size_t at = 2 * cell;
  if (a[at] != b[at]) return false;
  const auto attrA = static_cast<unsigned char>(a[at + 1]),
             attrB = static_cast<unsigned char>(b[at + 1]);
  return a[at] == ' ' ? (attrA & kBackground) == (attrB & kBackground) : attrA == attrB;
}

// Where two memories first show otherwise, as row:column and the two cells; empty when nowhere.
std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return "the sizes";
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameShown(a, b, i / 2)) {
      const std::size_t cell = i / 2;
      return std::to_string(cell / 80 + 1) + ':' + std::to_string(cell % 80 + 1) + " (" +
             (i % 2 ? "attribute " : "character ") +
             std::to_string(static_cast<unsigned char>(a[i])) + " against " +
             std::to_string(static_cast<unsigned char>(b[i])) + ')';
    }
  return {};
}

// Lines numbered 10, 20, ... as a line-numbered BASIC loads them.
std::string Numbered(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i)
    text += std::to_string(10 * (i + 1)) + ' ' + lines[i] + "\r\n";
  return text;
}

std::string Unnumbered(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

struct Source {
  const char* what;
  std::vector<std::string> lines;
};

class ImportAgainstBasic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveBasic()) << "pcbasic is missing: apt-get install python3-pcbasic";
  }

  // Runs every source in PC-BASIC at once, each in a folder of its own, and holds the import of
  // both its numbered and its unnumbered form against what PC-BASIC saved.
  void HoldAgainstBasic(const std::vector<Source>& sources) {
    std::vector<std::future<std::string>> saved;
    for (const Source& source : sources)
      saved.push_back(std::async(std::launch::async, SavedScreen, Numbered(source.lines)));
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const std::string memory = saved[i].get();
      ASSERT_EQ(memory.size(), kHeader + kMemory + 1) << sources[i].what;
      const std::string cells = memory.substr(kHeader, kMemory);
      for (const std::string& form : {Numbered(sources[i].lines), Unnumbered(sources[i].lines)}) {
        const Imported imported = PaintBasic("KEY OFF: CLS\n" + form, "form.bas");
        ASSERT_FALSE(imported.failure) << sources[i].what << ": " << imported.failure->detail();
        EXPECT_EQ(FirstDifference(MemoryOf(imported.screen), cells), "") << sources[i].what << "\n"
                                                                         << form;
      }
      // The saved file read back shows the same as the source.
      const Imported dump = ReadScreenDump(memory, "S.BIN");
      ASSERT_FALSE(dump.failure);
      EXPECT_EQ(MemoryOf(dump.screen), cells);
      TempDir dir;
      dir.Write("form.bas", Numbered(sources[i].lines));
      dir.Write("S.BIN", memory);
      const std::string folder = dir.path().string();
      // The saved screen imports to the drawing that the source imports to, and to a colour layer
      // where the source's has one.
      const RunResult fromSource =
          RunProgram({kQorscreen, "--import", "form.bas", "a.txt", "--colours=a.col"}, folder);
      const RunResult fromDump = RunProgram({kQorscreen, "--import", "S.BIN", "b.txt"}, folder);
      EXPECT_EQ(fromSource.status, 0) << fromSource.err;
      EXPECT_EQ(fromDump.status, 0) << fromDump.err;
      EXPECT_EQ(dir.Read("b.txt"), dir.Read("a.txt")) << sources[i].what;
      EXPECT_EQ(dir.Exists("b.col"), dir.Exists("a.col")) << sources[i].what;
    }
  }
};

TEST_F(ImportAgainstBasic, HandWrittenSources) {
  const std::string hundred(100, 'w');
  HoldAgainstBasic({
      {"items, TAB, comma, SPC",
       {"CLS", "LOCATE 3,5:PRINT \"Hi\";TAB(20);\"x\",CHR$(65);SPC(3);\"y\""}},
      {"commas through the zones",
       {"CLS", "PRINT \"a\",\"b\",\"c\",\"d\",\"e\",\"f\"", "LOCATE 5,70:PRINT ,\"e\"",
        "LOCATE 8,56:PRINT \"c\",:PRINT \"d\";", "LOCATE 10,44:PRINT \"x\",\"y\";"}},
      {"SPC and TAB past the row",
       {"CLS", "LOCATE 7,1:PRINT SPC(85);\"f\"", "LOCATE 9,78:PRINT SPC(5);\"g\"",
        "LOCATE 11,75:PRINT TAB(90);\"h\"", "LOCATE 13,79:PRINT CHR$(65);CHR$(66);CHR$(67)",
        "LOCATE 15,1:PRINT TAB(0);\"i\";"}},
      {"colours",
       {"COLOR 14,1:CLS", "LOCATE 2,2:PRINT \"yellow on blue\";:COLOR 18,3,5:PRINT \"blink\";",
        "COLOR 2,9:PRINT \" dark\";", "COLOR 7,0:LOCATE 10,1:PRINT \"plain\";",
        "COLOR ,4:PRINT \" red\";:COLOR 15:PRINT \" white\";"}},
      {"the bottom rows and a scroll",
       {"CLS", "LOCATE 1,1:PRINT \"top\"", "LOCATE 24,1:PRINT \"bottom\"", "PRINT \"scrolled\"",
        "LOCATE 25,70:PRINT \"row 25 end\";"}},
      {"control bytes",
       {"CLS", "LOCATE 5,5:PRINT \"tab\";CHR$(9);\"x\";CHR$(1);CHR$(2);CHR$(127);CHR$(200);",
        "LOCATE 7,3:PRINT \"a\";CHR$(29);\"b\";CHR$(28);\"c\";CHR$(30);\"d\";CHR$(31);\"e\";",
        "LOCATE 9,1:PRINT CHR$(7);\"bell\";CHR$(34);\"q\";CHR$(34);"}},
      {"a clear and home by CHR$",
       {"CLS", "LOCATE 5,5:PRINT \"gone\";CHR$(12);\"top\";", "LOCATE 3,3:PRINT CHR$(11);\"T\";"}},
      {"text too long for its row",
       {"CLS", "LOCATE 3,70:PRINT \"this text does not fit the row\";",
        "LOCATE 6,1:PRINT \"" + hundred + "\";"}},
      {"the statements' forms",
       {"cls:locate 2,3:? \"lower case\";:rem x", "' a remark", "LOCATE ,10:PRINT \"col 10\";",
        "LOCATE 4:PRINT \"row 4\";", "LOCATE 5,1,1,7:PRINT\"no blank\";",
        "LOCATE 6,2:PRINT \"open"}},
  });
}

TEST_F(ImportAgainstBasic, SourcesThatQorscreenWrites) {
  std::mt19937 random(4711);
  std::vector<Source> sources;
  std::vector<std::string> names;
  names.reserve(6);  // the sources point into them
  for (int i = 0; i < 6; ++i) {
    const std::vector<std::string> drawing = RandomDrawing(random, i % 3 == 2);
    struct Quiet final : Findings {
      void Warn(const Warning&) override {}
      void Fault(const CharacterFault&, std::string_view, int) override {}
      void Error(const Failure&) override {}
    } quiet;
    Options options;
    options.lineNumbers = true;
    const Conversion conversion =
        Convert({.name = "form.txt", .rows = drawing}, "form.bas", options, quiet);
    ASSERT_FALSE(conversion.failure);
    // The lines without their numbers: the test numbers them again, and imports both forms.
    std::vector<std::string> lines;
    for (const std::string& line : conversion.lines)
      lines.push_back(line.substr(line.find(' ') + 1));
    names.push_back("random drawing " + std::to_string(i));
    sources.push_back({names.back().c_str(), lines});
  }
  HoldAgainstBasic(sources);
}

}  // namespace
}  // namespace qorscreen
