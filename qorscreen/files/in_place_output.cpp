#include "in_place_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "file_errors.h"
#include "held_for_writing.h"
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
  const int fd = file_.fd();
  // One writer at a time, from the first byte to the last: a second run waits here, where a signal
  // may still end it, since it has changed nothing yet.
  if (Retrying([&] { return flock(fd, LOCK_EX); }) != 0) return FileError(errno, Op::kWrite, name_);
  // Every signal held off, so that none ends the program halfway through rewriting the file; they
  // come once it is done.
  HeldForWriting held(console::HeldSignals::All());
  const auto failed = [&](bool changed) {
    const int err = errno;
    held.Failed(err);
    Failure failure = FileError(err, Op::kWrite, name_);
    // Past its first byte the old text is gone: the file holds part of the new one over the rest.
    if (changed) failure.WrittenInPart();
    return failure;
  };
  // Its length as the lock finds it: another writer may have changed it since it was opened.
  struct stat st;
  if (fstat(fd, &st) != 0) return failed(false);
  const auto size = static_cast<off_t>(text.Size());
  // The room first, where the file system can promise it: a full disk then stops the run before
  // the file is touched.
  if (size > 0 && Retrying([&] { return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size); }) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return failed(false);
  off_t written = 0;
  if (!text.Pieces(
          [&](const char* data, std::size_t n) { return WriteAllAt(fd, data, n, written); }))
    return failed(written > 0);
  // An old text no longer than the new one is written over whole: there is nothing to cut.
  const bool cut = st.st_size > size;
  if (cut && Retrying([&] { return ftruncate(fd, size); }) != 0) return failed(size > 0);
  // A close that fails may have lost what was written over the old text.
  if (file_.Close() != 0) return failed(size > 0 || cut);
  return std::nullopt;
}

}  // namespace seqfile
