/*
 * Plays a byte stream with escape sequences onto a grid of coloured cells, much as a terminal
 * would, and gathers notes on what it leaves out. ReadAnsiArt splits off the SAUCE record, takes
 * the width and the iCE flag from it and runs one AnsiReader. Its Step handles a plain byte itself
 * and hands a sequence to Escape, which parses it for Act, with Graphics for the colours. They
 * share the cursor, the pen's state and the place in the data, from which Put and Erase fill
 * cells. LooksLikeAnsiArt draws nothing and only searches for evidence.
 */
#include "ansi_art.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sauce.h"

namespace qorscreen {

namespace {

constexpr int kTabStop = 8;
// Numbers in a sequence beyond this are taken as this: no screen is larger.
constexpr int kLargestParameter = 9999;
constexpr char kEsc = '\x1b';

// A sequence's parameters: numbers separated by ';', each left out as -1.
struct Sequence {
  bool isPrivate = false;  // begins with '?'
  std::vector<int> params;
  char final = 0;
  int Param(std::size_t i, int otherwise) const {
    return i < params.size() && params[i] >= 0 ? params[i] : otherwise;
  }
  // A count: left out or 0 means 1.
  int Count() const { return std::max(Param(0, 1), 1); }
};

class AnsiReader {
 public:
  AnsiReader(std::string_view data, int width, bool ice) : data_(data), width_(width), ice_(ice) {}

  // Uses the reader up, since the result is moved out of it. Each Step takes at least one byte,
  // which is what ends the loop.
  Imported Run() && {
    while (at_ < data_.size()) Step();
    return std::move(imported_);
  }

 private:
  void Note(int line, int column, std::string text) {
    imported_.notes.push_back({.row = line, .column = column, .text = std::move(text)});
  }

  // The order counts: bold brightens the foreground before reverse swaps, so bold red on black,
  // reversed, is 0 on 12. Blink then acts on the swapped colours: with iCE the mask keeps a
  // background of 12 at 12 and makes 4 into 12; without it the foreground goes up by 16.
  Colours Pen() const {
    int fg = fg_, bg = bg_;
    if (bold_ && fg < 8) fg += 8;
    if (reverse_) std::swap(fg, bg);
    if (blink_ && ice_) bg = (bg & 7) + 8;
    if (blink_ && !ice_) fg += 16;
    return {.foreground = fg, .background = bg};
  }

  void Put(std::uint8_t ch) {
    if (pendingWrap_) {
      pendingWrap_ = false;
      col_ = 1;
      ++row_;
    }
    // Text outside the screen still moves the cursor, so what follows lands in its right place.
    // These tests also keep the indexes in range, as row_ can pass 25 and width_ can exceed 80.
    if (row_ > kRows) {
      if (!pastRows_) Note(line_, Column(), "the art goes on past row 25, which is not drawn");
      pastRows_ = true;
    } else if (col_ > kCols) {
      if (!pastColumns_)
        Note(line_, Column(),
             "the art is " + std::to_string(width_) +
                 " columns wide: text past column 80 is not drawn");
      pastColumns_ = true;
    } else {
      imported_.screen[row_ - 1][col_ - 1] = {.ch = ch, .colours = Pen()};
    }
    // The wrap is only owed here and is made by the next printed byte. At width 80, 80 characters
    // and then CR LF lead to row 2, not 3, because CR cancels the owed wrap.
    if (col_ >= width_) {
      pendingWrap_ = true;
    } else {
      ++col_;
    }
  }

  void Erase(int row, int from, int to) {
    if (row < 1 || row > kRows) return;
    for (int c = std::max(from, 1); c <= std::min(to, kCols); ++c)
      imported_.screen[row - 1][c - 1] = {.ch = ' ', .colours = Pen()};
  }

  int Column() const { return static_cast<int>(at_ - lineStart_) + 1; }

  void Step() {
    const auto ch = static_cast<std::uint8_t>(data_[at_]);
    switch (ch) {
      case '\r':
        col_ = 1;
        pendingWrap_ = false;
        break;
      case '\n':
        col_ = 1;
        ++row_;
        pendingWrap_ = false;
        // The line end is stepped over here, before lineStart_ is set, so the shared step below
        // must be skipped.
        ++at_;
        ++line_;
        lineStart_ = at_;
        return;
      case '\t':
        pendingWrap_ = false;
        // From column 1 or 8 this gives 9, from 9 it gives 17, and never more than the width.
        col_ = std::min((col_ - 1) / kTabStop * kTabStop + kTabStop + 1, width_);
        break;
      case '\b':
        pendingWrap_ = false;
        col_ = std::max(col_ - 1, 1);
        break;
      case '\a':
        break;
      case kEsc:
        return Escape();
      default:
        Put(ch);
    }
    ++at_;
  }

  void Escape() {
    const int line = line_, column = Column();
    ++at_;
    // Only the ESC has been taken, so the byte after it is read as ordinary input by the next
    // Step.
    if (at_ >= data_.size() || data_[at_] != '[') {
      Note(line, column, "an escape sequence other than ESC [ cannot be told; left out");
      return;
    }
    ++at_;
    Sequence seq;
    if (at_ < data_.size() && data_[at_] == '?') {
      seq.isPrivate = true;
      ++at_;
    }
    int number = -1;
    for (; at_ < data_.size(); ++at_) {
      const char c = data_[at_];
      if (c >= '0' && c <= '9') {
        // The cap is applied at each digit, so a long run of digits cannot overflow the int.
        number = std::min((number < 0 ? 0 : number) * 10 + (c - '0'), kLargestParameter);
      } else if (c == ';') {
        seq.params.push_back(number);
        number = -1;
      } else {
        break;
      }
    }
    // "5;" gives 5 and -1, while no parameters at all leave the list empty, which Graphics takes
    // as a reset.
    if (number >= 0 || !seq.params.empty()) seq.params.push_back(number);
    // Intermediate bytes, then the final one.
    while (at_ < data_.size() && data_[at_] >= 0x20 && data_[at_] <= 0x2F) ++at_;
    if (at_ >= data_.size() || data_[at_] < 0x40 || data_[at_] > 0x7E) {
      Note(line, column, "an unfinished escape sequence; left out");
      return;
    }
    seq.final = data_[at_++];
    Act(seq, line, column);
  }

  void Act(const Sequence& seq, int line, int column) {
    const std::string shown = std::string("ESC[") + (seq.isPrivate ? "?" : "") + "..." + seq.final;
    if (seq.isPrivate) {
      if ((seq.final == 'h' || seq.final == 'l') && seq.Param(0, 0) == 33) {
        ice_ = seq.final == 'h';
      } else if (seq.Param(0, 0) != 25) {  // the cursor shown or hidden changes no cell
        Note(line, column, shown + " cannot be told; left out");
      }
      return;
    }
    switch (seq.final) {
      case 'm':
        return Graphics(seq, line, column);
      case 'H':
      case 'f':
        row_ = std::max(seq.Param(0, 1), 1);
        col_ = std::clamp(seq.Param(1, 1), 1, width_);
        break;
      case 'A':
        row_ = std::max(row_ - seq.Count(), 1);
        break;
      case 'B':  // down to the bottom row at most, as ANSI.SYS and terminals move
        // From row 24, five down gives 25; a cursor already on row 30 stays there instead of being
        // pulled up.
        row_ = std::min(row_ + seq.Count(), std::max(row_, kRows));
        break;
      case 'C':
        col_ = std::min(col_ + seq.Count(), width_);
        break;
      case 'D':
        col_ = std::max(col_ - seq.Count(), 1);
        break;
      case 's':
        savedRow_ = row_, savedCol_ = col_;
        break;
      case 'u':
        row_ = savedRow_, col_ = savedCol_;
        break;
      case 'J': {
        const int how = seq.Param(0, 0);
        // For 2 both halves run, which together cover the whole screen; Erase ignores rows outside
        // it.
        if (how == 0 || how == 2) {
          Erase(row_, col_, kCols);
          for (int r = row_ + 1; r <= kRows; ++r) Erase(r, 1, kCols);
        }
        if (how == 1 || how == 2) {
          Erase(row_, 1, col_);
          for (int r = 1; r < row_; ++r) Erase(r, 1, kCols);
        }
        if (how != 2) return;  // erasing leaves the cursor as it was, a wrap to come included
        row_ = col_ = 1;       // as ANSI.SYS does
        break;
      }
      case 'K': {
        const int how = seq.Param(0, 0);
        Erase(row_, how == 0 ? col_ : 1, how == 1 ? col_ : kCols);
        return;
      }
      default:
        Note(line, column, shown + " cannot be told; left out");
        return;
    }
    // A wrap still owed would send the next character to a new line instead of where the cursor
    // was just put.
    pendingWrap_ = false;
  }

  void Graphics(const Sequence& seq, int line, int column) {
    if (seq.params.empty()) return Reset();
    for (std::size_t i = 0; i < seq.params.size(); ++i) {
      // A parameter left out counts as 0, so ESC[;1m resets and then sets bold.
      const int p = std::max(seq.params[i], 0);
      if (p == 0) {
        Reset();
      } else if (p == 1) {
        bold_ = true;
      } else if (p == 22) {
        bold_ = false;
      } else if (p == 5 || p == 6) {
        blink_ = true;
      } else if (p == 25) {
        blink_ = false;
      } else if (p == 7) {
        reverse_ = true;
      } else if (p == 27) {
        reverse_ = false;
      } else if (p >= 30 && p <= 37) {
        fg_ = kPcColour[p - 30];
      } else if (p == 39) {
        fg_ = 7;
      } else if (p >= 40 && p <= 47) {
        bg_ = kPcColour[p - 40];
      } else if (p == 49) {
        bg_ = 0;
      } else if (p >= 90 && p <= 97) {
        fg_ = kPcColour[p - 90] + 8;
      } else if (p >= 100 && p <= 107) {
        bg_ = kPcColour[p - 100] + 8;
      } else {
        Note(line, column, "SGR " + std::to_string(p) + " has no PC text colour; left out");
        // Going on would misread those numbers: in 38;5;1 the 5 would set blink and the 1 bold.
        if (p == 38 || p == 48) return;  // its colour's numbers follow
      }
    }
  }

  void Reset() {
    fg_ = 7, bg_ = 0;
    bold_ = blink_ = reverse_ = false;
  }

  // ECMA-48's colour order (black, red, green, yellow, blue, magenta, cyan, white) as the PC's
  // colour numbers (black, blue, green, cyan, red, magenta, brown, white).
  static constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

  std::string_view data_;
  int width_;
  bool ice_;
  Imported imported_;
  std::size_t at_ = 0;
  std::size_t lineStart_ = 0;
  int line_ = 1;
  int row_ = 1, col_ = 1;
  // Set while col_ rests on the last column after a character was printed there.
  bool pendingWrap_ = false;
  int savedRow_ = 1, savedCol_ = 1;
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;
  bool pastRows_ = false, pastColumns_ = false;
};

bool AnsiSauce(const std::optional<Sauce>& sauce) {
  return sauce && sauce->dataType == 1 && sauce->fileType == 1;
}

}  // namespace

Imported ReadAnsiArt(std::string_view bytes) {
  const SauceSplit split = SplitSauce(bytes);
  // The record's width counts only when it marks the data as ANSI art, whereas the iCE flag below
  // is taken from any record.
  const int width = AnsiSauce(split.sauce) && split.sauce->width > 0 ? split.sauce->width : kCols;
  const bool ice = split.sauce && split.sauce->iceColours;
  return AnsiReader(split.data, width, ice).Run();
}

bool LooksLikeAnsiArt(std::string_view head, std::string_view tail) {
  if (AnsiSauce(SplitSauce(tail).sauce)) return true;
  for (std::size_t at = head.find("\x1b["); at != std::string_view::npos;
       at = head.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < head.size() && ((head[end] >= '0' && head[end] <= '9') || head[end] == ';')) ++end;
    // A sequence cut off by the end of head, or one with '?', is no evidence, and the search goes
    // on to the next.
    if (end < head.size() &&
        std::string_view("mHfABCDJKsu").find(head[end]) != std::string_view::npos)
      return true;
  }
  return false;
}

}  // namespace qorscreen
