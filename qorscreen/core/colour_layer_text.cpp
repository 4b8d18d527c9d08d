/*
 * Turns the text of a colour layer, a grid of key characters followed by a legend, into a
 * foreground and background for each cell of the 80x25 screen. Parser collects faults instead of
 * stopping at the first, so one run returns them together with a filled layer. Its passes depend
 * on their order: the lines are split, the legend fills definedAt_ and colours_, and only then can
 * the grid be checked and the cells coloured from those tables. Two separate helpers measure a
 * line of text with its tabs expanded.
 */
#include "colour_layer_text.h"

#include <algorithm>
#include <array>
#include <optional>

namespace qorscreen {

namespace {

constexpr std::string_view kLegend = "legend";
constexpr std::string_view kDefaultKey = "default";
constexpr int kLastForeground = 31;
constexpr int kLastBackground = 15;
constexpr int kTabStop = 8;

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// A key of the grid or the legend: a printable ASCII character other than the blank and "#".
bool KeyCharacter(char c) {
  // Bytes of 128 and above fail this test whether char is signed or not, so a character that
  // passes can index the 128-entry tables.
  return c > ' ' && c < 0x7F && c != '#';
}

std::string Quoted(char c) {
  return std::string("'") + c + '\'';
}

// A word of a legend line and where it begins (from 1).
struct Word {
  std::string_view text;
  int column;
};

std::vector<Word> Words(std::string_view line) {
  std::vector<Word> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && Blank(line[at])) ++at;
    if (at == line.size()) break;
    const std::size_t from = at;
    while (at < line.size() && !Blank(line[at])) ++at;
    words.push_back({line.substr(from, at - from), static_cast<int>(from) + 1});
  }
  return words;
}

class Parser {
 public:
  Parser(std::string_view text, std::string name) : text_(text) {
    read_.colours.name = std::move(name);
  }

  ColourLayerRead Run() {
    SplitLines();
    // Without a legend line this stays at lines_.size(): the legend loop then runs zero times and
    // all lines count as grid.
    std::size_t legend = lines_.size();  // the index of the "legend" line, or none
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i] == kLegend) {
        legend = i;
        break;
      }
    for (std::size_t i = legend < lines_.size() ? legend + 1 : lines_.size(); i < lines_.size();
         ++i)
      LegendLine(static_cast<int>(i) + 1, lines_[i]);
    const std::size_t gridLines = std::min(legend, lines_.size());
    for (std::size_t i = 0; i < gridLines; ++i)
      GridLine(static_cast<int>(i) + 1, lines_[i], legend < lines_.size());
    Fill(gridLines);
    // SplitLines reports bad bytes of the whole text before the legend and then the grid are read,
    // so faults arrive out of order. Sorting by row and then column gives reading order; a stable
    // sort keeps faults at the same place in the order they were found.
    std::stable_sort(read_.faults.begin(), read_.faults.end(),
                     [](const Failure& a, const Failure& b) {
                       return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
                     });
    return std::move(read_);
  }

 private:
  void Fault(ErrorCode code, int line, int column, std::string detail) {
    read_.faults.push_back(Failure(code, read_.colours.name)
                               .AtRow(line)
                               .AtColumn(column)
                               .WithDetail(std::move(detail)));
  }

  // The lines without their ends (LF, or CR LF); every byte that is not printable ASCII, a blank
  // or (in the legend) a tab is a fault at its place.
  void SplitLines() {
    std::size_t from = 0;
    // A final LF adds no empty line: "AB\n" gives one line, and an empty text gives none.
    while (from < text_.size()) {
      std::size_t end = text_.find('\n', from);
      const bool last = end == std::string_view::npos;
      if (last) end = text_.size();
      std::string_view line = text_.substr(from, end - from);
      // A CR belongs to the line's end only when an LF follows. On a last line without LF it
      // stays, and is reported below as control byte 13.
      if (!line.empty() && line.back() == '\r' && !last) line.remove_suffix(1);
      lines_.push_back(line);
      from = last ? end : end + 1;
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const std::string_view line = lines_[i];
      for (std::size_t c = 0; c < line.size(); ++c) {
        const auto b = static_cast<unsigned char>(line[c]);
        if ((b >= 0x20 && b < 0x7F) || b == '\t') continue;
        Fault(kTypeMismatch, static_cast<int>(i) + 1, static_cast<int>(c) + 1,
              b >= 0x80 ? "byte " + std::to_string(b) + " is not ASCII: the layer is ASCII text"
                        : "control byte " + std::to_string(b) + " in the layer");
      }
    }
  }

  static bool Printable(std::string_view line, std::size_t at) {
    const auto b = static_cast<unsigned char>(line[at]);
    return b >= 0x20 && b < 0x7F;
  }

  // "KEY FOREGROUND BACKGROUND", or a comment, or nothing.
  void LegendLine(int number, std::string_view line) {
    const std::vector<Word> words = Words(line);
    if (words.empty() || words[0].text.starts_with('#')) return;
    if (words.size() != 3) {
      // The fault points at the first word too many, or just past the end where a word is lacking:
      // "A 7" is reported at column 4.
      const int column = words.size() > 3 ? words[3].column : static_cast<int>(line.size()) + 1;
      return Fault(kTypeMismatch, number, column,
                   "a legend entry is KEY FOREGROUND BACKGROUND, three words");
    }
    const Word& key = words[0];
    const bool isDefault = key.text == kDefaultKey;
    if (!isDefault && (key.text.size() != 1 || !KeyCharacter(key.text[0])))
      return Fault(kTypeMismatch, number, key.column,
                   "a key is one printable character other than the blank and '#', or 'default'");
    // Slot 0 is free for the default because a key character is above the blank, 32.
    const int where = isDefault ? 0 : static_cast<unsigned char>(key.text[0]);
    // The first definition stays in force: this returns before either table is changed.
    if (const int earlier = definedAt_[static_cast<std::size_t>(where)]; earlier > 0)
      return Fault(kDuplicateDefinition, number, key.column,
                   (isDefault ? std::string("the default") : "key " + Quoted(key.text[0])) +
                       " is given on line " + std::to_string(earlier) + " already");
    // A key whose colours are wrong is given all the same: its cells are not faults again.
    definedAt_[static_cast<std::size_t>(where)] = number;
    const std::optional<int> fg = Number(number, words[1], "foreground", kLastForeground);
    const std::optional<int> bg = Number(number, words[2], "background", kLastBackground);
    // Both numbers are read before this test, so "A 40 20" yields two faults. A then keeps the
    // initial colours, 7 on 0.
    if (fg && bg) colours_[static_cast<std::size_t>(where)] = {.foreground = *fg, .background = *bg};
  }

  std::optional<int> Number(int line, const Word& word, const char* what, int last) {
    std::string_view digits = word.text;
    const bool negative = digits.starts_with('-');
    if (negative) digits.remove_prefix(1);
    const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
      return c >= '0' && c <= '9';
    });
    const std::string range = std::string(what) + " is 0 to " + std::to_string(last);
    if (!allDigits) {
      Fault(kTypeMismatch, line, word.column,
            "the " + range + ", not '" + std::string(word.text) + "'");
      return std::nullopt;
    }
    long value = 0;
    // The cap keeps a long run of digits from overflowing: the value stays at or below 100000,
    // which is still far above both limits and so is refused.
    for (char c : digits) value = std::min(value * 10 + (c - '0'), 100000L);
    // The sign alone is enough to refuse, so "-0" is out of range too.
    if (negative || value > last) {
      Fault(kIllegalFunctionCall, line, word.column,
            "colour " + std::string(word.text) + " is out of range: the " + range);
      return std::nullopt;
    }
    return static_cast<int>(value);
  }

  // A grid line: a key for each cell from column 1. Its faults: a line past the 25th, a key past
  // column 80, a tab, a key that the legend does not give.
  void GridLine(int number, std::string_view line, bool haveLegend) {
    // find_last_not_of gives npos when nothing but blanks is found, and npos + 1 wraps to 0.
    const std::size_t end = line.find_last_not_of(' ') + 1;  // 0 for a line of blanks
    if (end == 0) return;
    if (number > kRows) {
      if (number == kRows + 1)
        Fault(kSubscriptOutOfRange, number, 1,
              "the grid has more than 25 lines: the screen has 25 rows, and a line that reads "
              "'legend' ends the grid");
      return;
    }
    // The full length counts here, trailing blanks included, unlike end: "AB" and two blanks give
    // 4.
    read_.colours.keyed[static_cast<std::size_t>(number - 1)] =
        std::min(static_cast<int>(line.size()), kCols);
    for (std::size_t c = 0; c < end; ++c) {
      const char key = line[c];
      // SplitLines has already reported the other unprintable bytes. It lets tabs through because
      // the legend may use them, so a tab in the grid is reported here.
      if (key == ' ' || !Printable(line, c)) {
        if (key == '\t')
          Fault(kTypeMismatch, number, static_cast<int>(c) + 1,
                "a tab in the grid: each cell takes one character, a blank for the default");
        continue;
      }
      // Index 80 is column 81. Returning here gives one such fault per line, however many keys
      // follow.
      if (c >= static_cast<std::size_t>(kCols)) {
        Fault(kSubscriptOutOfRange, number, static_cast<int>(c) + 1,
              "a key past column 80: the screen has 80 columns");
        return;
      }
      if (key == '#' || definedAt_[static_cast<unsigned char>(key)] == 0) {
        std::string detail = "key " + Quoted(key) + " is not in the legend";
        if (!haveLegend) detail += ": no line reads 'legend'";
        Fault(kSubscriptOutOfRange, number, static_cast<int>(c) + 1, std::move(detail));
      }
    }
  }

  // Every cell its colours: its key's, or the default's.
  void Fill(std::size_t gridLines) {
    ColourLayer& layer = read_.colours.layer;
    // With no default entry, the cells fall back to the initial 7 on 0.
    const Colours fallback = definedAt_[0] > 0 ? colours_[0] : Colours{};
    layer.fallback = fallback;
    for (auto& row : layer.cells) row.fill(fallback);
    for (std::size_t r = 0; r < std::min(gridLines, static_cast<std::size_t>(kRows)); ++r) {
      const std::string_view line = lines_[r];
      for (std::size_t c = 0; c < std::min(line.size(), static_cast<std::size_t>(kCols)); ++c) {
        const auto key = static_cast<unsigned char>(line[c]);
        // Blanks, tabs and keys without a legend entry keep the fallback, so the layer is complete
        // even when there are faults. KeyCharacter is tested first because it keeps key within
        // definedAt_.
        if (KeyCharacter(line[c]) && definedAt_[key] > 0) layer.cells[r][c] = colours_[key];
      }
    }
  }

  // The lines and words are views into this text, so its bytes must stay alive until Run returns.
  std::string_view text_;
  std::vector<std::string_view> lines_;
  // By key (0 for the default): the line that gives it (0: none), and its colours.
  std::array<int, 128> definedAt_{};
  std::array<Colours, 128> colours_{};
  ColourLayerRead read_;
};

}  // namespace

ColourLayerRead ParseColourLayer(std::string_view text, std::string name) {
  return Parser(text, std::move(name)).Run();
}

// Gives the column where each byte starts, plus one more for the column after the last, so an
// empty text gives just 1. A tab moves to the next of columns 9, 17, 25 and so on: "A\tB" gives 1,
// 2, 9, 10, the tab at column 2 going to (1 / 8 + 1) * 8 + 1 = 9.
std::vector<int> CellColumns(std::string_view text) {
  std::vector<int> columns;
  columns.reserve(text.size() + 1);
  int column = 1;
  for (char c : text) {
    columns.push_back(column);
    column = c == '\t' ? ((column - 1) / kTabStop + 1) * kTabStop + 1 : column + 1;
  }
  columns.push_back(column);
  return columns;
}

int DrawnWidth(std::string_view text) {
  // Only trailing blanks are dropped, while a trailing tab still counts: "A\t" is 8 wide, and "AB"
  // with blanks after it is 2.
  const std::size_t end = text.find_last_not_of(' ') + 1;
  if (end == 0) return 0;
  return CellColumns(text.substr(0, end)).back() - 1;
}

}  // namespace qorscreen
