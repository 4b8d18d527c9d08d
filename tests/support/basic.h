// Runs generated BASIC source in PC-BASIC, a GW-BASIC system, and reads back the 25 rows of text
// it left on its screen.
#pragma once

#include <string>
#include <vector>

// source: the generator's output. Returns the screen's rows without trailing blanks.
std::vector<std::string> PaintWithBasic(const std::string& source);
bool HaveBasic();
