/*
 * Reads a file or standard input to its end, piece by piece, into one string. Each error returns
 * early with failure set, and bytes may by then hold the pieces read before it, so failure has to
 * be looked at first.
 */
#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "descriptor.h"
#include "file_errors.h"
#include "retrying.h"

namespace qorscreen {

namespace {

// Reads up to size bytes from where the file stands; fewer only at its end.
bool ReadSome(int fd, std::string& into, std::size_t size) {
  std::size_t done = 0;
  into.resize(size);
  while (done < size) {
    // One read may give less than asked, as from a pipe, so only 0 counts as the end.
    const ssize_t n = seqfile::Retrying([&] { return read(fd, into.data() + done, size - done); });
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  into.resize(done);
  return true;
}

}  // namespace

WholeFile ReadWholeFile(const seqfile::FileName& file) {
  WholeFile whole;
  // Standard input is read through a duplicate, which shares its file position.
  seqfile::Descriptor fd(
      file.standardStream
          ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
          : seqfile::OpenRetrying(file.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.is_open()) {
    whole.failure = seqfile::FileError(errno, seqfile::Op::kOpenInput, file.name);
    return whole;
  }
  struct stat st;
  const bool known = fstat(fd.fd(), &st) == 0;
  // A directory opens read-only without an error, so it is turned away here, before opened and id
  // are set.
  if (!known || S_ISDIR(st.st_mode)) {
    whole.failure = seqfile::FileError(known ? EISDIR : errno, seqfile::Op::kRead, file.name);
    return whole;
  }
  whole.opened = true;
  whole.id = {st.st_dev, st.st_ino};
  constexpr std::size_t kPiece = 1 << 16;
  std::string piece;
  for (;;) {
    if (!ReadSome(fd.fd(), piece, kPiece)) {
      whole.failure = seqfile::FileError(errno, seqfile::Op::kRead, file.name);
      return whole;
    }
    if (piece.empty()) break;
    // Checked before the piece is added, so bytes never exceeds the limit; a file of exactly that
    // size passes.
    if (whole.bytes.size() + piece.size() > kLargestImport) {
      whole.failure = Failure(kOutOfStringSpace, file.name)
                          .WithDetail("an import reads at most " +
                                      std::to_string(kLargestImport >> 20) + " MiB");
      return whole;
    }
    whole.bytes += piece;
  }
  return whole;
}

}  // namespace qorscreen
