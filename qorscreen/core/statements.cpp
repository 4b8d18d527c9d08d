#include "statements.h"

#include <charconv>

#include "codes.h"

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

bool TooLong(const std::string& s) {
  return s.size() > static_cast<std::size_t>(kMaxString);
}

// Appends a string literal of text.
void AppendLiteral(std::string& out, std::string_view text) {
  out.append(1, '"').append(text).append(1, '"');
}

// Appends the item of the PRINT statement that stands for a piece.
void AppendItem(std::string& out, std::string_view text, const PrintPiece& piece) {
  const std::string_view bytes = piece.In(text);
  if (!piece.chr) return AppendLiteral(out, bytes);
  char digits[4];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, static_cast<unsigned char>(bytes[0])).ptr;
  out.append("CHR$(").append(digits, end).append(1, ')');
}

std::string Item(std::string_view text, const PrintPiece& piece) {
  std::string item;
  AppendItem(item, text, piece);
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

std::string BuildLocateLine(int row) {
  std::string line = "LOCATE ";
  AppendSigned(line, row);
  line += ",1";
  return line;
}

std::optional<std::string> PrintStatement(const RowSource& source) {
  std::string line;
  // The statement around the text: PRINT, TAB( k); and a pair of quotes; more with CHR$ items.
  line.reserve(source.text.size() + 24);
  line += "PRINT ";
  if (source.tab > 0) {
    line += "TAB(";
    AppendSigned(line, source.tab);
    line += ')';
  }
  for (const PrintPiece& piece : Pieces(source)) {
    if (line.size() > 6) line += ';';
    AppendItem(line, source.text, piece);
    if (TooLong(line)) return std::nullopt;  // no need to make the rest
  }
  line += ';';
  if (TooLong(line)) return std::nullopt;
  return line;
}

std::optional<std::string> BuildPrintLine(std::string_view trimmed) {
  return PrintStatement(SourceOfRow(1, trimmed));
}

SourceLines::SourceLines(const Options& options)
    : options_(options), nextLineNumber_(options.firstLineNumber) {}

std::optional<ErrorCode> SourceLines::Append(const RowSource& source,
                                             std::vector<std::string>& lines) {
  const std::size_t before = lines.size();
  std::optional<ErrorCode> error = Numbered(BuildLocateLine(source.row), lines);
  if (!error) error = PrintLines(source, lines);
  if (error) lines.resize(before);  // a row's lines go out whole or not at all
  return error;
}

std::size_t SourceLines::Room() const {
  if (!options_.lineNumbers) return kLongestUnnumberedLine;
  return kLongestNumberedLine - (Digits(nextLineNumber_) + 1);
}

// The row's PRINT statement in lines of at most Room() characters: as many items as fit in each,
// each statement ending in ";". A literal too long for the room left is cut only where the cursor
// stands after column 80, every 80 characters from its start: text that long never fits the row,
// so PRINT starts it in column 1 of a row of its own, and a string that begins after column 80
// goes on as the whole would have.
std::optional<ErrorCode> SourceLines::PrintLines(const RowSource& source,
                                                 std::vector<std::string>& lines) {
  std::string statement = "PRINT ";
  bool empty = true;
  std::optional<ErrorCode> error;
  // The room for the statement in the next line, its closing ";" kept aside.
  const auto room = [&] { return Room() - 1; };
  const auto flush = [&] {
    statement += ';';
    error = Numbered(std::move(statement), lines);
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
  for (const PrintPiece& piece : Pieces(source)) {
    if (error) return error;
    if (piece.chr) {
      add(Item(source.text, piece));
      continue;
    }
    constexpr std::size_t kRowWidth = kCols;
    std::string_view text = piece.In(source.text);
    while (!text.empty() && !error) {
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
  if (!empty && !error) flush();
  return error;
}

std::optional<ErrorCode> SourceLines::Numbered(std::string statement,
                                               std::vector<std::string>& lines) {
  if (!options_.lineNumbers) {
    lines.push_back(std::move(statement));
    return std::nullopt;
  }
  if (nextLineNumber_ > kLastLineNumber) return kOverflow;
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, nextLineNumber_).ptr;
  std::string line;
  line.reserve(static_cast<std::size_t>(end - digits) + 1 + statement.size());
  line.append(digits, end).append(1, ' ').append(statement);
  if (TooLong(line)) return kIllegalFunctionCall;
  nextLineNumber_ += options_.lineNumberStep;
  lines.push_back(std::move(line));
  return std::nullopt;
}

}  // namespace qorscreen
