// The file-name prompts: a label and an editable field holding a default name, on row 3 for the
// screen image and row 5 for the output.
#pragma once

#include <optional>
#include <string>

namespace qorscreen {

// The name accepted in the prompt, never empty; nothing when Esc ended it. The accepted name
// stays shown in white on black in place of the field.
std::optional<std::string> PromptImageName();
std::optional<std::string> PromptOutputName();

}  // namespace qorscreen
