#include "statements.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "codes.h"

namespace qorscreen {

namespace {

// Writes n in signed-number form at `at`: a blank sign position for zero and positive numbers,
// "-" for negative ones, then the digits (at most 21 bytes). Where the writing ends.
char* PutSigned(char* at, long n) {
  *at++ = n < 0 ? '-' : ' ';
  return std::to_chars(at, at + 20, n < 0 ? -n : n).ptr;
}

// Appends n in signed-number form.
void AppendSigned(std::string& s, long n) {
  char digits[24];
  s.append(digits, PutSigned(digits, n));
}

// Writes the bytes at `at`; where the writing ends.
char* Put(char* at, std::string_view bytes) {
  std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

bool TooLong(const std::string& s) {
  return s.size() > static_cast<std::size_t>(kMaxString);
}

// Appends a string literal of text.
void AppendLiteral(std::string& out, std::string_view text) {
  out.append(1, '"').append(text).append(1, '"');
}

// "CHR$(n)" for every byte, each with its length in its last place, made as the program is built.
constexpr auto kChrItems = [] {
  std::array<std::array<char, 12>, 256> made{};
  for (int b = 0; b < 256; ++b) {
    std::array<char, 12>& item = made[static_cast<std::size_t>(b)];
    std::size_t n = 0;
    for (const char c : {'C', 'H', 'R', '$', '('}) item[n++] = c;
    if (b >= 100) item[n++] = static_cast<char>('0' + b / 100);
    if (b >= 10) item[n++] = static_cast<char>('0' + b / 10 % 10);
    item[n++] = static_cast<char>('0' + b % 10);
    item[n++] = ')';
    item.back() = static_cast<char>(n);
  }
  return made;
}();

// "CHR$(n)": the item for a byte that a literal cannot hold.
constexpr std::string_view ChrItem(unsigned char byte) {
  const std::array<char, 12>& item = kChrItems[byte];
  return std::string_view(item.data(), static_cast<std::size_t>(item.back()));
}

static_assert(ChrItem(9) == "CHR$(9)" && ChrItem(34) == "CHR$(34)" && ChrItem(127) == "CHR$(127)");

// Appends the item of the PRINT statement that stands for a piece.
void AppendItem(std::string& out, std::string_view text, const PrintPiece& piece) {
  const std::string_view bytes = piece.In(text);
  if (!piece.chr) return AppendLiteral(out, bytes);
  out.append(ChrItem(static_cast<unsigned char>(bytes[0])));
}

// "TAB( k)" at `at`, at most 26 bytes; where it ends.
char* PutTabItem(char* at, int tab) {
  at = PutSigned(Put(at, "TAB("), tab);
  *at++ = ')';
  return at;
}

// "LOCATE  r,1" at `at`, at most 30 bytes; where it ends.
char* PutLocate(char* at, int row) {
  return Put(PutSigned(Put(at, "LOCATE "), row), ",1");
}

// Adds step (not negative) to the decimal digits in place, from the last, as on paper, while it
// carries; the carry left past the first digit.
long AddToDigits(char* digits, std::size_t size, long step) {
  long carry = step;
  for (std::size_t at = size; carry > 0 && at > 0;) {
    const long sum = digits[--at] - '0' + carry;
    digits[at] = static_cast<char>('0' + sum % 10);
    carry = sum / 10;
  }
  return carry;
}

// The digits of n (not negative), told by comparisons: a line's number is looked at for every
// line.
std::size_t Digits(long n) {
  if (n < 100000) return n < 100 ? (n < 10 ? 1 : 2) : n < 1000 ? 3 : n < 10000 ? 4 : 5;
  return 5 + Digits(n / 100000);
}

}  // namespace

std::string BuildLocateLine(int row) {
  char line[32];
  return std::string(line, PutLocate(line, row));
}

std::optional<std::string> PrintStatement(RowView source) {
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
    : options_(options),
      nextLineNumber_(options.firstLineNumber),
      numberSize_(static_cast<std::size_t>(
          std::to_chars(number_, number_ + sizeof number_, nextLineNumber_).ptr - number_)) {}

void SourceLines::AdvanceCarrying() {
  const long before = nextLineNumber_;
  nextLineNumber_ += options_.lineNumberStep;
  const long carry = before < 0 ? 0 : AddToDigits(number_, numberSize_, options_.lineNumberStep);
  if (before < 0 || carry != 0)  // a digit more, or a sign
    numberSize_ = static_cast<std::size_t>(
        std::to_chars(number_, number_ + sizeof number_, nextLineNumber_).ptr - number_);
}

std::optional<ErrorCode> SourceLines::Append(RowView source, LineList lines) {
  const std::size_t before = lines.Mark();
  char locate[32];
  std::optional<ErrorCode> error =
      Numbered(std::string_view(locate, PutLocate(locate, source.row)), lines);
  if (!error) error = PrintLines(source, lines);
  if (error) lines.Back(before);  // a row's lines go out whole or not at all
  return error;
}

std::optional<ErrorCode> SourceLines::AppendPrint(RowView source, LineList lines) {
  return PrintLines(source, lines);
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
std::optional<ErrorCode> SourceLines::PrintLines(RowView source, LineList& lines) {
  // Each line is written where it goes (in the source's bytes, or in scratch for a list of
  // lines), its number first, with room for a whole CHR$ item's array past the longest line.
  char scratch[LineList::kLineRoom];
  char* line = nullptr;
  char* statement = nullptr;  // past the line's number
  std::size_t size = 0;       // the statement's bytes so far
  bool empty = true;
  std::optional<ErrorCode> error;
  // The room for the statement in the next line, its closing ";" kept aside.
  std::size_t room = 0;
  const auto put = [&](std::string_view bytes) {
    std::memcpy(statement + size, bytes.data(), bytes.size());
    size += bytes.size();
  };
  const auto begin = [&] {
    room = Room() - 1;
    line = lines.Line(scratch);
    statement = line;
    if (options_.lineNumbers) {
      std::memcpy(line, number_, sizeof number_);  // the whole array: one move
      statement = line + numberSize_;
      *statement++ = ' ';
    }
    size = 0;
    put("PRINT ");
    empty = true;
  };
  const auto flush = [&] {
    statement[size++] = ';';
    if (options_.lineNumbers && nextLineNumber_ > kLastLineNumber) {
      error = kOverflow;
    } else {
      if (options_.lineNumbers) Advance();
      lines.AddLine(line, static_cast<std::size_t>(statement - line) + size);
    }
    begin();
  };
  // Makes room for an item of n characters, with the ";" before it, and puts that ";".
  const auto before = [&](std::size_t n) {
    if (!empty && size + 1 + n > room) flush();
    if (!empty) statement[size++] = ';';
    empty = false;
  };
  begin();
  if (source.tab > 0) {
    char tab[32];
    const std::string_view item(tab, PutTabItem(tab, source.tab));
    before(item.size());
    put(item);
  }
  const std::string_view row = source.text;
  for (std::size_t at = source.tab > 0 ? static_cast<std::size_t>(source.tab) - 1 : 0;
       at < row.size() && !error;) {
    if (NeedsChr(row[at])) {
      // A run of one byte: its items one after the other, as many in each line as fit.
      const char byte = row[at];
      const std::array<char, 12>& item = kChrItems[static_cast<unsigned char>(byte)];
      const auto n = static_cast<std::size_t>(item.back());
      std::size_t run = FindOther(row, at + 1, byte) - at;
      at += run;
      // ";CHR$(n)" as many times as a line can hold, copied a line's worth at a time.
      char items[kLongestNumberedLine + 1 + 12];
      std::size_t pattern = 0;
      while (run > 1 && pattern + 1 + n <= kLongestNumberedLine) {
        items[pattern] = ';';
        std::memcpy(items + pattern + 1, item.data(), item.size());
        pattern += 1 + n;
      }
      while (run > 0 && !error) {
        if (!empty && size + 1 + n > room) flush();  // the next item begins a line
        // On a line of its own, the lines the run fills whole are the same but for their numbers.
        if (empty && run > 1 && !error) {
          const std::size_t left =
              WholeLinesOf(std::string_view(item.data(), n), run, lines, scratch);
          if (left != run) begin();  // the line begun is where those lines went
          run = left;
        }
        before(n);
        std::memcpy(statement + size, item.data(), item.size());  // the whole array: one move
        size += n;
        --run;
        const std::size_t more = std::min(run, (room - std::min(room, size)) / (1 + n));
        std::memcpy(statement + size, items, more * (1 + n));
        size += more * (1 + n);
        run -= more;
      }
      continue;
    }
    const std::size_t end = FindNeedsChr(row, at + 1);
    std::string_view text = row.substr(at, end - at);
    at = end;
    constexpr std::size_t kRowWidth = kCols;
    while (!text.empty() && !error) {
      const std::size_t used = size + (empty ? 0 : 1) + 2;  // ";" and the quotes
      const std::size_t left = room > used ? room - used : 0;
      const std::size_t cut = text.size() <= left ? text.size() : left / kRowWidth * kRowWidth;
      if (cut == 0) {
        flush();  // an empty statement always has room for one row's width
        continue;
      }
      before(cut + 2);
      statement[size++] = '"';
      put(text.substr(0, cut));
      statement[size++] = '"';
      text.remove_prefix(cut);
    }
  }
  if (!empty && !error) flush();
  return error;
}

// The line begun for the items is "PRINT " and as many of them, each but the first after a ";",
// as its room takes, then the closing ";", and the next item begins the next line. A line so
// filled is the same statement each time, the room staying while the number keeps its digits: it
// is made once and copied, each copy after the line's number.
std::size_t SourceLines::WholeLinesOf(std::string_view item, std::size_t run, LineList& lines,
                                      char* scratch) {
  char statement[LineList::kLineRoom];
  std::size_t size = 0;       // the statement's bytes
  std::size_t perLine = 0;    // its items
  std::size_t madeFor = 0;    // the digits of the number it was made for
  bool madeNegative = false;  // and whether that number was negative
  const bool numbered = options_.lineNumbers;
  while (run > 1) {
    if (numbered && nextLineNumber_ > kLastLineNumber) break;  // an error, said there
    if (perLine == 0 || numberSize_ != madeFor || (nextLineNumber_ < 0) != madeNegative) {
      const std::size_t room = Room() - 1;  // the closing ";" kept aside
      constexpr std::string_view kPrint = "PRINT ";
      perLine = 1 + (room - std::min(room, kPrint.size() + item.size())) / (1 + item.size());
      char* at = Put(statement, kPrint);
      at = Put(at, item);
      for (std::size_t k = 1; k < perLine; ++k) {
        *at++ = ';';
        at = Put(at, item);
      }
      *at++ = ';';
      size = static_cast<std::size_t>(at - statement);
      madeFor = numberSize_;
      madeNegative = nextLineNumber_ < 0;
    }
    if (run <= perLine) break;  // what follows the run may share the last line
    if (const std::size_t made = LinesAtOnce(std::string_view(statement, size),
                                             (run - 1) / perLine, lines)) {
      run -= made * perLine;
      continue;
    }
    char* line = lines.Line(scratch);
    char* at = line;
    if (numbered) {
      std::memcpy(at, number_, sizeof number_);  // the whole array: one move
      at += numberSize_;
      *at++ = ' ';
      Advance();
    }
    std::memcpy(at, statement, size);
    lines.AddLine(line, static_cast<std::size_t>(at - line) + size);
    run -= perLine;
  }
  return run;
}

std::size_t SourceLines::LinesAtOnce(std::string_view statement, std::size_t most,
                                     LineList& lines) {
  const bool numbered = options_.lineNumbers;
  const long step = options_.lineNumberStep;
  const long first = nextLineNumber_;
  if (most < 2 || (numbered && (first < 0 || step < 1 || first > kLastLineNumber))) return 0;
  std::size_t count = most;
  const std::size_t digits = numbered ? numberSize_ : 0;
  if (numbered) {
    long past = 1;  // the first number with a digit more
    for (std::size_t d = 0; d < digits; ++d) past *= 10;
    const long last = std::min(past - 1, static_cast<long>(kLastLineNumber));
    count = std::min(count, static_cast<std::size_t>((last - first) / step) + 1);
    if (count < 2) return 0;
  }
  const std::size_t head = numbered ? digits + 1 : 0;  // the number and its blank
  const std::size_t size = head + statement.size() + 2;
  char* const at = lines.Lines(count * size);
  if (at == nullptr) return 0;
  char* written = at;
  if (numbered) {
    written = Put(written, std::string_view(number_, digits));
    *written++ = ' ';
  }
  Put(Put(written, statement), "\r\n");
  for (std::size_t done = 1; done < count;) {
    const std::size_t more = std::min(done, count - done);
    std::memcpy(at + done * size, at, more * size);
    done += more;
  }
  if (numbered) {
    // Each copy's number: the one before it and the step, added digit by digit; the count keeps
    // every one of them to the same digits.
    char number[sizeof number_];
    std::memcpy(number, number_, digits);
    for (std::size_t line = 1; line < count; ++line) {
      AddToDigits(number, digits, step);
      std::memcpy(at + line * size, number, digits);
    }
    nextLineNumber_ = first + static_cast<long>(count) * step;
    numberSize_ = static_cast<std::size_t>(
        std::to_chars(number_, number_ + sizeof number_, nextLineNumber_).ptr - number_);
  }
  lines.AddLines(count * size);
  return count;
}

std::optional<ErrorCode> SourceLines::Numbered(std::string_view statement, LineList& lines) {
  if (!options_.lineNumbers) {
    lines.Add(statement, {});
    return std::nullopt;
  }
  if (nextLineNumber_ > kLastLineNumber) return kOverflow;
  char number[sizeof number_ + 1];
  std::memcpy(number, number_, numberSize_);
  number[numberSize_] = ' ';
  const std::string_view head(number, numberSize_ + 1);
  if (head.size() + statement.size() > static_cast<std::size_t>(kMaxString))
    return kIllegalFunctionCall;
  Advance();
  lines.Add(head, statement);
  return std::nullopt;
}

}  // namespace qorscreen
