// Runs BASIC source in PC-BASIC, a GW-BASIC system, and reads back the 25 rows of text it left on
// its screen.
#pragma once

#include <string>
#include <vector>

bool HaveBasic();

// Loads the file in folder exactly as it is written, as PC-BASIC's LOAD does (a line-numbered
// source, such as `qorscreen --number` writes), merges the files named in merges into it, then a
// program at line 60000 that writes what each screen cell shows to a file, and runs the whole.
// Returns the 25 rows as code page 437 bytes without trailing blanks. A file that PC-BASIC
// refuses leaves its message on the screen.
std::vector<std::string> LoadAndRunInBasic(const std::string& folder, const std::string& file,
                                           const std::vector<std::string>& merges = {});

// Runs statements (a line of them, as typed at PC-BASIC's prompt, ending in SYSTEM) in PC-BASIC
// in folder; throws when PC-BASIC fails.
void RunInBasic(const std::string& folder, const std::string& statements);

// A screen read back from PC-BASIC: its 25 rows of 80 cells as code page 437 bytes, and where the
// cursor stood (CSRLIN and POS(0)).
struct BasicScreen {
  std::vector<std::string> rows;
  int row = 0;
  int col = 0;
  // The 4,000 bytes of the screen's memory as BSAVE wrote them: each cell's character, then its
  // attribute, row after row.
  std::string memory{};
};

// Runs a program of numbered lines (ended by CR LF) in PC-BASIC. Each GOSUB 60000 in it reads the
// screen as it is then; the run ends after the program's last line. Returns the screens read, in
// order. The program may use lines 1 to 59999.
std::vector<BasicScreen> ScreensOfBasic(const std::string& folder, const std::string& program);
