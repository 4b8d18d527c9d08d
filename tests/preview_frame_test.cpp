// The preview on a terminal shows the final painted screen, not the way there: however much its
// PRINT statements print (rows that wrap and scroll 32767 bytes long, tabs, clears, bells), the
// terminal gets one frame of at most the 2,000 cells and their colours, in one write, and shows
// the same screen that the preview writes as text where there is no terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "codes.h"
#include "programs.h"
#include "pty_term.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

using namespace testing_pty;

constexpr std::size_t kLongest = 32767;  // the longest image line

// 25 rows of size bytes, each the bytes of pattern over and over.
std::string Rows(const std::string& pattern, std::size_t size = kLongest) {
  std::string row;
  while (row.size() < size) row += pattern;
  row.resize(size);
  std::string image;
  for (int r = 0; r < kRows; ++r) image += row + "\r\n";
  return image;
}

// Every byte that can stand in an image line: all but NUL, which is dropped, Ctrl-Z, which ends
// the data, and CR and LF, which end the line.
std::string EveryByte() {
  std::string bytes;
  for (int b = 1; b < 256; ++b)
    if (b != '\n' && b != '\r' && b != 0x1A) bytes += static_cast<char>(b);
  return bytes;
}

// The box-drawing bytes of code page 437, three bytes each in UTF-8: the widest cells.
std::string BoxDrawing() {
  std::string bytes;
  for (int b = 0xB0; b <= 0xDF; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// The most a frame of the whole screen takes: each cell in its longest UTF-8 form, and for each
// row a cursor move and a change of every colour, with the start's and end's sequences (the
// cursor hidden, the erase, the colours reset, the cursor placed below and shown again).
constexpr std::size_t kMostBytes =
    kRows * (kCols * 3 + sizeof "\x1b[25;80H" - 1 + sizeof "\x1b[0;97;47;5m" - 1) + 64;

struct FrameCase {
  const char* name;
  std::string image;
  int bells;  // a frame rings once however many code 7s were printed
};

// The screen's text as the preview writes it without a terminal: one line per row.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(PreviewFrame, OneWriteOfTheFinalScreenWhateverWasPrinted) {
  ASSERT_EQ(std::system("command -v strace >/dev/null 2>&1"), 0)
      << "strace is missing: apt-get install strace";
  const FrameCase cases[] = {
      {.name = "the sample form", .image = ReadFile(kSourceDir + "/demo/customer.txt"), .bells = 0},
      {.name = "words and blanks", .image = Rows("Name: John  x   y    z "), .bells = 0},
      {.name = "letters", .image = Rows("a"), .bells = 0},
      {.name = "tabs", .image = Rows("\t"), .bells = 0},
      {.name = "bells", .image = Rows("\a"), .bells = 1},
      {.name = "clears", .image = Rows("\fclear", 3000), .bells = 0},
      {.name = "box drawing", .image = Rows(BoxDrawing()), .bells = 0},
      {.name = "every byte", .image = Rows(EveryByte()), .bells = 1},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("form.txt", c.image);
    // Without a terminal: the screen as text, the oracle for the terminal's picture.
    const RunResult text = RunProgram({kQorscreen, "--preview", "form.txt"}, dir.path().string());
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_LE(lines.size(), static_cast<std::size_t>(kRows));

    // A terminal larger than the screen, so that the end's line below row 25 scrolls nothing;
    // the warnings go to a file, so that the terminal gets the screen alone.
    PtyTerm t(30, 100);
    t.Start({"/bin/sh", "-c",
             "exec strace -o trace -e trace=write " + kQorscreen + " --preview form.txt 2>err"},
            dir.path().string(), {{"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_EQ(t.Wait(), 0) << dir.Read("err");
    for (int r = 1; r <= kRows; ++r) {
      const std::string expected = r <= static_cast<int>(lines.size()) ? lines[r - 1] : "";
      EXPECT_EQ(t.RowText(r), expected) << "row " << r;
      for (int col = 1; col <= kCols; ++col)
        if (t.ColorsAt(r, col) != (Colors{7, 0})) {
          ADD_FAILURE() << "row " << r << " column " << col << " not light grey on black";
          break;
        }
    }
    EXPECT_EQ(t.RowText(kRows + 1), "");
    EXPECT_TRUE(t.CursorNow().visible);
    EXPECT_LE(t.Output().size(), kMostBytes);
    EXPECT_EQ(t.Bells(), c.bells);
    int screenWrites = 0;
    std::istringstream trace(dir.Read("trace"));
    for (std::string line; std::getline(trace, line);)
      if (line.starts_with("write(1,")) ++screenWrites;
    EXPECT_EQ(screenWrites, 1);
  }
}

}  // namespace
