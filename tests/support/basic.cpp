#include "basic.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "run_program.h"
#include "temp_dir.h"

namespace {

// Line 60000 and on: the screen's memory, a character and an attribute for each of the 2000 cells
// behind BSAVE's 7-byte header, to SCREEN.BIN. The form's own lines come first, so RUN paints
// the form and then falls through to these.
const char kDumpProgram[] = "60000 DEF SEG = &HB800: BSAVE \"SCREEN.BIN\", 0, 4000: SYSTEM\r\n";
constexpr std::size_t kSavedHeader = 7;

// The 25 rows of 80 cells in a screen memory that BSAVE wrote.
std::vector<std::string> RowsOfMemory(const std::string& memory) {
  if (memory.size() < kSavedHeader + 4000) throw std::runtime_error("PC-BASIC saved no screen");
  std::vector<std::string> rows(25, std::string(80, ' '));
  for (std::size_t cell = 0; cell < 2000; ++cell)
    rows[cell / 80][cell % 80] = memory[kSavedHeader + 2 * cell];
  return rows;
}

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
  const std::string memory = ReadFile(here / "SCREEN.BIN");
  std::filesystem::remove(here / "DUMP.BAS");
  std::filesystem::remove(here / "SCREEN.BIN");
  if (r.status != 0) throw std::runtime_error("pcbasic failed: " + r.err + r.out);
  std::vector<std::string> rows = RowsOfMemory(memory);
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

void RunInBasic(const std::string& folder, const std::string& statements) {
  TempDir home;
  const RunResult r =
      RunProgram({"/bin/sh", "-c", "HOME=\"$1\" exec pcbasic -q --interface=none --exec=\"$2\"",
                  "sh", home.path().string(), statements},
                 folder);
  if (r.status != 0) throw std::runtime_error("pcbasic failed: " + r.err + r.out);
}

std::vector<BasicScreen> ScreensOfBasic(const std::string& folder, const std::string& program) {
  const std::filesystem::path here(folder);
  TempDir home;
  // The cursor's place goes to a text file, the screen's memory to a file of its own.
  const std::string whole = "1 OPEN \"PLACES.OUT\" FOR OUTPUT AS #1: DEF SEG = &HB800\r\n" +
                            program +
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
    const std::filesystem::path file =
        here / std::string("S").append(std::to_string(screens.size() + 1)).append(".BIN");
    const std::string saved = ReadFile(file);
    screen.rows = RowsOfMemory(saved);
    screen.memory = saved.substr(kSavedHeader, 4000);
    std::filesystem::remove(file);
    screens.push_back(screen);
  }
  std::filesystem::remove(here / "SCREENS.BAS");
  std::filesystem::remove(here / "PLACES.OUT");
  return screens;
}
