#include "basic.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "run_program.h"
#include "temp_dir.h"

bool HaveBasic() {
  return std::system("command -v pcbasic >/dev/null 2>&1") == 0;
}

std::vector<std::string> PaintWithBasic(const std::string& source) {
  TempDir dir;
  // Number the generated lines, then let the program write what its screen shows to a file.
  std::string program;
  int number = 10;
  std::istringstream in(source);
  for (std::string line; std::getline(in, line); number += 10) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    program += std::to_string(number) + " " + line + "\r\n";
  }
  program +=
      "60000 OPEN \"SCREEN.OUT\" FOR OUTPUT AS #1\r\n"
      "60010 FOR R = 1 TO 25: L$ = \"\": FOR C = 1 TO 80: L$ = L$ + CHR$(SCREEN(R, C)): NEXT C\r\n"
      "60020 PRINT #1, L$: NEXT R: CLOSE #1: SYSTEM\r\n";
  dir.Write("PROGRAM.BAS", program);
  const RunResult r =
      RunProgram({"/bin/sh", "-c", "HOME=$PWD exec pcbasic -q --interface=none PROGRAM.BAS"},
                 dir.path().string());
  if (r.status != 0) throw std::runtime_error("pcbasic failed: " + r.err + r.out);
  const std::string screen = dir.Read("SCREEN.OUT");  // PC-BASIC names its files in capitals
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
