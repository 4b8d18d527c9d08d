// The hook that tests put a face into the console with, and read the screen model by. Programs
// never use it: their face is the system's (face.h, MakeSystemFace), made at the first operation.
#pragma once

#include <memory>

#include "face.h"
#include "screen.h"

namespace console {

// Replaces the console's face and starts from a fresh model (tests drive the model this way).
void UseFace(std::unique_ptr<Face> face);
// The model the console's operations act on.
const Screen& Model();

}  // namespace console
