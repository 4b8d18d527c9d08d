// BASIC source painted on the console's screen model as the BASIC would paint it, for the
// statements whose paint is certain; anything else is refused at its place.
#pragma once

#include <string_view>

#include "imported_screen.h"

namespace qorscreen {

// Paints source (lines numbered or not, ended by CR LF, LF or CR; a Ctrl-Z ends it) on a blank
// screen in the default colours. It takes, several to a line after ':', CLS; LOCATE with number
// arguments; COLOR with number arguments; PRINT (or ?) of string literals, CHR$(n), TAB(n) and
// SPC(n) separated by ';' and ','; KEY OFF; REM and ' to the end of the line; and END, SYSTEM,
// STOP or RETURN, where the painting ends. Anything else (a variable, an expression, a jump, a
// PRINT before the cursor's place is set by CLS or LOCATE, numbered lines out of order) is the
// failure, at its row and column in name: 2 for what is not BASIC, 5 for a number out of its
// range, 73 for a statement whose paint cannot be told.
Imported PaintBasic(std::string_view source, std::string_view name);

// Whether the first lines that are not blank read as statements that PaintBasic takes (remarks,
// KEY OFF) up to a whole PRINT, LOCATE, CLS or COLOR statement: then the text is certainly BASIC
// source, not a drawing, and what follows is refused at its place if PaintBasic cannot take it.
bool LooksLikeBasic(std::string_view head);

}  // namespace qorscreen
