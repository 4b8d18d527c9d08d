#include "line_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "codes.h"
#include "file_errors.h"
#include "open_retrying.h"
#include "write_all.h"

namespace seqfile {

namespace {

// What is kept before it goes out: the source of a whole usual image.
constexpr std::size_t kBufferSize = 1 << 14;

// The temporary file that a signal ending the program must not leave behind. Its path lives in
// fixed storage so the signal handler reads it without allocating; it is set before the file is
// made and cleared once the file is gone or renamed, so a signal in between at worst asks to
// remove a name that no file has. The program writes one output, so one place is enough; a
// second temporary file at the same time would only lack this protection.
char pendingTemp[PATH_MAX + 1];
std::atomic<bool> tempPending{false};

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

// Letters for a name no other file is likely to have: from the random bytes the kernel gives every
// program at its start, mixed (splitmix64) into a new set each time.
class NameLetters {
 public:
  NameLetters() {
    const auto* random = reinterpret_cast<const unsigned char*>(getauxval(AT_RANDOM));
    if (random) std::memcpy(&state_, random, sizeof state_);
    state_ ^= reinterpret_cast<std::uintptr_t>(this);  // where the stack lies, for a second source
  }
  void Fill(char* at, int count) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    for (int i = 0; i < count; ++i, z /= sizeof kLetters - 1)
      at[i] = kLetters[z % (sizeof kLetters - 1)];
  }

 private:
  std::uint64_t state_ = 0;
};

// Creates a new file beside target with a name no other file has, as creating the output itself
// would (mode 0666 less the umask, or what the folder's default ACL gives). Returns the
// descriptor, or -1 with errno set; path is the file's.
int CreateTemp(const std::string& target, std::string& path) {
  constexpr std::size_t kNameMax = 255;
  constexpr int kLetterCount = 6;
  const std::string leaf = LeafOf(target);
  const std::string stem =
      leaf.size() + 18 <= kNameMax ? "." + leaf + ".qorscreen-" : ".qorscreen-";
  path = Beside(target, stem + std::string(kLetterCount, 'X'));
  if (path.size() > PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  NameLetters letters;
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    letters.Fill(path.data() + path.size() - kLetterCount, kLetterCount);
    tempPending = false;
    std::memcpy(pendingTemp, path.c_str(), path.size() + 1);
    tempPending = true;
    const int fd =
        OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) return fd;
    const int err = errno;
    tempPending = false;
    errno = err;
    if (err != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

LineWriter::LineWriter(const std::string& name, FileId image, Target target) : name_(name) {
  if (target == Target::kStandardOutput) {
    // Written directly, through a descriptor of the writer's own; never the image itself (as
    // with "qorscreen form.txt - >> form.txt").
    struct stat st;
    fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) throw FileError(errno, Op::kOpenOutput, name);
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && FileId{st.st_dev, st.st_ino} == image) {
      close(fd_);
      fd_ = -1;
      throw BasicError(kFileAlreadyOpen, name);
    }
    return;
  }
  // A name that is no symbolic link needs no more looking at; a link is followed to its end.
  struct stat st;
  int found = lstat(name.c_str(), &st);
  const bool link = found == 0 && S_ISLNK(st.st_mode);
  if (link) found = stat(name.c_str(), &st);
  const bool exists = found == 0;
  const bool missing = !exists && errno == ENOENT;
  if (exists) {
    if (S_ISDIR(st.st_mode)) throw FileError(EISDIR, Op::kOpenOutput, name);
    if (FileId{st.st_dev, st.st_ino} == image) throw BasicError(kFileAlreadyOpen, name);
  }
  if (missing || (exists && S_ISREG(st.st_mode))) {
    if (exists) {
      // The file itself must take writing, exactly as when it is written in place (a read-only
      // file, a running program): the rename alone would not ask.
      const int probe = OpenRetrying(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (probe < 0) throw FileError(errno, Op::kOpenOutput, name);
      close(probe);
    }
    target_ = link ? LinkTarget(name) : name;
    fd_ = CreateTemp(target_, temp_);
    if (fd_ >= 0) {
      if (exists) {
        // The new file takes the old one's owner where that is allowed, and its permission bits
        // where it was not made with them.
        struct stat made;
        const bool known = fstat(fd_, &made) == 0;
        const bool owned = known && made.st_uid == st.st_uid && made.st_gid == st.st_gid;
        if (!owned && fchown(fd_, st.st_uid, st.st_gid) != 0) {
          // Not ours to give away: the output then belongs to whoever runs the program.
        }
        // A file we just made: ours to give its mode. A change of owner may have cleared bits.
        if (!owned || (made.st_mode & 07777) != (st.st_mode & 07777))
          (void)fchmod(fd_, st.st_mode & 07777);
      }
      return;
    }
    temp_.clear();
    // A folder that takes no new file, holding a file that may be written: written in place.
    if (!exists || (errno != EACCES && errno != EPERM))
      throw FileError(errno, Op::kOpenOutput, name);
  }
  fd_ = OpenRetrying(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) throw FileError(errno, Op::kOpenOutput, name);
}

LineWriter::~LineWriter() {
  Abandon();
}

void LineWriter::WriteLine(std::string_view text) {
  buffer_.append(text);
  buffer_ += "\r\n";
  if (buffer_.size() >= kBufferSize) Flush();
}

void LineWriter::Flush() {
  const bool written = console::WriteAll(fd_, buffer_.data(), buffer_.size());
  const int err = errno;
  // What did not fit is lost: the file keeps what was written, and closing it later does not
  // fail a second time over the same bytes.
  buffer_.clear();
  if (!written) throw FileError(err, Op::kWrite, name_);
}

void LineWriter::Commit() {
  if (fd_ < 0) return;
  std::optional<BasicError> error;
  try {
    Flush();
  } catch (const BasicError& e) {
    error = e;
  }
  if (close(fd_) != 0 && !error) error = FileError(errno, Op::kWrite, name_);
  fd_ = -1;
  if (!temp_.empty()) {
    if (!error && rename(temp_.c_str(), target_.c_str()) != 0)
      error = FileError(errno, Op::kWrite, name_);
    if (error) unlink(temp_.c_str());
    tempPending = false;
    temp_.clear();
  }
  if (error) throw *error;
}

void LineWriter::Abandon() {
  if (fd_ < 0) return;
  if (temp_.empty()) {
    try {
      Flush();  // a device or a FIFO gets what was written before the failure
    } catch (const BasicError&) {
      // The failure on the way out is the one reported, not this one.
    }
  }
  close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    unlink(temp_.c_str());  // the output keeps its previous contents
    tempPending = false;
    temp_.clear();
  }
}

void RemoveTemporaryOnSignal() {
  if (tempPending) unlink(pendingTemp);
}

}  // namespace seqfile
