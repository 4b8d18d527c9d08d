#include "image_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "codes.h"
#include "descriptor.h"
#include "file_errors.h"
#include "paths.h"
#include "retrying.h"

namespace seqfile {

namespace {

// How far past the rows the look goes.
constexpr std::size_t kLookAhead = 64 * 1024;

// A descriptor of its own of the process's descriptor fd, for reading from where it stands: -1
// with errno set when it cannot be had, or fd is open only for writing.
int OwnCopy(int fd) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return -1;
  const int flags = fcntl(copy, F_GETFL);
  if (flags != -1 && (flags & O_ACCMODE) != O_WRONLY) return copy;
  const int err = flags == -1 ? errno : EBADF;
  (void)close(copy);
  errno = err;
  return -1;
}

// The image by its name: a name that stands for one of the process's descriptors (/dev/stdin,
// /dev/fd/N, a link to one) is read through it from where it stands, as "-" is; asked only of a
// name that is a link, which opening it without following a last link tells at no cost.
// fromStart: the descriptor is one opened here, read from the file's first byte.
int OpenByName(const std::string& name, bool& fromStart) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
  fromStart = true;
  const int fd = OpenRetrying(name.c_str(), kFlags | O_NOFOLLOW);
  if (fd >= 0 || errno != ELOOP) return fd;
  if (const LinkEnd end = FollowLinks(name); end.descriptor >= 0) {
    fromStart = false;
    return OwnCopy(end.descriptor);
  }
  return OpenRetrying(name.c_str(), kFlags);
}

}  // namespace

ImageInput::ImageInput(const FileName& file) : name_(file.name) {
  Descriptor fd(file.standardStream ? OwnCopy(STDIN_FILENO) : OpenByName(file.name, fromStart_));
  if (!fd.is_open()) {
    openFailure_ = FileError(errno, Op::kOpenInput, name_);
    return;
  }
  struct stat st;
  const bool known = fstat(fd.fd(), &st) == 0;
  if (!known || S_ISDIR(st.st_mode)) {
    openFailure_ = FileError(known ? EISDIR : errno, Op::kRead, name_);
    return;
  }
  id_ = {st.st_dev, st.st_ino};
  regular_ = S_ISREG(st.st_mode);
  size_ = regular_ ? static_cast<std::size_t>(st.st_size) : 0;
  fd_ = fd.fd();
  reader_.emplace(std::move(fd), name_, size_);
}

namespace {

// size bytes from offset, fewer at the file's end; false when a read fails.
bool ReadAt(int fd, std::string& into, std::size_t size, std::size_t offset) {
  into.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = Retrying([&] {
      return pread(fd, into.data() + done, size - done, static_cast<off_t>(offset + done));
    });
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  into.resize(done);
  return true;
}

}  // namespace

std::optional<ImageInput::Ends> ImageInput::PeekEnds(std::size_t head, std::size_t tail) {
  if (!reader_ || !regular_) return std::nullopt;
  Ends ends{.head = {}, .tail = {}, .size = size_};
  if (!ReadAt(fd_, ends.head, std::min(head, size_), 0)) return std::nullopt;
  // The whole file as its size gave it, read from its start, as the reading by a name opened
  // here does: the lines come from these bytes. A size of 0 may be no size at all (/proc).
  if (fromStart_ && size_ > 0 && size_ <= head && ends.head.size() == size_)
    reader_->TakeWhole(ends.head);
  if (size_ >= tail && size_ > head && !ReadAt(fd_, ends.tail, tail, size_ - tail))
    return std::nullopt;
  // A file no longer than the head holds its tail in it.
  if (size_ >= tail && size_ <= head)
    ends.tail = ends.head.substr(ends.head.size() - std::min(tail, ends.head.size()));
  return ends;
}

ImageRead ImageInput::Read() {
  ImageRead read = Begin();
  while (NextRow(read.image)) {
  }
  return read;
}

ImageRead ImageInput::Begin() {
  // Set member by member: an aggregate initialised as a whole is cleared whole first (GCC), and
  // an image holds room for a colour layer's 2,000 cells.
  ImageRead read;
  read.opened = !openFailure_;
  read.id = id_;
  qorscreen::Image& image = read.image;
  image.name = name_;
  if (!reader_) {
    image.failure = openFailure_;
    return read;
  }
  image.rows.reserve(static_cast<std::size_t>(kRows));
  return read;
}

bool ImageInput::NextRow(qorscreen::Image& image) {
  if (!reader_) return false;
  LineReader& lines = *reader_;
  if (image.rows.size() < static_cast<std::size_t>(kRows) && !lines.EndOfData()) {
    if (std::optional<std::string> row = lines.ReadLine()) {
      image.rows.push_back(std::move(*row));
      return true;
    }
  }
  image.failure = lines.Failed();
  image.lastRowEnded = lines.LineEndRead();
  // Past the rows only in a regular file, which can be read on without waiting for a writer.
  if (!image.failure && regular_) {
    if (lines.EndOfData()) {
      image.endedAtCtrlZ = lines.EndedAtCtrlZ();
      // The Ctrl-Z either cut the last row short or begins a line of its own, maybe the 26th.
      const int rows = lines.LinesRead();
      const int row = rows > 0 && !image.lastRowEnded ? rows : rows + 1;
      image.textAfterCtrlZ = image.endedAtCtrlZ && row <= kRows && lines.TextAfterCtrlZ(kLookAhead);
    } else {
      image.rowWithTextAfter = lines.RowWithTextAhead(kLookAhead);
    }
  } else {
    image.endedAtCtrlZ = lines.EndedAtCtrlZ();
  }
  reader_.reset();
  return false;
}

ImageRead ReadImage(const FileName& file) {
  return ImageInput(file).Read();
}

}  // namespace seqfile
