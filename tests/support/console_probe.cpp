// Runs one named sequence of console operations, for the screen tests: console_probe NAME [wait].
#include <cstring>
#include <optional>

#include "console.h"
#include "key.h"

int main(int argc, char** argv) {
  using namespace console;
  const char* name = argc > 1 ? argv[1] : "";
  if (std::strcmp(name, "colors") == 0) {
    SetColors(12, 1);  // bright red on blue
    WriteText("A");
    SetColors(20, 9);  // red blinking; background 9 shows as 1
    WriteText("B");
    SetColors(15, 6);
    WriteText("CD");
    SetColors(7, 0);
    PlaceCursor(2, 1);
  } else if (std::strcmp(name, "wrap") == 0) {
    PlaceCursor(1, 1);
    WriteText("top");
    PlaceCursor(2, 1);
    WriteText("second");
    PlaceCursor(25, 1);
    WriteText("bottom");
    PlaceCursor(3, 75);
    WriteText("123456");  // fills the row to column 80
    WriteText("x");       // the next row
    SetColors(3, 0);
    PlaceCursor(24, 78);
    WriteText("abc");  // to column 80 of row 24
    WriteText("d");    // the line end scrolls rows 1 to 24; the new row 24 is cyan on black
  } else if (std::strcmp(name, "cp437") == 0) {
    PlaceCursor(1, 1);
    WriteText("\xC9\xCD\xBB \x82t\x82 \xB0\xB1\xB2 \xE1");
  } else if (std::strcmp(name, "column80") == 0) {
    PlaceCursor(5, 80, 1);
    WriteText("z");  // the cursor shows on column 80
    Bell();
  } else if (std::strcmp(name, "keys") == 0) {
    // Keys one by one until Esc, each shown as a "k" on row 1 once it is read.
    PlaceCursor(1, 1);
    for (;;) {
      std::optional<Key> key;
      while (!(key = TakeKey())) WaitForKey();
      if (*key == NamedKey(KeyName::kEsc)) break;
      WriteText("k");
    }
  }
  // "wait": the screen stays as the operations left it until a key comes, so that the tests see
  // it before the end moves the cursor below it.
  if (argc > 2 && std::strcmp(argv[2], "wait") == 0)
    while (PollKey().empty()) WaitForKey();
  return EndProgram() ? 1 : 0;
}
