// The preview: a drawing painted on the terminal as its generated source would paint it, through
// the same console, with no file written.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"

namespace qorscreen {

// Takes the image's name from names (the first, if any, not empty) or from its prompt, reads it
// as a conversion does (with options.utf8Image as UTF-8), clears the screen in light grey on
// black and paints the rows from the top left as their PRINT statements would. The console's end
// leaves the cursor on the line below; where the screen is not drawn, the painted screen goes to
// standard output as text. Warnings and failures are said as for a conversion. Returns the exit
// status: 0, kCancelled when Esc ended the prompt, else the error's code.
int Preview(const std::vector<std::string>& names, const Options& options);

}  // namespace qorscreen
