// File names as the messages write them: never a control byte raw, so a name cannot move the
// cursor, clear the screen or hide itself on the terminal that shows the message.
#pragma once

#include <string>
#include <string_view>

namespace qorscreen {

// The name as the shell would take it back: its text in single quotes, a quote in it as '\'', and
// each run of control bytes (1-31, 127) as $'...' with the shell's escapes: 'a'$'\n''b' for a, LF,
// b; '' for no name at all.
std::string QuotedName(std::string_view name);

// The name as a message shows it, "qorscreen: NAME: ...": as it stands where a shell would take
// it as one word unchanged (letters, digits, bytes from 128 up and "%+,-./:=@_^"), else
// QuotedName: a name with blanks, quotes or any other byte that a shell splits at or expands.
std::string ShownName(std::string_view name);

// The name as a place in a file shows it, "NAME:ROW:COL: ...", which editors read up to the
// colon: as it stands unless it holds a control byte, else QuotedName.
std::string PlaceName(std::string_view name);

}  // namespace qorscreen
