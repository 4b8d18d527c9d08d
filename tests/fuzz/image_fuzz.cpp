// Any bytes as a screen image: the line reader and the statement builder, checked by reading the
// generated LOCATE/PRINT pair back with a parser of its own, which must recover the row, the
// column and the exact bytes of the text.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "codes.h"
#include "generator.h"
#include "line_reader.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// "LOCATE  r,1" -> r.
int ParseLocate(const std::string& line) {
  Check(line.rfind("LOCATE  ", 0) == 0 && line.size() > 10 && line.substr(line.size() - 2) == ",1",
        "LOCATE form");
  const std::string digits = line.substr(8, line.size() - 10);
  Check(!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
            digits[0] != '0',
        "row digits");
  return std::stoi(digits);
}

// "PRINT [TAB( k);]item;item;...;" with items "..." or CHR$(n) -> (column, text).
std::pair<int, std::string> ParsePrint(const std::string& line) {
  Check(line.rfind("PRINT ", 0) == 0 && line.back() == ';', "PRINT form");
  std::size_t i = 6;
  int column = 1;
  if (line.compare(i, 5, "TAB( ") == 0) {
    const std::size_t close = line.find(");", i);
    Check(close != std::string::npos, "TAB close");
    const std::string digits = line.substr(i + 5, close - i - 5);
    Check(!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
              digits[0] != '0',
          "TAB digits");
    column = std::stoi(digits);
    Check(column >= 2, "TAB of 2 or more");
    i = close + 2;
  }
  std::string text;
  bool first = true;
  while (i < line.size() - 1) {
    if (!first) {
      Check(line[i] == ';', "items joined by ;");
      ++i;
    }
    first = false;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      Check(close != std::string::npos && close > i + 1, "quoted item closed and not empty");
      text += line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      Check(line.compare(i, 5, "CHR$(") == 0, "CHR$ item");
      const std::size_t close = line.find(')', i);
      const int code = std::stoi(line.substr(i + 5, close - i - 5));
      Check(code == 34 || code == 13 || code == 10, "CHR$ only for quote, CR, LF");
      text += static_cast<char>(code);
      i = close + 1;
    }
  }
  Check(i == line.size() - 1, "statement ends in one ;");
  return {column, text};
}

void ConvertLines(const std::string& name);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("image", 0);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  try {
    ConvertLines(name);
  } catch (const BasicError& e) {
    // Only a line too long for a string, or a statement too long, may fail.
    Check(e.code() == kOutOfStringSpace || e.code() == kIllegalFunctionCall, "no other error");
  }
  close(fd);
  return 0;
}

namespace {

// Reads the image's lines as the conversion does and checks each generated pair.
void ConvertLines(const std::string& name) {
  seqfile::LineReader image(name);
  qorscreen::SourceGenerator generator({});
  for (int row = 1; row <= kRows && !image.EndOfData(); ++row) {
    const std::string line = image.ReadLine();
    Check(line.find('\0') == std::string::npos && line.find('\x1a') == std::string::npos,
          "no NUL or Ctrl-Z in a line");
    for (std::size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r', cr + 1))
      Check(cr > 0 && line[cr - 1] == '\n', "a CR in the text only right after a LF");
    const std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
    const std::vector<std::string> source = generator.Row(row, line);
    if (trimmed.empty()) {
      Check(source.empty(), "nothing for a blank row");
      continue;
    }
    Check(source.size() == 2, "a LOCATE line and a PRINT line");
    for (const std::string& generated : source)
      Check(generated.find_first_of("\r\n") == std::string::npos, "one source line each");
    Check(ParseLocate(source[0]) == row, "row recovered");
    const auto [column, text] = ParsePrint(source[1]);
    const std::size_t blanks = trimmed.find_first_not_of(' ');
    Check(column == static_cast<int>(blanks) + 1, "column recovered");
    Check(text == trimmed.substr(blanks), "text recovered byte for byte");
  }
}

}  // namespace
