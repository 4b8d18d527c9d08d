#include "prompts.h"

#include <string_view>

#include "codes.h"
#include "console.h"
#include "qoredit.h"

namespace qorscreen {

namespace {

struct PromptItems {
  int row;
  std::string_view label;
  std::string_view defaultName;
  bool showCapitals;  // the name is shown with the letters a to z in capitals
};

constexpr int kFieldColumn = 20, kFieldWidth = 45;
constexpr int kFieldForeground = 3, kFieldBackground = 4;  // cyan on red

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::optional<std::string> Prompt(const PromptItems& p) {
  console::PlaceCursor(p.row, 1);
  console::WriteLine(p.label);
  int ExitKey = 0;
  std::string PromptText(p.defaultName);
  // An empty name is asked for again, in a field that starts empty, with the exit keys on (the
  // key that ended the edit before is never 0).
  for (;;) {
    qoredit::EditField({.row = p.row, .column = kFieldColumn, .width = kFieldWidth},
                       {.foreground = kFieldForeground, .background = kFieldBackground},
                       /*numeric=*/0, ExitKey, PromptText);
    console::SetColors(7, 0);
    console::PlaceCursor(p.row, kFieldColumn);
    console::WriteText(console::Blanks(kFieldWidth));
    console::PlaceCursor(p.row, kFieldColumn);
    console::WriteText(p.showCapitals ? Upper(PromptText) : PromptText);
    if (ExitKey == key::kEsc) return std::nullopt;
    if (!PromptText.empty()) break;
  }
  console::SetColors(3, 0);
  return PromptText;
}

constexpr int kImagePromptRow = 3;
constexpr int kOutputPromptRow = 5;

}  // namespace

std::optional<std::string> PromptImageName() {
  return Prompt({kImagePromptRow, "Image file name:", "SCREEN.TXT", true});
}

std::optional<std::string> PromptOutputName() {
  return Prompt({kOutputPromptRow, "Output file name: ", "SCREEN.BAS", false});
}

}  // namespace qorscreen
