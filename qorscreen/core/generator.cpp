#include "generator.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "paint_check.h"
#include "utf8.h"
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
  if (s.size() > static_cast<std::size_t>(kMaxString)) throw Failure(kIllegalFunctionCall);
}

// Bytes that a string literal must not hold: the double quote, which would end it; CR, LF and
// 0x1A, which would end the line or the file; and the other control bytes and 127, which a BASIC
// that lists the program (SAVE "F",A, LIST, its screen editor) writes back as tokens.
bool NeedsChr(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F || c == '"';
}

// The UTF-8 byte-order mark that some editors put at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Appends a string literal of text.
void AppendLiteral(std::string& out, std::string_view text) {
  out.append(1, '"').append(text).append(1, '"');
}

// Appends the item of the PRINT statement that stands for a piece.
void AppendItem(std::string& out, const RowSource& source, const PrintPiece& piece) {
  const std::string_view text = source.Text(piece);
  if (!piece.chr) return AppendLiteral(out, text);
  char digits[4];
  const auto end = std::to_chars(digits, digits + sizeof digits,
                                 static_cast<unsigned char>(text[0])).ptr;
  out.append("CHR$(").append(digits, end).append(1, ')');
}

std::string Item(const RowSource& source, const PrintPiece& piece) {
  std::string item;
  AppendItem(item, source, piece);
  return item;
}

std::string Literal(std::string_view text) {
  std::string item;
  item.reserve(text.size() + 2);
  AppendLiteral(item, text);
  return item;
}

std::string TabItem(int tab) {
  std::string item = "TAB(";
  AppendSigned(item, tab);
  return item + ')';
}

std::size_t Digits(long n) {
  std::size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

}  // namespace

RowSource SourceOfRow(int row, std::string_view trimmed) {
  RowSource source{.row = row, .text = std::string(trimmed)};
  const std::size_t blanks = trimmed.find_first_not_of(' ');
  if (blanks > 0) source.tab = static_cast<int>(blanks) + 1;
  for (std::size_t i = blanks; i < trimmed.size();) {
    std::size_t end = i + 1;
    const bool chr = NeedsChr(trimmed[i]);
    if (!chr)
      while (end < trimmed.size() && !NeedsChr(trimmed[end])) ++end;
    source.pieces.push_back({.at = i, .size = end - i, .chr = chr});
    i = end;
  }
  return source;
}

std::string BuildLocateLine(int row) {
  std::string line = "LOCATE ";
  AppendSigned(line, row);
  line += ",1";
  return line;
}

namespace {

// The row's PRINT statement whole.
std::string PrintStatement(const RowSource& source) {
  std::string line;
  // The statement around the text: PRINT, TAB( k); and a pair of quotes; more with CHR$ items.
  line.reserve(source.text.size() + 24);
  line += "PRINT ";
  if (source.tab > 0) {
    line += "TAB(";
    AppendSigned(line, source.tab);
    line += ')';
  }
  for (const PrintPiece& piece : source.pieces) {
    if (line.size() > 6) line += ';';
    AppendItem(line, source, piece);
  }
  line += ';';
  CheckLength(line);
  return line;
}

}  // namespace

std::string BuildPrintLine(std::string_view trimmed) {
  return PrintStatement(SourceOfRow(1, trimmed));
}

SourceGenerator::SourceGenerator(const Options& options)
    : options_(options),
      nextLineNumber_(options.firstLineNumber),
      check_(std::make_unique<PaintCheck>()) {}

SourceGenerator::~SourceGenerator() = default;

std::vector<std::string> SourceGenerator::Row(int row, std::string_view line) {
  const std::optional<RowSource> source = Source(row, line);
  if (!source) return {};
  return Lines(*source);
}

std::optional<RowSource> SourceGenerator::Source(int row, std::string_view line) {
  Cp437Line converted;
  if (options_.utf8Image) {
    if (row == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    converted = Cp437FromUtf8(line);
    for (Failure& fault : converted.faults) faults_.push_back(std::move(fault.AtRow(row)));
    line = converted.text;
  } else {
    LookForUtf8(row, line);
  }
  lastRowEnd_ = static_cast<int>(line.size()) + 1;
  const std::string_view trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
  if (trimmed.empty()) return std::nullopt;
  RowSource source = SourceOfRow(row, trimmed);
  check_->Row(source, warnings_);
  return source;
}

std::vector<std::string> SourceGenerator::Lines(const RowSource& source) {
  std::vector<std::string> lines;
  lines.reserve(2);
  try {
    lines.push_back(Numbered(BuildLocateLine(source.row)));
    if (options_.lineNumbers) {
      PrintLines(source, lines);
    } else {
      lines.push_back(PrintStatement(source));
    }
  } catch (Failure& e) {
    // The numbers run out for the output as a whole, not for this row.
    if (e.code() != kOverflow) e.AtRow(source.row);
    throw;
  }
  return lines;
}

// The row's PRINT statement in numbered lines of at most kLongestNumberedLine characters: as many
// items as fit in each, each statement ending in ";". A literal too long for the room left is cut
// only where the cursor stands after column 80, every 80 characters from its start: text that
// long never fits the row, so PRINT starts it in column 1 of a row of its own, and a string that
// begins after column 80 goes on as the whole would have.
void SourceGenerator::PrintLines(const RowSource& source, std::vector<std::string>& lines) {
  std::string statement = "PRINT ";
  bool empty = true;
  // The room for the statement in the next line, its closing ";" kept aside.
  const auto room = [&] { return kLongestNumberedLine - (Digits(nextLineNumber_) + 1) - 1; };
  const auto flush = [&] {
    statement += ';';
    lines.push_back(Numbered(std::move(statement)));
    statement = "PRINT ";
    empty = true;
  };
  const auto add = [&](std::string_view item) {
    if (!empty && statement.size() + 1 + item.size() > room()) flush();
    if (!empty) statement += ';';
    statement += item;
    empty = false;
  };
  if (source.tab > 0) add(TabItem(source.tab));
  for (const PrintPiece& piece : source.pieces) {
    if (piece.chr) {
      add(Item(source, piece));
      continue;
    }
    constexpr std::size_t kRowWidth = kCols;
    std::string_view text = source.Text(piece);
    while (!text.empty()) {
      const std::size_t used = statement.size() + (empty ? 0 : 1) + 2;  // ";" and the quotes
      const std::size_t left = room() > used ? room() - used : 0;
      if (text.size() <= left) {
        add(Literal(text));
        break;
      }
      const std::size_t cut = left / kRowWidth * kRowWidth;
      if (cut == 0) {
        flush();  // an empty statement always has room for one row's width
        continue;
      }
      add(Literal(text.substr(0, cut)));
      text.remove_prefix(cut);
    }
  }
  if (!empty) flush();
}

std::string SourceGenerator::Numbered(std::string statement) {
  if (!options_.lineNumbers) return statement;
  if (nextLineNumber_ > kLastLineNumber) throw Failure(kOverflow);
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, nextLineNumber_).ptr;
  std::string line;
  line.reserve(static_cast<std::size_t>(end - digits) + 1 + statement.size());
  line.append(digits, end).append(1, ' ').append(statement);
  CheckLength(line);
  nextLineNumber_ += options_.lineNumberStep;
  return line;
}

void SourceGenerator::LookForUtf8(int row, std::string_view line) {
  const auto high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  std::size_t i = static_cast<std::size_t>(std::find_if(line.begin(), line.end(), high) - line.begin());
  if (!allUtf8_ || i == line.size()) return;
  if (firstUtf8Row_ == 0) {
    firstUtf8Row_ = row;
    firstUtf8Column_ = static_cast<int>(i) + 1;  // a byte's column: this is no --utf8 image
  }
  console::Utf8Decoder decoder;
  while (i < line.size()) {
    if (!high(line[i])) {
      ++i;
      continue;
    }
    auto step = console::Utf8Decoder::Step::kMore;
    while (step == console::Utf8Decoder::Step::kMore && i < line.size())
      step = decoder.Feed(static_cast<unsigned char>(line[i++]));
    if (step != console::Utf8Decoder::Step::kChar) {
      allUtf8_ = false;
      return;
    }
  }
}

Failure SourceGenerator::FailureOf(std::optional<Failure> error) const {
  if (faults_.empty()) return error.value_or(Failure(kInternalError));
  Failure first = faults_.front();
  for (std::size_t i = 1; i < faults_.size(); ++i) first.Also(faults_[i]);
  if (error) first.Also(std::move(*error));
  return first;
}

void SourceGenerator::Finish() {
  if (!faults_.empty()) throw FailureOf(std::nullopt);
  check_->End(warnings_);
  if (allUtf8_ && firstUtf8Row_ > 0)
    warnings_.push_back({.row = firstUtf8Row_,
                         .column = firstUtf8Column_,
                         .text = "the image is UTF-8 text, read here as code page 437 bytes: "
                                 "convert it with --utf8"});
}

std::vector<std::string> GenerateSource(const std::vector<std::string>& rows,
                                        const Options& options) {
  SourceGenerator generator(options);
  std::vector<std::string> source;
  for (std::size_t r = 0; r < rows.size() && r < static_cast<std::size_t>(kRows); ++r) {
    const std::optional<RowSource> row = generator.Source(static_cast<int>(r) + 1, rows[r]);
    if (!row || generator.Failed()) continue;
    try {
      for (std::string& line : generator.Lines(*row)) source.push_back(std::move(line));
    } catch (Failure& e) {
      throw generator.FailureOf(std::move(e));
    }
  }
  generator.Finish();
  return source;
}

std::vector<Warning> WarningsFor(const std::vector<std::string>& rows, const Options& options) {
  SourceGenerator generator(options);
  for (std::size_t r = 0; r < rows.size() && r < static_cast<std::size_t>(kRows); ++r)
    generator.Source(static_cast<int>(r) + 1, rows[r]);
  generator.Finish();
  return generator.Warnings();
}

}  // namespace qorscreen
