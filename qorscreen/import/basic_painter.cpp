#include "basic_painter.h"

#include <array>
#include <cctype>
#include <memory>
#include <string>

#include "entry_program.h"
#include "options.h"
#include "screen.h"

namespace qorscreen {

namespace {

// PRINT's comma moves to the next zone of 14 columns; from the last zone that begins within the
// row's first 57 columns it ends the line instead.
constexpr int kZoneWidth = 14;
constexpr int kLastZone = 57;
constexpr int kLargestNumber = 32767;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The range of one number argument of a statement.
struct Range {
  int least;
  int most;
};

// The lines of one source, painted one after the other on one screen.
class Painter {
 public:
  enum class Outcome { kGoOn, kEnded, kFailed };

  explicit Painter(std::string_view name) : name_(name) {}

  Outcome Line(std::string_view text, int row) {
    text_ = text;
    at_ = 0;
    row_ = row;
    SkipBlanks();
    if (AtEnd()) return Outcome::kGoOn;
    const bool hasNumber = IsDigit(Peek());
    if (!anyLine_) {
      anyLine_ = true;
      numbered_ = hasNumber;
    }
    if (numbered_) {
      const int column = Column();
      if (!hasNumber)
        return Fail(kSyntaxError, column, "a line without a number among numbered lines");
      long number = 0;
      while (!AtEnd() && IsDigit(Peek()) && number <= kLastLineNumber)
        number = number * 10 + (text_[at_++] - '0');
      if (number > kLastLineNumber) return Fail(kSyntaxError, column, "a line number past 65529");
      if (lastNumber_ >= 0 && number <= lastNumber_)
        return Fail(kSyntaxError, column,
                    "line " + std::to_string(number) + " after line " +
                        std::to_string(lastNumber_) + ": the BASIC runs its lines in their order");
      lastNumber_ = number;
    } else {
      while (!AtEnd() && IsDigit(Peek())) ++at_;  // a label, as a BASIC without numbers takes it
    }
    SkipBlanks();
    // A data-entry program's form is painted once its fields' editing begins.
    if (text_.substr(at_).starts_with(kFieldEditingStart)) return Outcome::kEnded;
    const Outcome outcome = Statements();
    if (outcome == Outcome::kGoOn && loop_)
      return Fail(kAdvancedFeature, loop_->column, "FOR without its NEXT on the same line");
    return outcome;
  }

  // Whether a statement that paints was read whole.
  bool Painted() const { return painted_; }

  Imported Result() && {
    Imported imported;
    imported.failure = std::move(failure_);
    const console::Screen& screen = OnScreen();
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) {
        const console::Cell& cell = screen.At(r, c);
        imported.screen[r - 1][c - 1] = {.ch = cell.ch, .colours = ColoursOfAttribute(cell.attr)};
      }
    return imported;
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return text_[at_]; }
  int Column() const { return static_cast<int>(at_) + 1; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++at_;
  }
  // The end of a statement: the line's end, ':' or a ' remark.
  bool AtStatementEnd() const { return AtEnd() || Peek() == ':' || Peek() == '\''; }

  // Takes word when the text goes on with it, in any case, as the BASIC reads its keywords.
  bool Word(std::string_view word) {
    if (text_.size() - at_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(text_[at_ + i])) != word[i]) return false;
    at_ += word.size();
    return true;
  }

  // The name that stands at the place, in capitals, for a message.
  std::string NameHere() {
    std::string name;
    while (!AtEnd() && (IsLetter(Peek()) || IsDigit(Peek()) || Peek() == '.')) {
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(Peek())));
      ++at_;
    }
    if (!AtEnd() && (Peek() == '$' || Peek() == '%' || Peek() == '!' || Peek() == '#'))
      name += text_[at_++];
    return name;
  }

  Outcome Fail(ErrorCode code, int column, std::string detail) {
    failure_ = Failure(code, std::string(name_)).AtRow(row_).AtColumn(column).WithDetail(detail);
    return Outcome::kFailed;
  }

  Outcome Statements() {
    for (;;) {
      SkipBlanks();
      if (AtEnd() || Peek() == '\'') return Outcome::kGoOn;
      if (Peek() == ':') {
        ++at_;
        continue;
      }
      if (const Outcome outcome = Statement(); outcome != Outcome::kGoOn) return outcome;
      SkipBlanks();
      if (AtEnd() || Peek() == '\'') return Outcome::kGoOn;
      if (Peek() != ':') return Fail(kSyntaxError, Column(), "':' or the line's end expected");
      ++at_;
    }
  }

  Outcome Statement() {
    const std::size_t start = at_;
    const int column = Column();
    if (Word("REM")) {
      at_ = text_.size();
      return Outcome::kGoOn;
    }
    if (Word("KEY")) {
      SkipBlanks();
      if (Word("OFF")) return Outcome::kGoOn;  // the function keys' line is not on this screen
      if (const std::optional<Outcome> text = KeyText()) return *text;
      at_ = start;
    }
    if (loop_) {
      if (Word("NEXT")) return Next();
      const std::string name = NameHere();
      return Fail(kAdvancedFeature, column,
                  (name.empty() ? std::string("FOR") : name) +
                      ": only KEY n,\"text\" is taken between FOR and NEXT");
    }
    if (Word("FOR")) return For(column);
    if (Word("IF")) {
      if (KeyWait()) return Outcome::kGoOn;
      at_ = start;
    }
    if (Word("?") || Word("PRINT")) return Print(column);
    if (Word("LOCATE")) return Locate();
    if (Word("COLOR")) return Color();
    if (Word("CLS")) {
      SkipBlanks();
      if (!AtStatementEnd()) return Fail(kAdvancedFeature, Column(), "CLS takes no argument here");
      OnScreen().Clear();
      rowKnown_ = colKnown_ = true;
      painted_ = true;
      return Outcome::kGoOn;
    }
    for (std::string_view end : {"END", "SYSTEM", "STOP", "RETURN"})
      if (Word(end)) return Outcome::kEnded;
    const std::string name = NameHere();
    if (name.empty()) return Fail(kSyntaxError, column, "a statement expected");
    return Fail(kAdvancedFeature, column,
                name + ": only CLS, LOCATE, COLOR and PRINT paint with certainty");
  }

  // KEY n,"text" (n 1 to 10, or the variable of the FOR around it): a function key's text, which
  // this screen does not show. None when the statement is not that.
  std::optional<Outcome> KeyText() {
    SkipBlanks();
    if (AtEnd()) return std::nullopt;
    if (IsDigit(Peek())) {
      int key = 0;
      if (!Number(key, {1, 10}, "KEY")) return Outcome::kFailed;
    } else {
      const std::size_t at = at_;
      if (!loop_ || NameHere() != loop_->variable) {
        at_ = at;
        return std::nullopt;
      }
    }
    SkipBlanks();
    if (AtEnd() || Peek() != ',') return std::nullopt;
    ++at_;
    SkipBlanks();
    if (AtEnd() || Peek() != '"') return std::nullopt;
    const std::size_t close = text_.find('"', at_ + 1);
    if (close == std::string_view::npos) return std::nullopt;
    at_ = close + 1;
    SkipBlanks();
    if (!AtStatementEnd()) return std::nullopt;
    return Outcome::kGoOn;
  }

  // FOR v=a TO b, its body on the same line up to NEXT: it may only give the function keys texts.
  Outcome For(int column) {
    SkipBlanks();
    const std::string variable = NameHere();
    SkipBlanks();
    if (variable.empty() || AtEnd() || Peek() != '=')
      return Fail(kAdvancedFeature, column,
                  "FOR: only FOR v=a TO b with numbers paints with certainty");
    ++at_;
    int from = 0, to = 0;
    if (!Number(from, {0, kLargestNumber}, "FOR")) return Outcome::kFailed;
    SkipBlanks();
    if (!Word("TO"))
      return Fail(kAdvancedFeature, Column(),
                  "FOR: only FOR v=a TO b with numbers paints with certainty");
    if (!Number(to, {0, kLargestNumber}, "FOR")) return Outcome::kFailed;
    SkipBlanks();
    if (!AtStatementEnd())
      return Fail(kAdvancedFeature, Column(),
                  "FOR: only FOR v=a TO b with numbers paints with certainty");
    loop_ = Loop{.variable = variable, .column = column};
    return Outcome::kGoOn;
  }

  Outcome Next() {
    SkipBlanks();
    const int column = Column();
    if (!AtStatementEnd() && NameHere() != loop_->variable)
      return Fail(kSyntaxError, column, "NEXT " + loop_->variable + " expected");
    loop_.reset();
    return Outcome::kGoOn;
  }

  // IF INKEY$="" THEN n on line n itself: a wait for a key, which paints nothing.
  bool KeyWait() {
    SkipBlanks();
    if (!Word("INKEY$")) return false;
    SkipBlanks();
    if (!Word("=")) return false;
    SkipBlanks();
    if (!Word("\"\"")) return false;
    SkipBlanks();
    if (!Word("THEN")) return false;
    SkipBlanks();
    long line = 0;
    if (AtEnd() || !IsDigit(Peek())) return false;
    while (!AtEnd() && IsDigit(Peek()) && line <= kLastLineNumber)
      line = line * 10 + (text_[at_++] - '0');
    SkipBlanks();
    return numbered_ && line == lastNumber_ && AtStatementEnd();
  }

  // A number argument within range, at the place after blanks.
  bool Number(int& value, Range range, std::string_view what) {
    SkipBlanks();
    const int column = Column();
    if (AtEnd() || !IsDigit(Peek())) {
      Fail(kAdvancedFeature, column, std::string(what) + ": only a number paints with certainty");
      return false;
    }
    long n = 0;
    while (!AtEnd() && IsDigit(Peek())) {
      n = n * 10 + (text_[at_++] - '0');
      if (n > kLargestNumber) {
        Fail(kOverflow, column, std::string(what) + ": a number past 32767");
        return false;
      }
    }
    if (n < range.least || n > range.most) {
      Fail(kIllegalFunctionCall, column,
           std::string(what) + ": " + std::to_string(n) + " is not within " +
               std::to_string(range.least) + " to " + std::to_string(range.most));
      return false;
    }
    value = static_cast<int>(n);
    return true;
  }

  // "n)" after a function's opening parenthesis.
  bool Closed(int& value, Range range, std::string_view what) {
    if (!Number(value, range, what)) return false;
    SkipBlanks();
    if (AtEnd() || Peek() != ')') {
      Fail(kSyntaxError, Column(), "')' expected");
      return false;
    }
    ++at_;
    return true;
  }

  // The statement's arguments, each a number or left out, separated by commas.
  template <std::size_t N>
  bool Arguments(std::array<std::optional<int>, N>& values, const std::array<Range, N>& ranges,
                 std::string_view what) {
    for (std::size_t i = 0; i < N; ++i) {
      SkipBlanks();
      if (AtStatementEnd()) return true;
      if (Peek() != ',') {
        int value = 0;
        if (!Number(value, ranges[i], what)) return false;
        values[i] = value;
        SkipBlanks();
        if (AtEnd() || Peek() != ',') return true;
      }
      ++at_;  // the comma
    }
    SkipBlanks();
    if (!AtStatementEnd()) {
      Fail(kSyntaxError, Column(),
           std::string(what) + " takes at most " + std::to_string(N) + " arguments");
      return false;
    }
    return true;
  }

  Outcome Locate() {
    std::array<std::optional<int>, 5> args;
    if (!Arguments(args, {Range{1, kRows}, {1, kCols}, {0, 1}, {0, 31}, {0, 31}}, "LOCATE"))
      return Outcome::kFailed;
    if (args[4] && !args[3])
      return Fail(kIllegalFunctionCall, Column(), "LOCATE: a last scan line without a first");
    OnScreen().Place(args[0], args[1], args[2], args[3], args[4]);
    rowKnown_ = rowKnown_ || args[0];
    colKnown_ = colKnown_ || args[1];
    painted_ = true;
    return Outcome::kGoOn;
  }

  Outcome Color() {
    std::array<std::optional<int>, 3> args;
    if (!Arguments(args, {Range{0, 31}, {0, 15}, {0, 15}}, "COLOR")) return Outcome::kFailed;
    OnScreen().SetColors(args[0].value_or(OnScreen().Foreground()),
                         args[1].value_or(OnScreen().Background()));
    painted_ = true;
    return Outcome::kGoOn;
  }

  // The comma between PRINT's items.
  void Zone() {
    const int column = std::min(OnScreen().Cursor().col, kCols);
    const int next = (column - 1) / kZoneWidth * kZoneWidth + kZoneWidth + 1;
    if (next > kLastZone) return OnScreen().LineEnd();
    OnScreen().PrintEach(std::string(static_cast<std::size_t>(next - column), ' '));
  }

  Outcome Print(int column) {
    SkipBlanks();
    if (!AtEnd() && Peek() == '#')
      return Fail(kAdvancedFeature, Column(), "PRINT #: it writes to a file");
    if (!rowKnown_ || !colKnown_)
      return Fail(kAdvancedFeature, column,
                  "PRINT before CLS or LOCATE: it paints where the cursor happened to be");
    bool endsLine = true;
    for (;;) {
      SkipBlanks();
      if (AtStatementEnd()) break;
      const int at = Column();
      const char c = Peek();
      int n = 0;
      if (c == '"') {
        ++at_;
        const std::size_t close = text_.find('"', at_);
        const std::size_t end = close == std::string_view::npos ? text_.size() : close;
        OnScreen().Print(text_.substr(at_, end - at_));
        at_ = close == std::string_view::npos ? end : end + 1;
      } else if (c == ';' || c == ',') {
        ++at_;
        if (c == ',') Zone();
        endsLine = false;
        continue;
      } else if (Word("CHR$")) {
        SkipBlanks();
        if (AtEnd() || Peek() != '(') return Fail(kSyntaxError, Column(), "'(' expected");
        ++at_;
        if (!Closed(n, {0, 255}, "CHR$")) return Outcome::kFailed;
        const char byte = static_cast<char>(n);
        OnScreen().PrintEach(std::string_view(&byte, 1));
      } else if (Word("TAB(")) {
        if (!Closed(n, {0, 255}, "TAB")) return Outcome::kFailed;
        OnScreen().TabTo(n);
      } else if (Word("SPC(")) {
        if (!Closed(n, {0, 255}, "SPC")) return Outcome::kFailed;
        OnScreen().PrintEach(std::string(static_cast<std::size_t>(n % kCols), ' '));
      } else {
        const std::string name = NameHere();
        return Fail(name.empty() ? kSyntaxError : kAdvancedFeature, at,
                    (name.empty() ? std::string(1, c) : name) +
                        ": only string literals, CHR$(n), TAB(n) and SPC(n) paint with certainty");
      }
      endsLine = true;
    }
    if (endsLine) OnScreen().LineEnd();
    painted_ = true;
    return Outcome::kGoOn;
  }

  // The screen, made when a statement first acts on it: a look at whether a file is BASIC at all
  // mostly ends before one does.
  console::Screen& OnScreen() {
    if (!screen_) screen_ = std::make_unique<console::Screen>();
    return *screen_;
  }

  std::string_view name_;
  std::string_view text_;
  std::size_t at_ = 0;
  int row_ = 0;
  std::unique_ptr<console::Screen> screen_;
  // Whether CLS or LOCATE has set the cursor's row and column: until then PRINT cannot be told.
  bool rowKnown_ = false;
  bool colKnown_ = false;
  bool anyLine_ = false;
  bool numbered_ = false;
  long lastNumber_ = -1;
  bool painted_ = false;
  // The FOR whose NEXT is still to come on this line.
  struct Loop {
    std::string variable;
    int column;
  };
  std::optional<Loop> loop_;
  std::optional<Failure> failure_;
};

// Hands each line of source, with its row, to each until it returns false: CR LF, LF and CR end a
// line, and a Ctrl-Z ends the source.
template <class Each>
void EachLine(std::string_view source, Each each) {
  if (const std::size_t z = source.find('\x1a'); z != std::string_view::npos)
    source = source.substr(0, z);
  if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
  std::size_t pos = 0;
  for (int row = 1; pos < source.size(); ++row) {
    const std::size_t end = source.find_first_of("\r\n", pos);
    const std::string_view line =
        source.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (!each(line, row) || end == std::string_view::npos) return;
    pos = end + 1;
    if (source[end] == '\r' && pos < source.size() && source[pos] == '\n') ++pos;
  }
}

}  // namespace

Imported PaintBasic(std::string_view source, std::string_view name) {
  Painter painter(name);
  EachLine(source, [&](std::string_view line, int row) {
    return painter.Line(line, row) == Painter::Outcome::kGoOn;
  });
  return std::move(painter).Result();
}

bool LooksLikeBasic(std::string_view head) {
  // Remarks may come first; the first lines that are not blank must read as BASIC until a
  // statement that paints has been read whole. What follows it may still be refused, at its place.
  constexpr int kMostLooked = 8;
  Painter painter({});
  bool looks = false;
  int looked = 0;
  EachLine(head, [&](std::string_view line, int row) {
    if (line.find_first_not_of(" \t") == std::string_view::npos) return true;
    const Painter::Outcome outcome = painter.Line(line, row);
    looks = painter.Painted();
    return outcome == Painter::Outcome::kGoOn && !looks && ++looked < kMostLooked;
  });
  return looks;
}

}  // namespace qorscreen
