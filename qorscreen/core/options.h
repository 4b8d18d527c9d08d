// How the source is written: the options of the conversion.
#pragma once

namespace qorscreen {

// The greatest BASIC line number, and what --number takes when given no value.
inline constexpr int kLastLineNumber = 65529;
inline constexpr int kDefaultFirstLine = 10;
inline constexpr int kDefaultLineStep = 10;

// What the image is: a drawing, or a screen held in another form that is read back into one
// (BASIC source, a screen dump, ANSI art). kFound: told by the content, a drawing unless the
// content makes another kind certain.
enum class ImageKind { kFound, kText, kBasic, kScreen, kAnsi };

// With lineNumbers, every output line begins with its number and a blank: firstLineNumber for
// the first, lineNumberStep more for each next one. With utf8Image, the image is UTF-8 text,
// written as code page 437 bytes.
struct Options {
  bool lineNumbers = false;
  int firstLineNumber = kDefaultFirstLine;
  int lineNumberStep = kDefaultLineStep;
  bool utf8Image = false;
  ImageKind imageKind = ImageKind::kFound;
  bool operator==(const Options&) const = default;
};

}  // namespace qorscreen
