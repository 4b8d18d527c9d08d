// Screen images as the tests write them and read them back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// n lines of text, each ended by end ("\r\n", "\n" or "\r").
inline std::string Lines(int n, std::string_view text, std::string_view end) {
  std::string lines;
  for (int i = 0; i < n; ++i) (lines += text) += end;
  return lines;
}

// The 25 rows that a screen image stands for, read as the README says qorscreen reads it, without
// any of its code: CR LF, LF CR, CR and LF each end a line, a CR and an LF right after each other
// counting as one line end; NUL bytes are dropped; a Ctrl-Z byte (0x1A) ends the data; only the
// first 25 lines are read; each row loses its trailing blanks. Rows the image does not reach are
// empty.
inline std::vector<std::string> ImageRows(std::string_view image) {
  constexpr std::size_t kRowCount = 25;
  std::vector<std::string> rows;
  std::string row;
  bool open = false;  // whether a line has begun that no line end has ended yet
  auto end = [&] {
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
    row.clear();
    open = false;
  };
  for (std::size_t i = 0; i < image.size() && image[i] != '\x1A' && rows.size() < kRowCount; ++i) {
    const char c = image[i];
    if (c == '\r' || c == '\n') {
      const char next = i + 1 < image.size() ? image[i + 1] : '\0';
      if ((next == '\r' || next == '\n') && next != c) ++i;
      end();
    } else {
      open = true;
      if (c != '\0') row += c;
    }
  }
  if (open && rows.size() < kRowCount) end();
  rows.resize(kRowCount);
  return rows;
}
