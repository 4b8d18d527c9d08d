#include "seqfile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
  std::string temp;    // output: the temporary file written in place of target, or empty
  std::string target;  // output: the path the temporary file replaces
};

std::array<std::unique_ptr<File>, kMaxFiles + 1> files;
std::string failedName;

[[noreturn]] void Raise(ErrorCode code, const std::string& name) {
  failedName = name;
  throw BasicError(code);
}

File& Get(int number, bool output) {
  if (number < 1 || number > kMaxFiles || !files[number]) Raise(kBadFileNameOrNumber, "");
  File& f = *files[number];
  if (f.output != output) Raise(kBadFileMode, f.name);
  return f;
}

void CheckFree(int number) {
  if (number < 1 || number > kMaxFiles) Raise(kBadFileNameOrNumber, "");
  if (files[number]) Raise(kFileAlreadyOpen, files[number]->name);
}

// An open that waits (a FIFO with no partner yet) and is interrupted by a signal, such as a stop
// and continue, is simply made again.
int OpenRetrying(const char* name, int flags, mode_t mode = 0) {
  int fd;
  do fd = open(name, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The temporary file that a signal ending the program must not leave behind. Its path lives in
// fixed storage so the signal handler reads it without allocating; signals are held back while
// it changes. The program writes one output, so one place is enough; a second temporary file
// open at the same time would only lack this protection.
char pendingTemp[PATH_MAX + 1];
volatile sig_atomic_t tempPending = 0;

class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

// The folder part of a path and a name beside it in that folder.
std::string Beside(const std::string& path, const std::string& leaf) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return leaf;
  return path.substr(0, slash + 1) + leaf;
}

std::string LeafOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path that writing through name reaches: name itself, or the end of its chain of symbolic
// links (which need not exist yet). Replacing that path keeps every link a link.
std::string LinkTarget(std::string path) {
  constexpr int kMaxHops = 40;  // as many as the kernel follows
  for (int hop = 0; hop < kMaxHops; ++hop) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof buf) return path;  // not a link
    const std::string target(buf, static_cast<std::size_t>(n));
    path = target[0] == '/' ? target : Beside(path, target);
  }
  return path;
}

// Creates a new file beside target with a name no other file has, and gives it mode (for a new
// output, 0666 less the umask, as creating the output itself would). Returns the descriptor, or
// -1 with errno set.
int CreateTemp(const std::string& target, mode_t mode, std::string& path) {
  constexpr std::size_t kNameMax = 255;
  const std::string leaf = LeafOf(target);
  const std::string stem =
      leaf.size() + 18 <= kNameMax ? "." + leaf + ".qorscreen-" : ".qorscreen-";
  path = Beside(target, stem + "XXXXXX");
  if (path.size() > PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  SignalsHeld held;
  int fd;
  do fd = mkostemp(path.data(), O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  std::memcpy(pendingTemp, path.c_str(), path.size() + 1);
  tempPending = 1;
  (void)fchmod(fd, mode);  // a file we just made: ours to give its mode
  return fd;
}

void ForgetTemp(File& f) {
  SignalsHeld held;
  if (tempPending && f.temp == pendingTemp) tempPending = 0;
  f.temp.clear();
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
      Raise(ErrorFor(errno, Op::kRead, f.name), f.name);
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
      Raise(ErrorFor(err, Op::kWrite, f.name), f.name);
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
  Raise(kTooManyFiles, "");
}

void OpenInput(const std::string& name, int number) {
  CheckFree(number);
  const int fd = OpenRetrying(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) Raise(ErrorFor(errno, Op::kOpenInput, name), name);
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    Raise(kPathFileAccess, name);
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
  const bool exists = stat(name.c_str(), &st) == 0;
  const bool missing = !exists && errno == ENOENT;
  if (exists) {
    if (S_ISDIR(st.st_mode)) Raise(kPathFileAccess, name);
    for (const auto& f : files)
      if (f && !f->output && f->dev == st.st_dev && f->ino == st.st_ino)
        Raise(kFileAlreadyOpen, name);
  }
  auto f = std::make_unique<File>();
  f->output = true;
  f->name = name;
  f->buf.reserve(kBufferSize);
  if (missing || (exists && S_ISREG(st.st_mode))) {
    const mode_t mask = umask(0);
    umask(mask);
    mode_t mode = 0666 & ~mask;  // a new file's, as creating it would give
    if (exists) {
      // The file itself must take writing, exactly as when it is written in place (a read-only
      // file, a running program): the rename alone would not ask.
      const int probe = OpenRetrying(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (probe < 0) Raise(ErrorFor(errno, Op::kOpenOutput, name), name);
      close(probe);
      mode = st.st_mode & 07777;
    }
    f->target = LinkTarget(name);
    f->fd = CreateTemp(f->target, mode, f->temp);
    if (f->fd >= 0) {
      if (exists) {
        // The new file takes the old one's owner where that is allowed, and its permission bits.
        if ((st.st_uid != geteuid() || st.st_gid != getegid()) &&
            fchown(f->fd, st.st_uid, st.st_gid) != 0) {
          // Not ours to give away: the output then belongs to whoever runs the program.
        }
        fchmod(f->fd, mode);
      }
      files[number] = std::move(f);
      return;
    }
    f->temp.clear();
    // A folder that takes no new file, holding a file that may be written: written in place.
    if (!exists || (errno != EACCES && errno != EPERM))
      Raise(ErrorFor(errno, Op::kOpenOutput, name), name);
  }
  f->fd = OpenRetrying(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (f->fd < 0) Raise(ErrorFor(errno, Op::kOpenOutput, name), name);
  files[number] = std::move(f);
}

bool EndOfData(int number) {
  return Peek(Get(number, false)) < 0;
}

std::string ReadLine(int number) {
  File& f = Get(number, false);
  if (Peek(f) < 0) Raise(kInputPastEnd, f.name);
  std::string line;
  for (int c; (c = Peek(f)) >= 0;) {
    ++f.pos;
    if (c == 0) continue;
    if (c == '\r') {
      if (Peek(f) == '\n') ++f.pos;
      return line;
    }
    if (c == '\n') return line;
    if (line.size() == static_cast<std::size_t>(kMaxString)) Raise(kOutOfStringSpace, f.name);
    line += static_cast<char>(c);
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
  std::string firstName;
  for (auto& slot : files) {
    if (!slot) continue;
    File& f = *slot;
    ErrorCode error{};
    if (f.output) {
      try {
        FlushOutput(f);
      } catch (const BasicError& e) {
        error = e.code();
      }
    }
    if (close(f.fd) != 0 && f.output && !error) error = ErrorFor(errno, Op::kWrite, f.name);
    if (!f.temp.empty()) {
      SignalsHeld held;  // the temporary name is forgotten together with its rename
      if (!error && rename(f.temp.c_str(), f.target.c_str()) != 0)
        error = ErrorFor(errno, Op::kWrite, f.name);
      if (error) unlink(f.temp.c_str());
      ForgetTemp(f);
    }
    if (error && !firstError) {
      firstError = error;
      firstName = f.name;
    }
    slot.reset();
  }
  if (firstError) Raise(firstError, firstName);
}

void AbandonOutputs() {
  for (auto& slot : files) {
    if (!slot || slot->temp.empty()) continue;
    close(slot->fd);
    unlink(slot->temp.c_str());
    ForgetTemp(*slot);
    slot.reset();
  }
}

const std::string& FailedName() {
  return failedName;
}

void RemoveTemporaryOnSignal() {
  if (tempPending) unlink(pendingTemp);
}

}  // namespace seqfile
