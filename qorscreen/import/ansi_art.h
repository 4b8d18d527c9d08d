// ANSI art read back: code page 437 text with the ECMA-48 sequences that art editors and ANSI.SYS
// take, as a PC's screen would show it.
#pragma once

#include <string_view>

#include "imported_screen.h"

namespace qorscreen {

// Reads the art from the top left of a blank screen in the default colours: printed bytes in the
// pen's colours, wrapping after the file's width (SAUCE's TInfo1, else 80) as a terminal does
// (the character after the last column begins the next line; CR and LF right after the last
// column do not make a line of their own); CR to the first column, LF to the next line's first
// column, TAB to the next stop of every 8 columns, BS one column back; SGR 0, 1, 5, 7, 22, 25, 27,
// 30-37, 39, 40-47, 49, 90-97 and 100-107 (bold as the bright foreground; blink as the blinking
// foreground, or the bright background where SAUCE's flags, or ESC[?33h, say iCE colours); the
// cursor's moves (CUP, HVP, CUU, CUD, CUF, CUB), its save and restore (ESC[s, ESC[u), and erasing
// (ED, which for 2 also homes the cursor as ANSI.SYS does, and EL). The data ends at a Ctrl-Z or at
// the SAUCE record. Each sequence it does not take, and the first text past column 80 or row 25,
// is a warning at its line and column in the file.
Imported ReadAnsiArt(std::string_view bytes);

// Whether bytes certainly are ANSI art: a SAUCE record that says so, or an SGR or cursor sequence
// in head.
bool LooksLikeAnsiArt(std::string_view head, std::string_view tail);

}  // namespace qorscreen
