#include "generator.h"

#include <charconv>
#include <cstddef>

#include "codes.h"
#include "utf8_text.h"

namespace qorscreen {

namespace {

// Appends n in signed-number form: a blank sign position for zero and positive numbers, "-" for
// negative ones, then the digits.
void AppendSigned(std::string& s, long n) {
  s += n < 0 ? '-' : ' ';
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n < 0 ? -n : n).ptr;
  s.append(digits, end);
}

void CheckLength(const std::string& s) {
  if (s.size() > static_cast<std::size_t>(kMaxString)) throw BasicError(kIllegalFunctionCall);
}

// Bytes that would end a string literal, the source line or the source file (0x1A, which a
// converted UTF-8 image can hold): written as CHR$(n) items instead.
bool NeedsChr(char c) {
  return c == '"' || c == '\r' || c == '\n' || c == '\x1A';
}

// The UTF-8 byte-order mark that some editors put at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string BuildLocateLine(int row) {
  std::string line = "LOCATE ";
  AppendSigned(line, row);
  line += ",1";
  return line;
}

std::string BuildPrintLine(std::string_view trimmed) {
  const std::size_t blanks = trimmed.find_first_not_of(' ');
  const std::string_view text = trimmed.substr(blanks);
  std::string line;
  // The statement around the text: PRINT, TAB( k); and a pair of quotes; more with CHR$ items.
  line.reserve(text.size() + 24);
  line += "PRINT ";
  if (blanks > 0) {
    line += "TAB(";
    AppendSigned(line, static_cast<long>(blanks) + 1);
    line += ");";
  }
  std::size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    if (!first) line += ';';
    first = false;
    if (NeedsChr(text[i])) {
      line += "CHR$(";
      line += std::to_string(static_cast<unsigned char>(text[i]));
      line += ')';
      ++i;
    } else {
      std::size_t end = i;
      while (end < text.size() && !NeedsChr(text[end])) ++end;
      line += '"';
      line.append(text.substr(i, end - i));
      line += '"';
      i = end;
    }
  }
  line += ';';
  CheckLength(line);
  return line;
}

std::vector<std::string> SourceGenerator::Row(int row, std::string_view line) {
  std::string converted, locate, print;
  try {
    if (options_.utf8Image) {
      if (row == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
      converted = Cp437FromUtf8(line);
      line = converted;
    }
    const std::string_view trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
    if (trimmed.empty()) return {};
    locate = BuildLocateLine(row);
    print = BuildPrintLine(trimmed);
  } catch (BasicError& e) {
    e.AtRow(row);
    throw;
  }
  std::vector<std::string> lines;
  lines.reserve(2);
  lines.push_back(Numbered(row, std::move(locate)));
  lines.push_back(Numbered(row, std::move(print)));
  return lines;
}

std::string SourceGenerator::Numbered(int row, std::string statement) {
  if (!options_.lineNumbers) return statement;
  // The numbers run out for the output as a whole, not for this row.
  if (nextLineNumber_ > kLastLineNumber) throw BasicError(kOverflow);
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, nextLineNumber_).ptr;
  std::string line;
  line.reserve(static_cast<std::size_t>(end - digits) + 1 + statement.size());
  line.append(digits, end).append(1, ' ').append(statement);
  if (line.size() > static_cast<std::size_t>(kMaxString))
    throw BasicError(kIllegalFunctionCall).AtRow(row);
  nextLineNumber_ += options_.lineNumberStep;
  return line;
}

std::vector<std::string> GenerateSource(const std::vector<std::string>& rows,
                                        const Options& options) {
  SourceGenerator generator(options);
  std::vector<std::string> source;
  for (std::size_t r = 0; r < rows.size() && r < static_cast<std::size_t>(kRows); ++r)
    for (std::string& line : generator.Row(static_cast<int>(r) + 1, rows[r]))
      source.push_back(std::move(line));
  return source;
}

}  // namespace qorscreen
