/*
 * Puts a warning into words: WarningText picks the sentence by the warning's kind and fills in the
 * rows, columns, colours or byte it carries. Control bytes go on to ActText and the three colour
 * kinds to ColourWarningText, which adds a span of columns through Columns where its sentence has
 * room for one. Nothing is kept between calls, so the text depends on the warning alone. Which
 * fields are read depends on the kind, so those that a kind's sentence uses must be filled in
 * before the call.
 */
#include "warning.h"

namespace qorscreen {

namespace {

// Begins with its own space, so that it can be appended as it is: column 5 and toColumn 9 give "
// (columns 5 to 9)". A toColumn not past column, as for a single cell, adds nothing.
std::string Columns(const Warning& w) {
  if (w.toColumn <= w.column) return {};
  return " (columns " + std::to_string(w.column) + " to " + std::to_string(w.toColumn) + ")";
}

// w.painted holds the colours the BASIC paints, w.colours those the layer asks for.
std::string ColourWarningText(const Warning& w) {
  const auto colour = [](Colours c) {
    return std::to_string(c.foreground) + "," + std::to_string(c.background);
  };
  switch (w.kind) {
    case WarningKind::kBrightBackground:
      return "background " + std::to_string(w.colours.background) + " is painted as " +
             std::to_string(w.painted.background) + ": COLOR has no bright backgrounds" +
             Columns(w);
    case WarningKind::kHiddenText:
      // A foreground of 16 or more is a blinking one; the remainder names the colour without the
      // blink, so 20 reads as 4.
      return "text in colour " + std::to_string(w.painted.foreground % 16) + " on background " +
             std::to_string(w.painted.background) + " does not show" + Columns(w);
    // WarningText sends only kColoursOtherwise here. Blinking that was not asked for comes first,
    // whatever else differs: 23,1 painted for 7,1 is told as blinking. Where both blink or the
    // painted one does not, the two pairs are set side by side.
    default:
      if (w.painted.foreground >= 16 && w.colours.foreground < 16)
        return "the BASIC paints this cell blinking, in COLOR " + colour(w.painted) +
               ", which the layer does not ask for";
      return "the BASIC paints this cell in COLOR " + colour(w.painted) + ", not in " +
             colour(w.colours);
  }
}

// A clause without its subject: each sentence that uses it puts the subject before it.
constexpr const char* kScrolls = "scrolls the screen up one row";

// What PRINT does with a control byte instead of showing its symbol.
std::string ActText(std::uint8_t code) {
  // Stays for a byte that has no case below, and still makes a whole sentence with the ending
  // added last.
  const char* act = "a control byte acts";
  switch (code) {
    case 7:
      act = "bell (byte 7) rings";
      break;
    case 9:
      act = "tab (byte 9) moves the cursor to the next tab stop";
      break;
    case 10:
      act = "line feed (byte 10) ends the line";
      break;
    case 11:
      act = "byte 11 moves the cursor home";
      break;
    case 12:
      act = "form feed (byte 12) clears rows 1 to 24";
      break;
    case 13:
      act = "carriage return (byte 13) ends the line";
      break;
    case 28:
      act = "byte 28 moves the cursor right";
      break;
    case 29:
      act = "byte 29 moves the cursor left";
      break;
    case 30:
      act = "byte 30 moves the cursor up";
      break;
    case 31:
      act = "byte 31 moves the cursor down";
      break;
  }
  return std::string(act) + " instead of showing a character";
}

}  // namespace

std::string WarningText(const Warning& w) {
  switch (w.kind) {
    case WarningKind::kActs:
      // Byte 10 with scrolls set gives "line feed (byte 10) ends the line instead of showing a
      // character, and scrolls the screen up one row".
      return w.scrolls ? ActText(w.byte) + ", and " + kScrolls : ActText(w.byte);
    case WarningKind::kWrapsOnto:
      return "text past column 80 wraps onto row " + std::to_string(w.landRow);
    case WarningKind::kWrapsAndScrolls:
      // Two character pointers cannot be added, so the first is made a string.
      return std::string("text past column 80 wraps and ") + kScrolls;
    case WarningKind::kMovesAndScrolls:
      return std::string("text running past column 80 moves to a new row and ") + kScrolls;
    case WarningKind::kOverColumn80:
      return "text past column 80 is painted over column 80: PRINT does not leave row 25";
    case WarningKind::kAtColumn:
      return "text past column 80 is painted at column " + std::to_string(w.landCol) + " instead";
    case WarningKind::kMovesWhole:
      return "text running past column 80 moves to row " + std::to_string(w.landRow) +
             " as a whole";
    case WarningKind::kPaintedAt:
      return "this text is painted at row " + std::to_string(w.landRow) + ", column " +
             std::to_string(w.landCol) + " instead";
    case WarningKind::kScrolls:
      return std::string("printing this ") + kScrolls;
    case WarningKind::kCellOtherwise:
      return "the BASIC paints this cell otherwise";
    case WarningKind::kRowsAfter25:
      return "rows after the 25th are not converted: the screen has 25";
    case WarningKind::kTextAfterCtrlZ:
      return "text after this Ctrl-Z byte is not converted: it ends the image";
    case WarningKind::kUtf8Image:
      return "the image is UTF-8 text, read here as code page 437 bytes: convert it with --utf8";
    case WarningKind::kBrightBackground:
    case WarningKind::kHiddenText:
    case WarningKind::kColoursOtherwise:
      return ColourWarningText(w);
    case WarningKind::kMarksTouchText:
      return "these marks touch a letter or digit, so they are text, not a field";
    case WarningKind::kFieldsTouch:
      return "this field begins right where the one before ends: the two touch";
    case WarningKind::kFieldCutAtColumn80:
      return "the field ends at column 80: its marks past it are not part of it";
    case WarningKind::kFieldPastColumn80:
      return "a field past column 80 cannot be edited: it is left out";
    case WarningKind::kFieldAfterControl:
      return "a field after a control byte is not painted where it is drawn: it is left out";
  }
  // With no default above, a compiler that checks switches over enumerations can point out a kind
  // left without a case; at run time such a kind gives an empty text.
  return {};
}

}  // namespace qorscreen
