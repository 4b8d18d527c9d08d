#include "seqfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "codes.h"

namespace seqfile {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr char kCtrlZ = 0x1A;

struct File {
  int fd = -1;
  bool output = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::vector<char> buf;
  std::size_t pos = 0;  // input: next byte to read in buf
  bool ended = false;   // input: physical end reached, or a 0x1A seen
  std::string name;
};

std::array<std::unique_ptr<File>, kMaxFiles + 1> files;

File& Get(int number, bool output) {
  if (number < 1 || number > kMaxFiles || !files[number]) throw BasicError(kBadFileNameOrNumber);
  File& f = *files[number];
  if (f.output != output) throw BasicError(kBadFileMode);
  return f;
}

void CheckFree(int number) {
  if (number < 1 || number > kMaxFiles) throw BasicError(kBadFileNameOrNumber);
  if (files[number]) throw BasicError(kFileAlreadyOpen);
}

// Whether the directory part of name exists as a directory.
bool DirectoryExists(const std::string& name) {
  const auto slash = name.find_last_of('/');
  if (slash == std::string::npos) return true;
  const std::string dir = slash == 0 ? "/" : name.substr(0, slash);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes sure at least one byte is in the input buffer, unless the data has ended.
bool Fill(File& f) {
  if (f.pos < f.buf.size()) return true;
  if (f.ended) return false;
  f.buf.resize(kBufferSize);
  for (;;) {
    const ssize_t n = read(f.fd, f.buf.data(), kBufferSize);
    if (n > 0) {
      f.buf.resize(static_cast<std::size_t>(n));
      f.pos = 0;
      return true;
    }
    if (n == 0) break;
    if (errno != EINTR) {
      f.buf.clear();
      f.pos = 0;
      throw BasicError(ErrorFor(errno, Op::kRead, f.name));
    }
  }
  f.buf.clear();
  f.pos = 0;
  f.ended = true;
  return false;
}

// Next byte, or -1 at the end of data; consumes nothing.
int Peek(File& f) {
  if (!Fill(f)) return -1;
  const char c = f.buf[f.pos];
  if (c == kCtrlZ) {
    f.ended = true;  // nothing after a 0x1A is read
    f.buf.clear();
    f.pos = 0;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

void FlushOutput(File& f) {
  std::size_t done = 0;
  while (done < f.buf.size()) {
    const ssize_t n = write(f.fd, f.buf.data() + done, f.buf.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // What did not fit is lost: the file keeps what was written, and closing it later does not
      // fail a second time over the same bytes.
      const int err = errno;
      f.buf.clear();
      throw BasicError(ErrorFor(err, Op::kWrite, f.name));
    }
  }
  f.buf.clear();
}

}  // namespace

ErrorCode ErrorFor(int err, Op op, const std::string& name) {
  switch (err) {
    case ENOTDIR:
      return kPathNotFound;
    case ENOENT:
      if (op == Op::kOpenInput) return DirectoryExists(name) ? kFileNotFound : kPathNotFound;
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kPathFileAccess;
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
      // No room for a new directory entry when creating; a full disk while writing.
      return op == Op::kWrite ? kDiskFull : kTooManyFiles;
    case ENAMETOOLONG:
      return kBadFileName;
    default:
      return op == Op::kOpenInput ? kFileNotFound : kPathFileAccess;
  }
}

int FreeFile() {
  for (int n = 1; n <= kMaxFiles; ++n)
    if (!files[n]) return n;
  throw BasicError(kTooManyFiles);
}

void OpenInput(const std::string& name, int number) {
  CheckFree(number);
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw BasicError(ErrorFor(errno, Op::kOpenInput, name));
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    throw BasicError(kPathFileAccess);
  }
  auto f = std::make_unique<File>();
  f->fd = fd;
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  f->name = name;
  files[number] = std::move(f);
}

void OpenOutput(const std::string& name, int number) {
  CheckFree(number);
  struct stat st;
  if (stat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw BasicError(kPathFileAccess);
    for (const auto& f : files)
      if (f && !f->output && f->dev == st.st_dev && f->ino == st.st_ino)
        throw BasicError(kFileAlreadyOpen);
  }
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) throw BasicError(ErrorFor(errno, Op::kOpenOutput, name));
  auto f = std::make_unique<File>();
  f->fd = fd;
  f->output = true;
  f->name = name;
  f->buf.reserve(kBufferSize);
  files[number] = std::move(f);
}

bool EndOfData(int number) {
  return Peek(Get(number, false)) < 0;
}

std::string ReadLine(int number) {
  File& f = Get(number, false);
  if (Peek(f) < 0) throw BasicError(kInputPastEnd);
  std::string line;
  bool afterTextLf = false;  // the last byte taken was a line feed that stays in the text
  for (int c; (c = Peek(f)) >= 0;) {
    ++f.pos;
    if (c == 0) continue;
    if (c == '\r' && !afterTextLf) {
      if (Peek(f) == '\n') ++f.pos;
      return line;
    }
    if (line.size() == static_cast<std::size_t>(kMaxString)) throw BasicError(kOutOfStringSpace);
    line += static_cast<char>(c);
    afterTextLf = c == '\n';
  }
  return line;
}

void WriteLine(int number, std::string_view text) {
  File& f = Get(number, true);
  f.buf.insert(f.buf.end(), text.begin(), text.end());
  f.buf.push_back('\r');
  f.buf.push_back('\n');
  if (f.buf.size() >= kBufferSize) FlushOutput(f);
}

void CloseAll() {
  ErrorCode firstError{};
  for (auto& slot : files) {
    if (!slot) continue;
    File& f = *slot;
    if (f.output) {
      try {
        FlushOutput(f);
      } catch (const BasicError& e) {
        if (!firstError) firstError = e.code();
      }
    }
    if (close(f.fd) != 0 && f.output && !firstError)
      firstError = ErrorFor(errno, Op::kWrite, f.name);
    slot.reset();
  }
  if (firstError) throw BasicError(firstError);
}

}  // namespace seqfile
