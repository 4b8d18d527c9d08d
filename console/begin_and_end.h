// The console's two ends as a program sees them: how it uses its standard files, given with Begin
// before the first operation, and what failed as EndProgram gave the terminal back. Both the
// console's operations and its faces speak of them.
#pragma once

#include <string>

namespace console {

// How the program uses its standard files, which decides where the screen is drawn and where
// the keys come from. Without it the console starts with the defaults.
struct Setup {
  // Standard input carries data (a file named "-"): the keys come from the controlling terminal.
  bool inputIsData = false;
  // Standard output carries data: the screen is drawn on the controlling terminal, not there.
  bool outputIsData = false;
  // With no terminal drawn on, the final screen goes to standard output as text.
  bool screenTextAtEnd = true;
};

// What failed as the console ended: the system's error number, and the name of the file it
// concerns (the terminal's, or "standard output" for the screen's text).
struct EndFailure {
  int err = 0;
  std::string name;
};

}  // namespace console
