// Random drawings as an import writes them: at most 25 rows, each trimmed of trailing blanks,
// none of them past column 80, no blank rows at the end, and only bytes that a drawing holds.
#pragma once

#include <random>
#include <string>
#include <vector>

// A byte that a drawing row can hold and PRINT shows as it is: not NUL, CR, LF or Ctrl-Z, nor a
// code that PRINT acts on (7, 9, 11, 12, 28-31).
inline bool ShownAsDrawn(unsigned char b) {
  switch (b) {
    case 0:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 26:
    case 28:
    case 29:
    case 30:
    case 31:
      return false;
    default:
      return true;
  }
}

// One random byte that ShownAsDrawn: mostly letters and blanks, often a double quote or a control
// byte that a CHR$ item stands for, sometimes a code page 437 byte past 127.
inline char RandomCharacter(std::mt19937& random) {
  for (;;) {
    const unsigned pick = random() % 16;
    unsigned char b;
    if (pick < 8) {
      b = static_cast<unsigned char>(' ' + random() % 95);
    } else if (pick < 10) {
      b = pick == 8 ? '"' : ' ';
    } else if (pick < 13) {
      b = static_cast<unsigned char>(random() % 32);
    } else {
      b = static_cast<unsigned char>(127 + random() % 129);
    }
    if (ShownAsDrawn(b)) return static_cast<char>(b);
  }
}

// The drawing's rows; with `crowded` most rows run to column 80 and hold many CHR$ bytes, so that
// numbered PRINT statements go on in lines of their own.
inline std::vector<std::string> RandomDrawing(std::mt19937& random, bool crowded = false) {
  std::vector<std::string> rows(random() % 26);
  for (std::string& row : rows) {
    if (random() % 4 == 0) continue;
    const std::size_t lead = crowded ? random() % 3 : random() % 30;
    const std::size_t length = crowded ? 78 - lead + random() % 3 : 1 + random() % (80 - lead);
    row.assign(lead, ' ');
    for (std::size_t i = 0; i < length; ++i)
      row += crowded && random() % 2 ? '"' : RandomCharacter(random);
    row.erase(row.find_last_not_of(' ') + 1);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// The rows as the file holds them: each followed by CR LF.
inline std::string DrawingText(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}
