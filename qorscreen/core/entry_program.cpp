#include "entry_program.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "codes.h"

namespace qorscreen {

namespace {

// Statements that carry names for the lines they jump to ("GOTO {KEY}"), numbered once all of
// them are placed: the names are then written as the lines' numbers.
class NumberedLines {
 public:
  NumberedLines(long first, long step) : next_(first), step_(step) {}

  // The next line, under a name when it is a place to jump to.
  void Add(std::string statement, std::string name = {}) {
    if (!name.empty()) numbers_[name] = next_;
    lines_.push_back({next_, std::move(statement), true});
    next_ += step_;
  }
  // A line with no names in it, taken as it is (it may hold any text, braces included).
  void AddPlain(std::string statement) {
    lines_.push_back({next_, std::move(statement), false});
    next_ += step_;
  }
  // Lines numbered elsewhere (the paint's), taken as they are; the next number follows the last.
  void Take(const std::vector<std::string>& numbered) {
    for (const std::string& line : numbered) {
      long number = 0;
      std::from_chars(line.data(), line.data() + line.size(), number);
      lines_.push_back({-1, line, false});
      next_ = number + step_;
    }
  }
  long Next() const { return next_; }
  // The lines, the names replaced; nothing when a number would pass 65529.
  std::optional<std::vector<std::string>> Lines() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const Line& line : lines_) {
      if (line.number < 0) {
        out.push_back(line.statement);
        continue;
      }
      if (line.number > kLastLineNumber) return std::nullopt;
      out.push_back(std::to_string(line.number) + ' ' +
                    (line.named ? Resolved(line.statement) : line.statement));
    }
    return out;
  }

 private:
  std::string Resolved(const std::string& statement) const {
    std::string out;
    for (std::size_t i = 0; i < statement.size(); ++i) {
      if (statement[i] != '{') {
        out += statement[i];
        continue;
      }
      const std::size_t close = statement.find('}', i);
      out += std::to_string(numbers_.at(statement.substr(i + 1, close - i - 1)));
      i = close;
    }
    return out;
  }

  struct Line {
    long number;  // -1: numbered already
    std::string statement;
    bool named;  // holds names of lines
  };

  long next_;
  long step_;
  std::map<std::string, long> numbers_;
  std::vector<Line> lines_;
};

std::string Number(int n) {
  return std::to_string(n);
}

std::string ColorStatement(const Colours& c) {
  return "COLOR " + Number(c.foreground) + "," + Number(c.background);
}

// The field table as DATA lines: row, column, width, numeric (-1 or 0) and the two colours of each
// field, as many fields to a line as keep it short.
void AddFieldTable(NumberedLines& out, const std::vector<Field>& fields, const ColourLayer* layer) {
  constexpr std::size_t kFieldsPerLine = 8;
  for (std::size_t first = 0; first < fields.size(); first += kFieldsPerLine) {
    std::string data = "DATA ";
    const std::size_t last = std::min(fields.size(), first + kFieldsPerLine);
    for (std::size_t i = first; i < last; ++i) {
      const Field& f = fields[i];
      const Colours c = ColoursOfField(f, layer);
      if (i > first) data += ", ";
      data += Number(f.row) + "," + Number(f.column) + "," + Number(f.width) + "," +
              (f.numeric ? "-1" : "0") + "," + Number(c.foreground) + "," + Number(c.background);
    }
    out.Add(std::move(data));
  }
}

// The data-entry part: the fields read from the table, then each record edited field by field
// and appended to the data file. The field editor keeps the rules of qoredit's EditField, with
// its exit keys on, key for key: Shift-Tab (code 0, 15) also ends an edit, as the way back.
void AddDataEntry(NumberedLines& out, const std::vector<Field>& fields, const ColourLayer* layer,
                  std::string_view dataFile, int rowBelow, const Colours& screen) {
  const std::string n = Number(static_cast<int>(fields.size()));
  out.AddPlain(std::string(kFieldEditingStart) + n + ": DIM FR(" + n + "),FC(" + n + "),FW(" + n +
               "),FM(" + n + "),FF(" + n + "),FB(" + n + "),F$(" + n + "): D$=\"" +
               std::string(dataFile) + "\"");
  out.Add("FOR I=1 TO NF: READ FR(I),FC(I),FW(I),FM(I),FF(I),FB(I): NEXT I: GOTO {NEWREC}");
  AddFieldTable(out, fields, layer);
  // A record: every field cleared, then edited from the first. Enter, Tab and Down go on to the
  // next field, Up and Shift-Tab back; Enter on the last field and F10 on any save the record.
  out.Add("FOR I=1 TO NF: F$(I)=\"\": GOSUB {DRAW}: NEXT I: I=1", "NEWREC");
  out.Add("GOSUB {EDIT}", "FIELD");
  out.Add("IF K=27 THEN {QUIT}");
  out.Add("IF K=68 OR (K=13 AND I=NF) THEN {SAVE}");
  out.Add("IF (K=13 OR K=9 OR K=80) AND I<NF THEN I=I+1");
  out.Add("IF (K=72 OR K=15) AND I>1 THEN I=I-1");
  out.Add("GOTO {FIELD}");
  // One line of WRITE #'s form: each field's text in double quotes, commas between.
  out.Add("OPEN D$ FOR APPEND AS #1: FOR I=1 TO NF: IF I>1 THEN PRINT #1,\",\";", "SAVE");
  out.Add("PRINT #1,CHR$(34);F$(I);CHR$(34);: NEXT I: PRINT #1,: CLOSE #1: GOTO {NEWREC}");
  out.Add(ColorStatement(screen) + ": LOCATE " + Number(rowBelow) + ",1,1: END", "QUIT");
  // Field I drawn: its text, then blanks to its width, in its colours.
  out.Add("COLOR FF(I),FB(I): LOCATE FR(I),FC(I),0: PRINT F$(I)+SPACE$(FW(I)-LEN(F$(I)));: RETURN",
          "DRAW");
  // The editor of field I. W$ is the text, P the edit position (1 is the first cell), M the
  // insert mode; X is the screen column of P, which past column 80 the cursor shows at 80. K is
  // the key that ends the edit. Each write to the screen is one string, placed first: PRINT then
  // never starts a new row before it, even where it ends in column 80.
  out.Add("GOSUB {DRAW}: R=FR(I): C=FC(I)-1: W=FW(I): W$=F$(I): P=1: M=0: K=0: LOCATE R,C+1,1",
          "EDIT");
  out.Add("K$=INKEY$: IF K$=\"\" THEN {KEY}", "KEY");
  out.Add("L=LEN(W$): X=C+P: IF LEN(K$)=2 THEN {EXT}");
  out.Add("A=ASC(K$): IF A>=32 AND A<=125 THEN {TYPE}");
  out.Add("IF A=13 OR A=27 OR A=9 THEN K=A: GOTO {DONE}");
  out.Add("IF A=8 AND P>1 THEN {BS} ELSE {REJECT}");
  out.Add("A=ASC(MID$(K$,2)): IF A=77 AND P<=L THEN P=P+1: GOTO {PLACE}", "EXT");
  out.Add("IF A=75 AND P>1 THEN P=P-1: GOTO {PLACE}");
  out.Add(
      "IF A=83 AND L>=P THEN W$=LEFT$(W$,P-1)+MID$(W$,P+1): LOCATE R,X,0: PRINT MID$(W$,P)+\" \";: "
      "GOTO {PLACE}");
  out.Add(
      "IF A=82 THEN M=NOT M: IF M THEN LOCATE ,,,0,7: GOTO {KEY} ELSE LOCATE ,,,7,7: GOTO {KEY}");
  out.Add(
      "IF A=15 OR (A>=59 AND A<=68) OR (A>=71 AND A<=73) OR (A>=79 AND A<=81) THEN K=A: GOTO "
      "{DONE}");
  out.Add("GOTO {REJECT}");
  // Backspace: after the text its last character goes, else the one before the cursor, the rest
  // moving left; the cell left behind is cleared.
  out.Add("IF L<P THEN W$=LEFT$(W$,L-1): LOCATE R,X-1,0: PRINT \" \";: P=P-1: GOTO {PLACE}", "BS");
  out.Add(
      "W$=LEFT$(W$,P-2)+MID$(W$,P): LOCATE R,X-1,0: PRINT MID$(W$,P-1)+\" \";: P=P-1: GOTO "
      "{PLACE}");
  // Typing: a numeric field takes digits and "." anywhere, "-" in its first cell only; nothing is
  // typed on the cell after the field, and a full text takes no insertion.
  out.Add("IF FM(I) AND INSTR(\"0123456789.\",K$)=0 AND NOT (A=45 AND P=1) THEN {REJECT}", "TYPE");
  out.Add("IF P>W THEN {REJECT}");
  out.Add("IF L<P THEN W$=W$+K$: LOCATE R,X: PRINT K$;: P=P+1: GOTO {PLACE}");
  out.Add("IF M=0 THEN MID$(W$,P,1)=K$: LOCATE R,X: PRINT K$;: P=P+1: GOTO {PLACE}");
  out.Add("IF L>=W THEN {REJECT}");
  out.Add("W$=LEFT$(W$,P-1)+K$+MID$(W$,P): LOCATE R,X,0: PRINT MID$(W$,P);: P=P+1: GOTO {PLACE}");
  // After a character in column 80 the BASIC holds the cursor there with the next write due on
  // the row below, and a LOCATE to column 80 keeps that; one to column 1 first ends it.
  out.Add("X=C+P: IF X>80 THEN X=80", "PLACE");
  out.Add("IF X=80 THEN LOCATE R,1");
  out.Add("LOCATE R,X,1: GOTO {KEY}");
  out.Add("BEEP: GOTO {KEY}", "REJECT");
  out.Add("LOCATE ,,0,7,7: F$(I)=W$: RETURN", "DONE");
}

}  // namespace

Colours ColoursOfField(const Field& field, const ColourLayer* layer) {
  if (!layer) return kFieldColours;
  return layer
      ->cells[static_cast<std::size_t>(field.row - 1)][static_cast<std::size_t>(field.column - 1)];
}

int RowBelowForm(const Image& image) {
  int last = 0;
  const std::size_t rows = std::min(image.rows.size(), static_cast<std::size_t>(kRows));
  for (std::size_t r = 0; r < rows; ++r)
    if (image.rows[r].find_first_not_of(' ') != std::string::npos) last = static_cast<int>(r) + 1;
  return std::min(last + 1, kRows);
}

Conversion ConvertToShape(const Image& image, std::string_view output, const Options& options,
                          Findings& findings, const ColourLayer* layer) {
  if (options.shape == Shape::kLines) return Convert(image, output, options, findings);
  const long step = options.lineNumberStep;
  NumberedLines out(options.firstLineNumber, step);
  const Colours screen = layer ? layer->fallback : Colours{};
  const bool program = options.shape == Shape::kProgram;
  // F1 to F10 with no text of their own give their key codes (0 and the scan code) rather than
  // typing their texts.
  if (program)
    out.Add("KEY OFF: FOR I=1 TO 10: KEY I,\"\": NEXT I: " + ColorStatement(screen) + ": CLS");
  Options paint = options;
  paint.lineNumbers = true;
  paint.firstLineNumber = static_cast<int>(std::min<long>(out.Next(), kLastLineNumber + 1L));
  if (out.Next() > kLastLineNumber) return {.failure = Failure(kOverflow, std::string(output))};
  // The program's paint starts on the screen it has cleared, in the colours in force.
  std::optional<Image> cleared;
  if (program && image.colours) {
    cleared = image;
    cleared->colours->screen = screen;
  }
  Conversion conversion = Convert(cleared ? *cleared : image, output, paint, findings);
  if (conversion.failure) return conversion;
  out.Take(conversion.lines);
  if (!program) {
    out.Add("RETURN");
  } else {
    const std::vector<Field> fields =
        options.fields ? FindFields(image, options, findings) : std::vector<Field>{};
    if (fields.empty()) {
      out.Add("IF INKEY$=\"\" THEN {WAIT}", "WAIT");
      out.Add(ColorStatement(screen) + ": LOCATE " + Number(RowBelowForm(image)) + ",1,1: END");
    } else {
      AddDataEntry(out, fields, layer, options.dataFile, RowBelowForm(image), screen);
    }
  }
  std::optional<std::vector<std::string>> lines = out.Lines();
  if (!lines) return {.failure = Failure(kOverflow, std::string(output))};
  conversion.lines = std::move(*lines);
  return conversion;
}

}  // namespace qorscreen
