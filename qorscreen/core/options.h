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
// What the source is: the LOCATE and PRINT lines alone; a subroutine that paints and returns; or a
// whole program that clears the screen, paints, edits the drawing's fields (or waits for a key)
// and ends. The last two are always numbered.
enum class Shape { kLines, kSubroutine, kProgram };

// The file the data-entry program appends its records to, when --data does not name one.
inline constexpr const char* kDefaultDataFile = "DATA.DAT";
// What the image is: a drawing, or a screen held in another form that is read back into one
// (BASIC source, a screen dump, ANSI art). kFound: told by the content, a drawing unless the
// content makes another kind certain.
enum class ImageKind { kFound, kText, kBasic, kScreen, kAnsi };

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
  // With fields (a program), the image's fields are edited and each record goes to dataFile, text
  // that outlives the conversion (a command-line argument, a literal).
  Shape shape = Shape::kLines;
  bool fields = false;
  std::string_view dataFile = kDefaultDataFile;
  ImageKind imageKind = ImageKind::kFound;
  bool operator==(const Options&) const = default;
};

}  // namespace qorscreen
