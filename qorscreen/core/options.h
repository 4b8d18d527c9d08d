// How the source is written: the options of the conversion.
#pragma once

#include <string_view>

namespace qorscreen {

// The greatest BASIC line number, and what --number takes when given no value.
inline constexpr int kLastLineNumber = 65529;
inline constexpr int kDefaultFirstLine = 10;
inline constexpr int kDefaultLineStep = 10;

// What the column of a place in the image counts: screen cells (one per byte, or with --utf8 one
// per character), or bytes of the line as read, as an editor that counts bytes wants it.
enum class ColumnUnit { kCell, kByte };

// With lineNumbers, every output line begins with its number and a blank: firstLineNumber for
// the first, lineNumberStep more for each next one. With utf8Image, the image is UTF-8 text,
// written as code page 437 bytes.
// Whether the preview shows colours: kAuto on a terminal only, kAlways also in the text it writes
// where there is none (as SGR sequences), kNever nowhere.
enum class ColourWhen { kAuto, kAlways, kNever };

struct Options {
  bool lineNumbers = false;
  int firstLineNumber = kDefaultFirstLine;
  int lineNumberStep = kDefaultLineStep;
  bool utf8Image = false;
  // How the diagnostics count columns; the conversion itself does not look at it.
  ColumnUnit columnUnit = ColumnUnit::kCell;
  // The colour layer's file (--colours), "-" for standard input; empty: none. It is the command
  // line's text, which lasts as long as the run.
  std::string_view colourLayer{};
  ColourWhen previewColour = ColourWhen::kAuto;
  bool operator==(const Options&) const = default;
};

}  // namespace qorscreen
