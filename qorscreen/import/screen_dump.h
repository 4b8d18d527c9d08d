// A screen dump read back: the text screen's memory as BSAVE saves it (DEF SEG=&HB800: BSAVE
// "S.BIN",0,4000), or binary art of the same layout.
#pragma once

#include <string_view>

#include "imported_screen.h"

namespace qorscreen {

// The 4,000 bytes of a character and an attribute for each cell, row after row, alone or after
// BSAVE's 7-byte header (0xFD, segment, offset, length 4000) and with the Ctrl-Z that BSAVE may add
// after them, or before a SAUCE record, whose blink flag it follows (binary art with bright
// backgrounds). Any other size, or a header of other data, is error 54 naming the file.
Imported ReadScreenDump(std::string_view bytes, std::string_view name);

// Whether bytes begin with BSAVE's header for 4,000 bytes and hold those, so that they certainly
// are a screen dump.
bool LooksLikeScreenDump(std::string_view head, std::size_t size);

}  // namespace qorscreen
