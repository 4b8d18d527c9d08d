// The console's numbers: the screen's size and the string limit, and the PC key codes that the
// keyboard delivers.
#pragma once

#include <string>

// The screen: 80 columns by 25 rows; rows 1 to 24 scroll. A string holds at most kMaxString bytes.
inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kScrollRows = 24;
inline constexpr int kMaxString = 32767;

// Ordinary keys arrive as their character; these are the control characters the editor acts on,
// and the range of characters it types.
namespace key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kFirstTyped = 32;  // the blank
inline constexpr int kLastTyped = 125;  // "}"; "~" and DEL are refused
}  // namespace key

// Extended keys arrive as the character 0 followed by one of these scan codes.
namespace scan {
inline constexpr int kCtrl2 = 3;  // Ctrl+2, the NUL character
inline constexpr int kShiftTab = 15;
inline constexpr int kAltQ = 16;  // Alt+Q to Alt+P: 16-25, in keyboard order
inline constexpr int kAltA = 30;  // Alt+A to Alt+L: 30-38
inline constexpr int kAltZ = 44;  // Alt+Z to Alt+M: 44-50
inline constexpr int kF1 = 59;    // F1 to F10: 59-68
inline constexpr int kF10 = 68;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPgUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPgDn = 81;
inline constexpr int kIns = 82;
inline constexpr int kDel = 83;
inline constexpr int kShiftF1 = 84;  // Shift+F1 to Shift+F10: 84-93
inline constexpr int kCtrlF1 = 94;   // Ctrl+F1 to Ctrl+F10: 94-103
inline constexpr int kAltF1 = 104;   // Alt+F1 to Alt+F10: 104-113
inline constexpr int kCtrlPrintScreen = 114;
inline constexpr int kCtrlLeft = 115;
inline constexpr int kCtrlRight = 116;
inline constexpr int kCtrlEnd = 117;
inline constexpr int kCtrlPgDn = 118;
inline constexpr int kCtrlHome = 119;
inline constexpr int kAlt1 = 120;  // Alt+1 to Alt+0, Alt+-, Alt+=: 120-131
inline constexpr int kCtrlPgUp = 132;
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;
inline constexpr int kShiftF11 = 135;
inline constexpr int kShiftF12 = 136;
inline constexpr int kCtrlF11 = 137;
inline constexpr int kCtrlF12 = 138;
inline constexpr int kAltF11 = 139;
inline constexpr int kAltF12 = 140;
}  // namespace scan

// The two-character code of an extended key: the character 0, then its scan code.
inline std::string ExtendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}
