// Any bytes as a screen image: the line reader and the generator, checked by reading each
// generated LOCATE/PRINT pair back with a parser of its own, which must recover the row, the
// column and the exact bytes of the text. Each image goes through three times: as bytes, with line
// numbers, and as UTF-8 (where the converted text can hold every control byte, Ctrl-Z included).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "codes.h"
#include "generator.h"
#include "line_reader.h"
#include "utf8_text.h"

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

// A byte that a literal must not hold.
bool NeedsChr(unsigned char b) {
  return b < 0x20 || b == 0x7F || b == '"';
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
      for (std::size_t k = i + 1; k < close; ++k)
        Check(!NeedsChr(static_cast<unsigned char>(line[k])), "no control byte in a literal");
      text += line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      Check(line.compare(i, 5, "CHR$(") == 0, "CHR$ item");
      const std::size_t close = line.find(')', i);
      const int code = std::stoi(line.substr(i + 5, close - i - 5));
      Check(code >= 0 && code < 256 && NeedsChr(static_cast<unsigned char>(code)),
            "CHR$ only for the quote and the control bytes");
      text += static_cast<char>(code);
      i = close + 1;
    }
  }
  Check(i == line.size() - 1, "statement ends in one ;");
  return {column, text};
}

void ConvertLines(const std::string& name, const qorscreen::Options& options);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("image", 0);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  const qorscreen::Options runs[] = {
      {}, {.lineNumbers = true, .firstLineNumber = 0, .lineNumberStep = 7}, {.utf8Image = true}};
  for (const qorscreen::Options& options : runs) {
    try {
      ConvertLines(name, options);
    } catch (const BasicError& e) {
      // Only a line too long for a string, a statement too long, or (numbered) line numbers
      // that run out may fail.
      Check(e.code() == kOutOfStringSpace || e.code() == kIllegalFunctionCall ||
                (options.lineNumbers && e.code() == kOverflow),
            "no other error");
    }
  }
  close(fd);
  return 0;
}

namespace {

// The line number in front of a numbered line, which it takes off; -1 for none.
long TakeLineNumber(std::string& line) {
  const std::size_t blank = line.find(' ');
  Check(blank != std::string::npos && blank > 0, "a line number and a blank");
  const std::string digits = line.substr(0, blank);
  Check(digits.find_first_not_of("0123456789") == std::string::npos, "line number digits");
  line.erase(0, blank + 1);
  return std::stol(digits);
}

// Reads the image's lines as the conversion does and checks each generated pair.
void ConvertLines(const std::string& name, const qorscreen::Options& options) {
  seqfile::LineReader image(name);
  qorscreen::SourceGenerator generator(options);
  long number = options.firstLineNumber;
  for (int row = 1; row <= kRows && !image.EndOfData(); ++row) {
    const std::string line = image.ReadLine();
    Check(line.find('\0') == std::string::npos && line.find('\x1a') == std::string::npos,
          "no NUL or Ctrl-Z in a line");
    for (std::size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r', cr + 1))
      Check(cr > 0 && line[cr - 1] == '\n', "a CR in the text only right after a LF");
    // What the row's text is: the line's bytes, or with --utf8 its code page 437 bytes.
    std::string text = line;
    if (options.utf8Image) {
      if (row == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
      const qorscreen::Cp437Line converted = qorscreen::Cp437FromUtf8(text);
      if (!converted.faults.empty()) {
        generator.Source(row, line);
        Check(generator.Failed(), "the generator takes what --utf8 cannot convert");
        try {
          generator.Finish();
          Check(false, "the generator takes what --utf8 cannot convert");
        } catch (const BasicError& r) {
          Check(r.code() == kTypeMismatch && r.row() == row &&
                    r.column() == converted.faults[0].column(),
                "the generator's error names the row and column");
        }
        return;  // the conversion ends there
      }
      text = converted.text;
    }
    const std::string trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
    std::vector<std::string> source = generator.Row(row, line);
    if (trimmed.empty()) {
      Check(source.empty(), "nothing for a blank row");
      continue;
    }
    Check(source.size() >= 2, "a LOCATE line and PRINT lines");
    Check(options.lineNumbers || source.size() == 2, "one PRINT line without line numbers");
    for (std::string& generated : source) {
      Check(generated.find_first_of("\r\n\x1a") == std::string::npos,
            "one source line each, none that ends the file");
      if (options.lineNumbers) {
        Check(generated.size() <= qorscreen::kLongestNumberedLine, "no line over 255");
        Check(TakeLineNumber(generated) == number, "line numbers in steps");
        number += options.lineNumberStep;
      }
    }
    Check(ParseLocate(source[0]) == row, "row recovered");
    auto [column, printed] = ParsePrint(source[1]);
    for (std::size_t k = 2; k < source.size(); ++k) {
      const auto [more, text] = ParsePrint(source[k]);
      Check(more == 1, "TAB in the first PRINT statement only");
      printed += text;
    }
    const std::size_t blanks = trimmed.find_first_not_of(' ');
    Check(column == static_cast<int>(blanks) + 1, "column recovered");
    Check(printed == trimmed.substr(blanks), "text recovered byte for byte");
  }
}

}  // namespace
