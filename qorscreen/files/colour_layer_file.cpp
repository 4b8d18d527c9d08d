/*
 * Loads a whole file or standard input into memory in bounded chunks, handing failures back in the
 * result. The device and inode taken from the open descriptor are what NamesFile later compares
 * with the output's.
 */
#include "colour_layer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "descriptor.h"
#include "file_errors.h"
#include "retrying.h"

namespace seqfile {

ColourLayerFile ReadColourLayerFile(const FileName& file) {
  ColourLayerFile read;
  // Standard input is duplicated, so Descriptor closes the copy and leaves descriptor 0 open.
  Descriptor fd(file.standardStream
                    ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                    : OpenRetrying(file.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.is_open()) {
    read.failure = FileError(errno, Op::kOpenInput, file.name);
    return read;
  }
  struct stat st;
  if (fstat(fd.fd(), &st) != 0 || S_ISDIR(st.st_mode)) {
    read.failure = FileError(S_ISDIR(st.st_mode) ? EISDIR : errno, Op::kRead, file.name);
    return read;
  }
  read.id = {st.st_dev, st.st_ino};
  char buffer[8192];
  for (;;) {
    const ssize_t got =
        Retrying([&] { return static_cast<int>(::read(fd.fd(), buffer, sizeof buffer)); });
    if (got < 0) {
      read.failure = FileError(errno, Op::kRead, file.name);
      return read;
    }
    if (got == 0) return read;
    read.text.append(buffer, static_cast<std::size_t>(got));
    // Checked after each append, so endless input stops too: 65536 bytes pass, 65537 fail, with
    // text at most 8192 bytes over the limit.
    if (read.text.size() > kLargestColourLayer) {
      read.failure =
          Failure(kOutOfStringSpace, file.name).WithDetail("a colour layer holds at most 64 KiB");
      return read;
    }
  }
}

bool NamesFile(const FileName& output, FileId id) {
  struct stat st;
  const int got =
      output.standardStream ? fstat(STDOUT_FILENO, &st) : stat(output.name.c_str(), &st);
  // got is tested first because a failed call leaves st unset.
  return got == 0 && FileId{st.st_dev, st.st_ino} == id;
}

}  // namespace seqfile
