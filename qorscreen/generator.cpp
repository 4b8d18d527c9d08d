#include "generator.h"

#include <cstddef>

#include "codes.h"
#include "utf8_text.h"

namespace qorscreen {

namespace {

// A blank sign position for zero and positive numbers, "-" for negative ones, then the digits.
std::string SignedNumber(int n) {
  std::string s(n < 0 ? "" : " ");
  s += std::to_string(n);
  return s;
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
  return "LOCATE " + SignedNumber(row) + ",1";
}

std::string BuildPrintLine(std::string_view trimmed) {
  const std::size_t blanks = trimmed.find_first_not_of(' ');
  std::string line = "PRINT ";
  if (blanks > 0) line += "TAB(" + SignedNumber(static_cast<int>(blanks) + 1) + ");";
  const std::string_view text = trimmed.substr(blanks);
  std::size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    if (!first) line += ';';
    first = false;
    if (NeedsChr(text[i])) {
      line += "CHR$(" + std::to_string(static_cast<unsigned char>(text[i])) + ')';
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
  lines.push_back(Numbered(row, std::move(locate)));
  lines.push_back(Numbered(row, std::move(print)));
  return lines;
}

std::string SourceGenerator::Numbered(int row, std::string statement) {
  if (!options_.lineNumbers) return statement;
  // The numbers run out for the output as a whole, not for this row.
  if (nextLineNumber_ > kLastLineNumber) throw BasicError(kOverflow);
  std::string line = std::to_string(nextLineNumber_) + ' ' + statement;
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
