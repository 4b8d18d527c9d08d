// Pictures of a terminal screen as SVG: each cell its background and its character in the PC
// palette, in a monospace font; the shown cursor as an underline.
#pragma once

#include <map>
#include <string>

#include "pty_term.h"

std::string ScreenSvg(const testing_pty::PtyTerm& term);

// The pictures the README shows, by file name, rendered from the programs as they are now.
std::map<std::string, std::string> ReadmePictures();
