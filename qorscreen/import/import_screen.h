// Which kind of screen a file holds, and the screen read back from it.
#pragma once

#include <cstddef>
#include <string_view>

#include "imported_screen.h"
#include "options.h"

namespace qorscreen {

// The kind that the content makes certain, from a file's first bytes (head), its last 128 (tail)
// and its size: a screen dump with BSAVE's header, ANSI art by its SAUCE record or its sequences,
// BASIC source by its first lines; else a drawing (kText).
ImageKind KindByContent(std::string_view head, std::string_view tail, std::size_t size);

// The screen that bytes of the kind (kBasic, kScreen or kAnsi) paint; name is the file's, for the
// messages.
Imported ImportScreen(ImageKind kind, std::string_view bytes, std::string_view name);

}  // namespace qorscreen
