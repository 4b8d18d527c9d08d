#include "in_place_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "file_errors.h"
#include "held_signals.h"
#include "retrying.h"

namespace seqfile {

namespace {

// Writes all of data at offset at on, going on after an interruption; a write of nothing is a
// failure (EIO). at ends past the last byte written.
bool WriteAllAt(int fd, const char* data, std::size_t size, off_t& at) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, size, at);
    if (n > 0) {
      data += n;
      at += n;
      size -= static_cast<std::size_t>(n);
    } else if (n == 0) {
      errno = EIO;
      return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

InPlaceOutput::InPlaceOutput(Descriptor file, std::string name)
    : file_(std::move(file)), name_(std::move(name)) {}

std::optional<Failure> InPlaceOutput::Commit(const SourceText& text) && {
  // Every signal held off, so that none ends the program halfway through rewriting the file; they
  // come once it is done.
  const console::HeldSignals held(console::HeldSignals::All());
  const int fd = file_.fd();
  const auto size = static_cast<off_t>(text.Size());
  // The room first, where the file system can promise it: a full disk then stops the run before
  // the file is touched.
  if (size > 0 && Retrying([&] { return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size); }) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return FileError(errno, Op::kWrite, name_);
  off_t written = 0;
  if (!text.Pieces(
          [&](const char* data, std::size_t n) { return WriteAllAt(fd, data, n, written); })) {
    const int err = errno;
    Failure failed = FileError(err, Op::kWrite, name_);
    // Past its first byte the old text is gone: the file holds part of the new one over the rest.
    if (written > 0)
      failed.WithDetail(std::strerror(err) + std::string("; the file is written only in part"));
    return failed;
  }
  if (Retrying([&] { return ftruncate(fd, size); }) != 0)
    return FileError(errno, Op::kWrite, name_);
  if (file_.Close() != 0) return FileError(errno, Op::kWrite, name_);
  return std::nullopt;
}

}  // namespace seqfile
