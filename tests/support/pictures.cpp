// Writes the README's pictures into a folder: pictures DIR.
#include <cstdio>
#include <fstream>

#include "screen_svg.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pictures DIR\n");
    return 2;
  }
  for (const auto& [name, svg] : ReadmePictures()) {
    std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary) << svg;
    std::printf("%s/%s\n", argv[1], name.c_str());
  }
  return 0;
}
