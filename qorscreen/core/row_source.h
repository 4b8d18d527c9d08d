// What paints one non-blank row of a screen image: LOCATE row,1; then PRINT, with TAB to the
// column of its first non-blank character, and the pieces of its text.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_scan.h"

namespace qorscreen {

// What paints a row, referring to its text and tab glyphs where they are held (the image's row,
// as read): the conversion looks at a row without a copy of it. Good while they are.
struct RowView {
  int row = 0;
  int tab = 0;
  std::string_view text{};
  std::span<const std::size_t> tabGlyphs{};
};

// The text is the row without trailing blanks, leading ones included: the row as drawn, in code
// page 437. tab is 0 when the text begins in column 1, else the column of its first non-blank.
// tabGlyphs: where in text, in order, a byte 9 was drawn as the character code page 437 shows for
// it (with --utf8), which an editor shows as one cell; every other byte 9 is a tab.
struct RowSource {
  int row = 0;
  int tab = 0;
  std::string text{};
  std::vector<std::size_t> tabGlyphs{};
  bool operator==(const RowSource&) const = default;
  operator RowView() const { return {row, tab, text, tabGlyphs}; }  // NOLINT: the same row
};

// The column of the first non-blank byte of a row's text without trailing blanks (not empty),
// or 0 when that is its first: the tab of the row's source.
inline int TabOfRow(std::string_view trimmed) {
  const std::size_t blanks = trimmed.find_first_not_of(' ');
  return blanks > 0 ? static_cast<int>(blanks) + 1 : 0;
}

// The source of a row, given its text without trailing blanks (not empty).
inline RowSource SourceOfRow(int row, std::string_view trimmed) {
  return {.row = row, .tab = TabOfRow(trimmed), .text = std::string(trimmed)};
}

// Bytes that a string literal must not hold: the double quote, which would end it; CR, LF and
// 0x1A, which would end the line or the file; and the other control bytes and 127, which a BASIC
// that lists the program (SAVE "F",A, LIST, its screen editor) writes back as tokens.
inline bool NeedsChr(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F || c == '"';
}

// One item of a row's PRINT statement after its TAB: a string literal, or a byte that a literal
// cannot hold (NeedsChr), written as CHR$(n). It stands for the bytes [at, at + size) of its
// row's text, which begin in image column at + 1.
struct PrintPiece {
  std::size_t at = 0;
  std::size_t size = 0;
  bool chr = false;  // size is 1
  int Column() const { return static_cast<int>(at) + 1; }
  std::string_view In(std::string_view text) const { return text.substr(at, size); }
  bool operator==(const PrintPiece&) const = default;
};

// The pieces of a row's text from its first non-blank character, in order, each found as the
// loop comes to it: a row holds none of them, so a row of 32767 control bytes costs no list.
class Pieces {
 public:
  class Iterator {
   public:
    using value_type = PrintPiece;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(std::string_view text, std::size_t at) : text_(text) { Find(at); }
    const PrintPiece& operator*() const { return piece_; }
    const PrintPiece* operator->() const { return &piece_; }
    Iterator& operator++() {
      Find(piece_.at + piece_.size);
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const Iterator& other) const { return piece_.at == other.piece_.at; }

   private:
    void Find(std::size_t at) {
      piece_ = {.at = at};
      if (at >= text_.size()) {
        piece_.at = std::string_view::npos;  // the end
        return;
      }
      piece_.chr = NeedsChr(text_[at]);
      piece_.size = piece_.chr ? 1 : FindNeedsChr(text_, at + 1) - at;
    }
    std::string_view text_;
    PrintPiece piece_{.at = std::string_view::npos};
  };

  explicit Pieces(RowView source)
      : text_(source.text), first_(source.tab > 0 ? static_cast<std::size_t>(source.tab) - 1 : 0) {}
  Iterator begin() const { return Iterator(text_, first_); }
  Iterator end() const { return Iterator(); }

 private:
  std::string_view text_;
  std::size_t first_;
};

}  // namespace qorscreen
