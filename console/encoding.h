// The character set of the text that goes to the terminal and comes from the keyboard.
#pragma once

namespace console {

// Whether this process's locale uses UTF-8: the screen's code page 437 characters then go out as
// UTF-8, and typed UTF-8 characters come in as their code page 437 codes. Otherwise bytes go
// through as they are.
bool LocaleIsUtf8();

}  // namespace console
