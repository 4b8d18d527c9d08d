// The SAUCE record that art editors put at the end of a file: what the art is and how to show it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qorscreen {

struct Sauce {
  int dataType = 0;  // 1 character art, 5 binary text
  int fileType = 0;  // for character art: 0 ASCII, 1 ANSI
  int width = 0;     // TInfo1: the art's width in characters; 0 when not given
  int height = 0;    // TInfo2: its lines; 0 when not given
  // TFlags bit 0: blink off, so that the attribute's bit 7 makes the background bright.
  bool iceColours = false;
};

// The record of the 128 bytes that end bytes ("SAUCE00" first), and the data before it: up to its
// comment block and the Ctrl-Z before that, which end the data. Without a record, none, and the
// data is all of bytes up to its first Ctrl-Z.
struct SauceSplit {
  std::optional<Sauce> sauce;
  std::string_view data;
};
SauceSplit SplitSauce(std::string_view bytes);

}  // namespace qorscreen
