#include <cstdio>
#include <cstring>

#include "qorscreen.h"
#include "version.h"

namespace {

constexpr const char* kUsage =
    "Usage: qorscreen [IMAGE [OUTPUT]]\n"
    "Turn a screen image (a text file, one line per row of an 80x25 screen) into BASIC source\n"
    "that paints the same texts at the same places with LOCATE and PRINT lines.\n"
    "\n"
    "A name missing from the command line is asked for in a field, with the default\n"
    "SCREEN.TXT for the image and SCREEN.BAS for the output. Names are separated by\n"
    "blanks (a slash belongs to the path); words after the second are ignored.\n"
    "\n"
    "Keys in the field: Left, Right, Ins (overtype/insert), Del, Backspace; Enter accepts,\n"
    "Esc ends the program without opening any file. An empty name is asked for again; then\n"
    "Tab, F1-F10, Home, End, Up, Down, PgUp and PgDn accept too.\n"
    "\n"
    "Exit status: 0 when the conversion is done or Esc is pressed; otherwise the number of\n"
    "the error shown (53 File not found, 55 File already open, 61 Disk full, 62 Input past\n"
    "end of file, 75 Path/File access error, 76 Path not found, ...).\n"
    "\n"
    "See qorscreen(1) for the screen-image format and the generated source.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("qorscreen %s\n", kQorscreenVersion);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  qorscreen::StartUp(argc, argv);
}
