// The test seam of the field editor: what the edit in progress holds, read by the editor's fuzz
// target after every key to check its invariants. The program itself never uses it.
#pragma once

#include <string>

namespace qoredit {

struct EditState {
  const std::string& text;
  int leftMargin;
  int insertMode;
};
// Valid only while EditField is reading keys.
EditState CurrentEdit();

}  // namespace qoredit
