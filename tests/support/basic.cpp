#include "basic.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "run_program.h"
#include "temp_dir.h"

namespace {

// Line 60000 and on: every cell of the 25 rows, as SCREEN(row, column) reads it, to SCREEN.OUT.
// The form's own lines come first, so RUN paints the form and then falls through to these.
const char kDumpProgram[] =
    "60000 OPEN \"SCREEN.OUT\" FOR OUTPUT AS #1\r\n"
    "60010 FOR R = 1 TO 25: L$ = \"\": FOR C = 1 TO 80: L$ = L$ + CHR$(SCREEN(R, C)): NEXT C\r\n"
    "60020 PRINT #1, L$: NEXT R: CLOSE #1: SYSTEM\r\n";

}  // namespace

bool HaveBasic() {
  return std::system("command -v pcbasic >/dev/null 2>&1") == 0;
}

std::vector<std::string> LoadAndRunInBasic(const std::string& folder, const std::string& file,
                                           const std::vector<std::string>& merges) {
  // PC-BASIC takes names in its current folder only, so the dump program goes beside the form
  // for the run; HOME is a scratch folder, where PC-BASIC keeps its settings.
  const std::filesystem::path here(folder);
  TempDir home;
  { std::ofstream(here / "DUMP.BAS", std::ios::binary) << kDumpProgram; }
  std::string statements;
  for (const std::string& name : merges) statements += "MERGE \"" + name + "\":";
  statements += "MERGE \"DUMP.BAS\":RUN";
  const RunResult r = RunProgram({"/bin/sh", "-c",
                                  "HOME=\"$1\" exec pcbasic -q --interface=none --load=\"$2\" "
                                  "--exec=\"$3\"",
                                  "sh", home.path().string(), file, statements},
                                 folder);
  const std::string screen = ReadFile(here / "SCREEN.OUT");
  std::filesystem::remove(here / "DUMP.BAS");
  std::filesystem::remove(here / "SCREEN.OUT");
  if (r.status != 0) throw std::runtime_error("pcbasic failed: " + r.err + r.out);
  std::vector<std::string> rows;
  std::istringstream lines(screen);
  for (std::string line; rows.size() < 25 && std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  if (rows.size() != 25)
    throw std::runtime_error("PC-BASIC wrote " + std::to_string(rows.size()) + " rows");
  return rows;
}

std::vector<BasicScreen> ScreensOfBasic(const std::string& folder, const std::string& program) {
  const std::filesystem::path here(folder);
  TempDir home;
  // The cursor's place goes to a text file, the screen's memory (character and attribute for
  // each cell, behind a 7-byte header) to a file of its own: BSAVE is far faster than SCREEN().
  const std::string whole =
      "1 OPEN \"PLACES.OUT\" FOR OUTPUT AS #1: DEF SEG = &HB800\r\n" + program +
      "59999 CLOSE #1: SYSTEM\r\n"
      "60000 N = N + 1: PRINT #1, CSRLIN; POS(0)\r\n"
      "60010 BSAVE \"S\" + MID$(STR$(N), 2) + \".BIN\", 0, 4000: RETURN\r\n";
  { std::ofstream(here / "SCREENS.BAS", std::ios::binary) << whole; }
  const RunResult r = RunProgram({"/bin/sh", "-c",
                                  "HOME=\"$1\" exec pcbasic -q --interface=none "
                                  "--load=SCREENS.BAS --exec=RUN",
                                  "sh", home.path().string()},
                                 folder);
  if (r.status != 0) throw std::runtime_error("pcbasic failed: " + r.err + r.out);
  std::istringstream places(ReadFile(here / "PLACES.OUT"));
  std::vector<BasicScreen> screens;
  BasicScreen screen;
  while (places >> screen.row >> screen.col) {
    const std::filesystem::path file = here / ("S" + std::to_string(screens.size() + 1) + ".BIN");
    const std::string memory = ReadFile(file);
    std::filesystem::remove(file);
    constexpr std::size_t kHeader = 7;
    if (memory.size() < kHeader + 4000) throw std::runtime_error("PC-BASIC saved no screen");
    screen.rows.assign(25, std::string(80, ' '));
    for (std::size_t cell = 0; cell < 2000; ++cell)
      screen.rows[cell / 80][cell % 80] = memory[kHeader + 2 * cell];
    screens.push_back(screen);
  }
  std::filesystem::remove(here / "SCREENS.BAS");
  std::filesystem::remove(here / "PLACES.OUT");
  return screens;
}
