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

constexpr qoredit::FieldColours kFieldColours{.foreground = kFieldForeground,
                                              .background = kFieldBackground};

qoredit::FieldGeometry FieldOf(const PromptItems& p) {
  return {.row = p.row, .column = kFieldColumn, .width = kFieldWidth};
}

// The accepted name in place of the field: the field's cells blanked and the name written in
// white on black (at most the field's width of it).
void ShowName(const PromptItems& p, std::string_view name) {
  console::SetColors(7, 0);
  console::PlaceCursor(p.row, kFieldColumn);
  console::WriteText(console::Blanks(kFieldWidth));
  console::PlaceCursor(p.row, kFieldColumn);
  const std::string shown(name.substr(0, kFieldWidth));
  console::WriteText(p.showCapitals ? Upper(shown) : shown);
}

// The name from a typed line: the line as it came, every byte of it; an empty line takes the
// default, a lone Esc ends the program. The field is drawn on a drawn screen all the same, and a
// dumb terminal is shown the label with the default.
Answer AskLine(const PromptItems& p) {
  qoredit::FieldEditor field(FieldOf(p), kFieldColours, false, false, std::string(p.defaultName));
  field.Draw();
  field.End();
  std::string label(p.label);
  label.erase(label.find_last_not_of(' ') + 1);
  console::ShowPromptLine(label + " [" + std::string(p.defaultName) + "] ");
  const std::optional<std::string> line = console::ReadKeyLine();
  if (!line) return {.end = Answer::End::kInputEnded};  // no name will come
  constexpr std::string_view kEsc = "\x1b";
  const std::string name = line->empty() ? std::string(p.defaultName) : *line;
  ShowName(p, *line == kEsc ? std::string_view() : std::string_view(name));
  if (*line == kEsc) return {.end = Answer::End::kEsc};
  console::SetColors(3, 0);
  return {.name = name};
}

Answer Prompt(const PromptItems& p) {
  console::PlaceCursor(p.row, 1);
  console::WriteLine(p.label);
  if (console::KeysComeAsLines()) return AskLine(p);
  int ExitKey = 0;
  std::string PromptText(p.defaultName);
  // An empty name is asked for again, in a field that starts empty, with the exit keys on (the
  // key that ended the edit before is never 0).
  for (;;) {
    qoredit::EditField(FieldOf(p), kFieldColours, /*numeric=*/0, ExitKey, PromptText);
    ShowName(p, PromptText);
    if (ExitKey == key::kEsc) return {.end = Answer::End::kEsc};
    if (!PromptText.empty()) break;
  }
  console::SetColors(3, 0);
  return {.name = PromptText};
}

constexpr int kImagePromptRow = 3;
constexpr int kOutputPromptRow = 5;

}  // namespace

Answer PromptImageName() {
  return Prompt({kImagePromptRow, "Image file name:", "SCREEN.TXT", true});
}

Answer PromptOutputName() {
  return Prompt({kOutputPromptRow, "Output file name: ", "SCREEN.BAS", false});
}

}  // namespace qorscreen
