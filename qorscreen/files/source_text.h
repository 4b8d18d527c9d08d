// The generated source as the output holds it: every line followed by CR LF. Handed out in pieces
// of a bounded size, so that writing a source of several megabytes keeps no second whole copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "write_all.h"

namespace seqfile {

class SourceText {
 public:
  // The largest piece handed out.
  static constexpr std::size_t kPiece = 1 << 16;

  explicit SourceText(const std::vector<std::string>& lines) : lines_(lines) {
    for (const std::string& line : lines) size_ += line.size() + 2;
  }

  // Its length in bytes.
  std::size_t Size() const { return size_; }

  // Hands the text to put(data, size) in order, in pieces of at most kPiece bytes (all of them
  // full but the last); stops at the first piece that put refuses (returns false). Returns
  // whether every piece was put.
  template <class Put>
  bool Pieces(Put put) const {
    std::string piece;
    piece.reserve(std::min(size_, kPiece));
    const auto add = [&](std::string_view bytes) {
      while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kPiece - piece.size());
        piece.append(bytes.substr(0, n));
        bytes.remove_prefix(n);
        if (piece.size() < kPiece) continue;
        if (!put(piece.data(), piece.size())) return false;
        piece.clear();  // the room is kept for the next piece
      }
      return true;
    };
    for (const std::string& line : lines_)
      if (!add(line) || !add("\r\n")) return false;
    return piece.empty() || put(piece.data(), piece.size());
  }

  // Writes the text to fd from where it stands, piece after piece; false, with errno set, at the
  // first piece that fails (console::WriteAll).
  bool WriteTo(int fd) const {
    return Pieces(
        [fd](const char* data, std::size_t size) { return console::WriteAll(fd, data, size); });
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t size_ = 0;
};

}  // namespace seqfile
