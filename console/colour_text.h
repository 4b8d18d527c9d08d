// The screen's text with its colours, as ECMA-48 SGR sequences: what a pager that shows colours
// (less -R) or a terminal shows as the screen did.
#pragma once

#include <string>

#include "screen.h"

namespace console {

// One line per row up to the last row that holds a character other than a blank or a cell in
// colours other than light grey on black; each line up to its last such cell, every change of
// attribute a full SGR sequence (reset, foreground, background, blink), and the attributes reset
// before the line's end. The characters are code page 437's, in UTF-8.
std::string ScreenTextInColour(const Screen& screen);

}  // namespace console
