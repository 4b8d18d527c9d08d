// Reads an open text file line by line, by the image's line rules.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "descriptor.h"
#include "errors.h"

namespace seqfile {

// The most bytes a line may take in the file, its dropped NUL bytes counted: far more than the
// text of a string, so that only a line of mostly NUL bytes reaches it.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// A text file read from its first byte. CR LF, LF CR, CR or LF ends a line (a pair counts once),
// NUL bytes are dropped, and the data ends at the file's end or at its first Ctrl-Z byte (0x1A).
// A failing read ends the data; Failed() then says why, naming the file.
class LineReader {
 public:
  // Reads file, which name stands for in the messages; size is what a regular file holds (0 when
  // it gives no size, or is no regular file), so that a small one is read at once.
  LineReader(Descriptor file, std::string name, std::size_t size);

  // Hands over the file's bytes from its start, already read where they lie (pread) and the whole
  // of its size as given: the lines are read from them and the file is not read again. Only
  // before the first line is read.
  void TakeWhole(std::string_view bytes);

  // True when no byte is left to read, or a read has failed. Consumes nothing.
  bool EndOfData();
  // The next line without its line end; read while EndOfData() is false. None when it cannot be
  // read, and Failed() says why: a line whose text is longer than a string may be, or that takes
  // more than kMaxLineBytes with its dropped NUL bytes, is error 14 at its row; or a read failed.
  std::optional<std::string> ReadLine();
  // Why the reading stopped short of the data's end, if it did.
  const std::optional<Failure>& Failed() const { return failure_; }

  // The lines read so far, and whether the last of them ended with a line end (rather than at
  // the end of the data).
  int LinesRead() const { return linesRead_; }
  bool LineEndRead() const { return lineEnded_; }
  // The data has ended at a Ctrl-Z byte, not at the file's end (known once EndOfData says so).
  bool EndedAtCtrlZ() const { return ctrlZ_; }
  // Reads on through at most limit bytes, by the same rules, for the first line that holds a
  // byte other than a blank (NUL bytes are dropped): its number, counting on from the lines
  // read; 0 when there is none before the limit or the end of the data, or a read fails.
  int RowWithTextAhead(std::size_t limit);
  // After a Ctrl-Z ended the data: whether the limit bytes after it (or fewer, up to the file's
  // end) hold text, any byte but a blank, CR, LF, NUL or Ctrl-Z. A failing read ends the look.
  bool TextAfterCtrlZ(std::size_t limit);

 private:
  // At least one byte waits in the buffer, unless the file has ended or a read failed.
  bool Fill();
  // Error 14 for the line being read; raw: it passed kMaxLineBytes, which is said.
  std::nullopt_t TooLong(bool raw);

  Descriptor file_;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t pos_ = 0;    // the next byte to read
  std::size_t end_ = 0;    // past the last byte read into the buffer
  bool ended_ = false;     // the physical end reached
  std::size_t size_ = 0;   // what a regular file holds, or 0
  std::size_t taken_ = 0;  // the bytes read from the file so far
  bool ctrlZ_ = false;     // a Ctrl-Z at pos_ has ended the data
  std::optional<Failure> failure_;
  int linesRead_ = 0;
  bool lineEnded_ = false;
};

}  // namespace seqfile
