#include "image_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "codes.h"
#include "descriptor.h"
#include "file_errors.h"
#include "retrying.h"

namespace seqfile {

namespace {

// How far past the rows the look goes.
constexpr std::size_t kLookAhead = 64 * 1024;

}  // namespace

ImageInput::ImageInput(const FileName& file) : name_(file.name) {
  Descriptor fd(file.standardStream
                    ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                    : OpenRetrying(file.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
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
  reader_.emplace(std::move(fd), name_, regular_ ? static_cast<std::size_t>(st.st_size) : 0);
}

ImageRead ImageInput::Read() {
  ImageRead read{.opened = !openFailure_, .image = {}, .id = id_};
  qorscreen::Image& image = read.image;
  image.name = name_;
  if (!reader_) {
    image.failure = openFailure_;
    return read;
  }
  LineReader& lines = *reader_;
  while (image.rows.size() < static_cast<std::size_t>(kRows) && !lines.EndOfData()) {
    std::optional<std::string> row = lines.ReadLine();
    if (!row) break;
    image.rows.push_back(std::move(*row));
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
  return read;
}

ImageRead ReadImage(const FileName& file) {
  return ImageInput(file).Read();
}

}  // namespace seqfile
