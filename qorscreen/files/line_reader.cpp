#include "line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "byte_scan.h"
#include "codes.h"
#include "file_errors.h"

namespace seqfile {

namespace {

// A usual image in one read.
constexpr std::size_t kBufferSize = 1 << 14;
constexpr char kCtrlZ = 0x1A;

// The bytes that end a line, are dropped or end the data.
bool Special(char c) {
  return c == '\r' || c == '\n' || c == '\0' || c == kCtrlZ;
}

// The first byte from `from` to `last` that Special takes; last if none. Every byte Special
// takes is a control byte: thirty-two bytes with none of those (plain text) are passed by one
// test, and only where one is are the bytes looked at by kind, sixteen at a time.
const char* FindSpecial(const char* from, const char* last) {
  using namespace qorscreen::byte_scan;
  const auto special = [](Lanes b) {
    return (b == 0) | (b == '\r') | (b == '\n') | (b == static_cast<unsigned char>(kCtrlZ));
  };
  for (; last - from >= 32; from += 32) {
    const Lanes a = LanesAt(from), b = LanesAt(from + 16);
    if (Marks((a < 0x20) | (b < 0x20)).Any() && Marks(special(a) | special(b)).Any()) break;
  }
  for (; last - from >= 16; from += 16)
    if (const Marks marks(special(LanesAt(from))); marks.Any()) {
      if constexpr (std::endian::native == std::endian::little) return from + marks.First();
      break;
    }
  while (from < last && !Special(*from)) ++from;
  return from;
}

}  // namespace

LineReader::LineReader(Descriptor file, std::string name, std::size_t size)
    : file_(std::move(file)), name_(std::move(name)), size_(size) {
  // A small file in one read, with a byte to spare so the end shows at once (a file that gives
  // no size, as those of /proc, counts as large); not cleared first, since the reads fill it.
  capacity_ = size > 0 && size < kBufferSize ? size + 1 : kBufferSize;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
}

void LineReader::TakeWhole(std::string_view bytes) {
  if (bytes.size() > capacity_) {
    capacity_ = bytes.size();
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  pos_ = 0;
  end_ = bytes.size();
  taken_ = bytes.size();
  ended_ = true;
}

bool LineReader::Fill() {
  if (pos_ < end_) return true;
  pos_ = end_ = 0;
  while (!ended_ && !failure_) {
    const ssize_t n = read(file_.fd(), buffer_.get(), capacity_);
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      // A regular file read through the size it gave and short of the buffer has ended: the
      // read that would only say so is left out.
      taken_ += end_;
      ended_ = size_ > 0 && taken_ >= size_ && end_ < capacity_;
      return true;
    }
    if (n == 0) ended_ = true;
    if (n < 0 && errno != EINTR) failure_ = FileError(errno, Op::kRead, name_);
  }
  return false;
}

bool LineReader::EndOfData() {
  if (ctrlZ_) return true;  // nothing after a Ctrl-Z is read
  if (!Fill()) return true;
  ctrlZ_ = buffer_[pos_] == kCtrlZ;
  return ctrlZ_;
}

bool LineReader::TextAfterCtrlZ(std::size_t limit) {
  if (!ctrlZ_) return false;
  std::size_t at = pos_ + 1;
  while (limit > 0) {
    if (at == end_) {
      // The reads go on past the data's end: the buffer is not needed for lines any more.
      pos_ = at;
      if (!Fill()) return false;
      at = pos_;
    }
    for (; at < end_ && limit > 0; ++at, --limit) {
      const char c = buffer_[at];
      if (c != ' ' && !Special(c)) return true;
    }
  }
  return false;
}

int LineReader::RowWithTextAhead(std::size_t limit) {
  int row = linesRead_ + 1;  // the line the next byte belongs to
  // The byte that would end the same line end as the last byte, if that was a lone CR or LF.
  char pairWith = '\0';
  while (limit > 0 && !EndOfData()) {
    const std::size_t n = std::min(limit, end_ - pos_);
    for (const char *c = buffer_.get() + pos_, *last = c + n; c < last; ++c) {
      // Runs of NUL bytes (a sparse file) or of blanks, eight at a time.
      for (std::uint64_t word; last - c >= 8; c += 8) {
        std::memcpy(&word, c, sizeof word);
        if (word != 0 && word != 0x2020202020202020) break;
        pairWith = '\0';
      }
      if (c == last) break;
      // A CR or LF ends a line, unless it is the other half of a CR LF or LF CR pair.
      const bool lineEnd = *c == '\r' || *c == '\n';
      if (lineEnd && *c != pairWith) ++row;
      pairWith = lineEnd && *c != pairWith ? (*c == '\r' ? '\n' : '\r') : '\0';
      if (*c == kCtrlZ) {  // the data ends there
        pos_ += static_cast<std::size_t>(c - (buffer_.get() + pos_));
        return 0;
      }
      if (*c != '\r' && *c != '\n' && *c != ' ' && *c != '\0') return row;
    }
    pos_ += n;
    limit -= n;
  }
  return 0;
}

std::nullopt_t LineReader::TooLong(bool raw) {
  failure_ = Failure(kOutOfStringSpace, name_).AtRow(linesRead_);
  if (raw)
    failure_->WithDetail("more than " + std::to_string(kMaxLineBytes) +
                         " bytes in the line, NUL bytes counted");
  return std::nullopt;
}

std::optional<std::string> LineReader::ReadLine() {
  ++linesRead_;
  lineEnded_ = false;
  std::string line;
  // The line's bytes so far with its dropped NUL bytes: only the text counts toward the limit
  // of a string, but every byte toward the far greater one of a raw line, so that a run of NUL
  // bytes (/dev/zero, a sparse file) ends with error 14 instead of being read forever.
  std::size_t raw = 0;
  constexpr auto kLimit = static_cast<std::size_t>(kMaxString);
  while (!EndOfData()) {
    const char* from = buffer_.get() + pos_;
    const char* to = FindSpecial(from, buffer_.get() + end_);
    const std::size_t n = static_cast<std::size_t>(to - from);
    if (line.size() + n > kLimit) return TooLong(false);
    if ((raw += n) > kMaxLineBytes) return TooLong(true);
    if (pos_ + n == end_ && line.empty()) {
      // The line goes on past the buffer: its room taken once, for the longest text it can hold
      // within what the file has left, rather than doubled as it grows.
      const std::size_t left = size_ > taken_ ? size_ - taken_ : 0;
      line.reserve(std::min(kLimit, n + (size_ > 0 ? left : kBufferSize)));
    }
    line.append(from, n);
    pos_ += n;
    if (pos_ == end_) continue;
    const char c = buffer_[pos_];
    if (c == kCtrlZ) continue;  // the data ends there, and with it the line
    ++pos_;
    lineEnded_ = c == '\r' || c == '\n';
    if (lineEnded_) {
      // CR LF and LF CR each count as one line end.
      const char other = c == '\r' ? '\n' : '\r';
      if (!EndOfData() && buffer_[pos_] == other) ++pos_;
      break;
    }
    if (++raw > kMaxLineBytes) return TooLong(true);  // a NUL byte, dropped
  }
  if (failure_) return std::nullopt;  // a read failed: the line is not whole
  return line;
}

}  // namespace seqfile
