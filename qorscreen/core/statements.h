// The generated statements: a row's LOCATE line and PRINT line, and the numbered lines that a
// line-numbered BASIC takes.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "options.h"
#include "row_source.h"
#include "source_bytes.h"

namespace qorscreen {

// The longest line, line number included, that a line-numbered BASIC takes (PC-BASIC refuses a
// longer one with "Line buffer overflow").
inline constexpr std::size_t kLongestNumberedLine = 255;
// The longest line without a number, its CR LF not counted, that QuickBASIC's compiler takes: it
// refuses a line of 256 characters or more, CR LF included ("Line too long").
inline constexpr std::size_t kLongestUnnumberedLine = 253;

// "LOCATE  r,1": the cursor to row r, column 1.
std::string BuildLocateLine(int row);
// The row's PRINT statement whole: "PRINT", TAB to the column of its first non-blank character,
// the pieces (a literal, or CHR$(n) for the double quote and each control byte), a closing
// semicolon. Nothing when it would be longer than a string may be (error 5).
std::optional<std::string> PrintStatement(RowView source);
// PrintStatement of the row whose text is trimmed (the image line without trailing blanks).
std::optional<std::string> BuildPrintLine(std::string_view trimmed);

// Where the source's lines go: a list of them, or the bytes of the source, each line followed by
// CR LF, which needs no string of its own for each line and takes a line written in place.
class LineList {
 public:
  // The most bytes a line written in place may take (Line), its CR LF not counted.
  static constexpr std::size_t kLineRoom = kLongestNumberedLine + 1 + 12;

  LineList(std::vector<std::string>& lines) : lines_(&lines) {}  // NOLINT: either is a list
  LineList(SourceBytes& bytes) : bytes_(&bytes) {}               // NOLINT
  // Adds the line that is head followed by tail.
  void Add(std::string_view head, std::string_view tail) {
    if (bytes_) {
      char* at = bytes_->Room(head.size() + tail.size() + 2);
      if (!head.empty()) std::memcpy(at, head.data(), head.size());
      if (!tail.empty()) std::memcpy(at + head.size(), tail.data(), tail.size());
      std::memcpy(at + head.size() + tail.size(), "\r\n", 2);
      bytes_->Added(head.size() + tail.size() + 2);
      return;
    }
    std::string line;
    line.reserve(head.size() + tail.size());
    lines_->push_back(std::move(line.append(head).append(tail)));
  }
  // Where the next line may be written, kLineRoom bytes: in the source's bytes themselves, else
  // in scratch (of kLineRoom bytes). Good until the next line is added.
  char* Line(char* scratch) { return bytes_ ? bytes_->Room(kLineRoom + 2) : scratch; }
  // Adds the line of the first size bytes written where Line said.
  void AddLine(char* line, std::size_t size) {
    if (bytes_) {
      std::memcpy(line + size, "\r\n", 2);
      bytes_->Added(size + 2);
      return;
    }
    lines_->emplace_back(line, size);
  }
  // Room for n bytes of whole lines, each with its CR LF, written at once in the source's bytes;
  // nothing for a list of lines. Good until the next line is added.
  char* Lines(std::size_t n) { return bytes_ ? bytes_->Room(n) : nullptr; }
  // Adds the n bytes of lines written where Lines said.
  void AddLines(std::size_t n) { bytes_->Added(n); }
  // Where the list stands now, and the list cut back to such a place.
  std::size_t Mark() const { return bytes_ ? bytes_->Size() : lines_->size(); }
  void Back(std::size_t mark) {
    if (bytes_) {
      bytes_->CutTo(mark);
    } else {
      lines_->resize(mark);
    }
  }

 private:
  std::vector<std::string>* lines_ = nullptr;
  SourceBytes* bytes_ = nullptr;
};

// The source's lines for the rows, one row after the other, numbered when the options say so.
class SourceLines {
 public:
  explicit SourceLines(const Options& options);

  // Appends the row's LOCATE line and its PRINT line to lines. A PRINT statement that would make
  // a line longer than kLongestNumberedLine (numbered) or kLongestUnnumberedLine goes on in PRINT
  // statements of lines of their own, which paint the same; a row whose statement fits gives
  // one PRINT line. The error when a line cannot be made: 6 for a line number past 65529; lines
  // then holds only the rows before.
  std::optional<ErrorCode> Append(RowView source, LineList lines);
  // The number the next line gets: after error 6, the one past 65529.
  long NextLineNumber() const { return nextLineNumber_; }
  // The row's PRINT statement alone, in the lines that Append makes for it.
  std::optional<ErrorCode> AppendPrint(RowView source, LineList lines);
  // One statement on a line of its own, numbered as the others.
  std::optional<ErrorCode> AppendStatement(std::string_view statement, LineList lines) {
    return Numbered(statement, lines);
  }

 private:
  std::optional<ErrorCode> Numbered(std::string_view statement, LineList& lines);
  std::optional<ErrorCode> PrintLines(RowView source, LineList& lines);
  // The lines that a run of `run` of one item fills whole, from a line of its own, made while
  // more of the run is left than a line holds; the run left. Stops short of a line number past
  // the last, for the error to be said where the items are put one by one.
  std::size_t WholeLinesOf(std::string_view item, std::size_t run, LineList& lines, char* scratch);
  // Up to `most` lines of the statement, numbered on from the next line's number while it keeps
  // its digits and does not pass the last, written at once into the source's bytes: the first
  // line made, copied over the rest in doubling blocks, then each copy's number put in. How many
  // lines; none where lines is a list or the numbers are not counted up from zero or more.
  std::size_t LinesAtOnce(std::string_view statement, std::size_t most, LineList& lines);
  // The room for a statement in the next line.
  std::size_t Room() const;
  // The next line's number on to the one after it. Inline for the usual step, which the last
  // digit takes without a carry: it runs for every line.
  void Advance() {
    const long step = options_.lineNumberStep;
    char& last = number_[numberSize_ - 1];
    if (nextLineNumber_ >= 0 && step >= 0 && step <= 9 && last - '0' + step <= 9) {
      last = static_cast<char>(last + step);
      nextLineNumber_ += step;
      return;
    }
    AdvanceCarrying();
  }
  // Advance for any other step: added digit by digit, the number made anew when it gains a
  // digit or has a sign.
  void AdvanceCarrying();

  Options options_;
  long nextLineNumber_;
  // nextLineNumber_ in decimal, kept as it advances rather than made anew for each line.
  char number_[24];
  std::size_t numberSize_;
};

}  // namespace qorscreen
