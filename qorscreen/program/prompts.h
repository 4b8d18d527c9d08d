// The file-name prompts: a label and an editable field holding a default name, on row 3 for the
// screen image and row 5 for the output.
#pragma once

#include <string>

namespace qorscreen {

// How a prompt ended: with a name accepted (never empty), which stays shown in white on black in
// place of the field; with Esc; or with the input's end before a name came.
struct Answer {
  enum class End { kAccepted, kEsc, kInputEnded };
  End end = End::kAccepted;
  std::string name{};
};

Answer PromptImageName();
Answer PromptOutputName();

}  // namespace qorscreen
