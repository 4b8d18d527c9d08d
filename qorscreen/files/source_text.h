// The generated source as the output holds it: every line followed by CR LF. Handed out in pieces
// of a bounded size, so that writing a source of several megabytes keeps no second whole copy. It
// is a list of lines, bytes already in that form, or bytes already written to a file.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "write_all.h"

namespace seqfile {

class SourceText {
 public:
  // The largest piece handed out.
  static constexpr std::size_t kPiece = 1 << 16;

  explicit SourceText(const std::vector<std::string>& lines) : lines_(&lines) {
    for (const std::string& line : lines) size_ += line.size() + 2;
  }
  // Bytes whose lines end in CR LF already.
  explicit SourceText(std::string_view bytes) : bytes_(bytes), size_(bytes.size()) {}
  // The first size bytes of the file open for reading as fd, read where they lie.
  SourceText(int fd, std::size_t size) : fd_(fd), size_(size) {}

  // Its length in bytes.
  std::size_t Size() const { return size_; }

  // Hands the text to put(data, size) in order, in pieces of at most kPiece bytes (all of them
  // full but the last); stops at the first piece that put refuses (returns false), or a read of
  // the file that fails (errno set). Returns whether every piece was put.
  template <class Put>
  bool Pieces(Put put) const {
    if (fd_ >= 0) return FilePieces(put);
    if (!lines_) {
      for (std::string_view rest = bytes_; !rest.empty();) {
        const std::size_t n = std::min(rest.size(), kPiece);
        if (!put(rest.data(), n)) return false;
        rest.remove_prefix(n);
      }
      return true;
    }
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
    for (const std::string& line : *lines_)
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
  template <class Put>
  bool FilePieces(Put put) const {
    const auto piece = std::make_unique_for_overwrite<char[]>(std::min(size_, kPiece));
    for (std::size_t at = 0; at < size_;) {
      const ssize_t n =
          pread(fd_, piece.get(), std::min(size_ - at, kPiece), static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) errno = EIO;  // the file is shorter than what was written to it
      if (n <= 0) return false;
      if (!put(piece.get(), static_cast<std::size_t>(n))) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }

  const std::vector<std::string>* lines_ = nullptr;
  std::string_view bytes_{};
  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace seqfile
