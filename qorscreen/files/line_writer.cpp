#include "line_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "file_errors.h"
#include "held_signals.h"
#include "retrying.h"
#include "write_all.h"

namespace seqfile {

namespace {

// What a direct output keeps before it goes out.
constexpr std::size_t kBufferSize = 1 << 14;

// The temporary file that a signal ending the program must not leave behind, and what to say when
// it cannot be removed. They live in fixed storage so the signal handler reads them without
// allocating; they are set before the file is made and cleared once it is gone or renamed, so a
// signal in between at worst asks to remove a name that no file has. The program writes one
// output, so one place is enough.
int pendingDirFd = -1;
char pendingLeaf[NAME_MAX + 1];
std::array<char, PATH_MAX + 128> pendingSay;
std::size_t pendingSaySize = 0;
std::atomic<bool> tempPending{false};

// The folder part of a path ("" for none) and its last part.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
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
    if (target[0] == '/') {
      path = target;
    } else {
      const std::string folder = FolderOf(path);
      path = folder.empty() ? target : folder + (folder == "/" ? "" : "/") + target;
    }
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

// The temporary file's path as the messages write it: beside the output's name.
std::string ShownTemporary(const std::string& target, const std::string& tempLeaf) {
  const std::string folder = FolderOf(target);
  return folder.empty() ? tempLeaf : folder + (folder == "/" ? "" : "/") + tempLeaf;
}

// Creates a new file in the folder dirFd beside leaf, with a name no other file has, as creating
// the output itself would (mode 0666 less the umask, or what the folder's default ACL gives).
// Returns the descriptor, or -1 with errno set; tempLeaf is the file's name.
int CreateTemp(int dirFd, const std::string& target, std::string& tempLeaf,
               LineWriter::Notice notice) {
  constexpr int kLetterCount = 6;
  const std::string leaf = LeafOf(target);
  const std::string stem =
      leaf.size() + 18 <= NAME_MAX ? "." + leaf + ".qorscreen-" : ".qorscreen-";
  tempLeaf = stem + std::string(kLetterCount, 'X');
  NameLetters letters;
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    letters.Fill(tempLeaf.data() + tempLeaf.size() - kLetterCount, kLetterCount);
    tempPending = false;
    const std::string say = notice ? notice(ShownTemporary(target, tempLeaf)) : std::string();
    pendingSaySize = std::min(say.size(), pendingSay.size());
    std::memcpy(pendingSay.data(), say.data(), pendingSaySize);
    std::memcpy(pendingLeaf, tempLeaf.c_str(), tempLeaf.size() + 1);
    pendingDirFd = dirFd;
    tempPending = true;
    const int fd = Retrying([&] {
      return openat(dirFd, tempLeaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                    0666);
    });
    if (fd >= 0) return fd;
    const int err = errno;
    tempPending = false;
    errno = err;
    if (err != EEXIST) return -1;
  }
  return -1;
}

// Writes all of data at offset 0 on, as WriteAll does; a write of nothing is a failure. at ends
// as the count of bytes written.
bool WriteAllAt(int fd, const char* data, std::size_t size, off_t& at) {
  at = 0;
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

// A descriptor that only read, or was never written, has nothing that closing could lose.
void CloseUnwritten(int& fd) {
  if (fd >= 0) (void)close(fd);
  fd = -1;
}

}  // namespace

LineWriter::LineWriter(const std::string& name, FileId image, Target target, Notice notice)
    : name_(name), notice_(notice) {
  if (target == Target::kFile) {
    try {
      OpenFile(image);
    } catch (...) {
      (void)Abandon();  // what was opened is closed; no temporary file is left
      throw;
    }
    return;
  }
  // Written directly, through a descriptor of the writer's own; never the image itself (as with
  // "qorscreen form.txt - >> form.txt").
  struct stat st;
  fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) throw FileError(errno, Op::kOpenOutput, name);
  if (fstat(fd_, &st) != 0) {
    const int err = errno;
    CloseUnwritten(fd_);
    throw FileError(err, Op::kOpenOutput, name);
  }
  if (S_ISREG(st.st_mode) && FileId{st.st_dev, st.st_ino} == image) {
    CloseUnwritten(fd_);
    throw Failure(kFileAlreadyOpen, name);
  }
}

void LineWriter::OpenFile(FileId image) {
  // A name that is no symbolic link needs no more looking at; a link is followed to its end. Not
  // knowing what is there (a failure other than its absence) stops the run before anything.
  struct stat st;
  std::string target = name_;
  if (lstat(name_.c_str(), &st) == 0) {
    exists_ = true;
    if (S_ISLNK(st.st_mode)) {
      target = LinkTarget(name_);
      if (stat(name_.c_str(), &st) != 0) {
        if (errno != ENOENT) throw FileError(errno, Op::kOpenOutput, name_);
        exists_ = false;  // a link to nothing yet: the file is made at its end
      }
    }
  } else if (errno != ENOENT) {
    throw FileError(errno, Op::kOpenOutput, name_);
  }
  if (exists_) {
    if (S_ISDIR(st.st_mode)) throw FileError(EISDIR, Op::kOpenOutput, name_);
    if (FileId{st.st_dev, st.st_ino} == image) throw Failure(kFileAlreadyOpen, name_);
    if (!S_ISREG(st.st_mode)) {
      fd_ = OpenRetrying(name_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) throw FileError(errno, Op::kOpenOutput, name_);
      return;
    }
    old_ = st;
  }
  // The file is reached through its folder, so a path as long as the system allows works even
  // where the temporary file's name is longer than the output's.
  const std::string folder = FolderOf(target);
  target_ = target;
  leaf_ = LeafOf(target);
  dirFd_ = OpenRetrying(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0) throw FileError(errno, Op::kOpenOutput, name_);
  if (exists_) {
    // The file itself must take writing, exactly as when it is written in place (a read-only
    // file, a running program): the rename alone would not ask.
    fd_ = Retrying([&] { return openat(dirFd_, leaf_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); });
    if (fd_ < 0) throw FileError(errno, Op::kOpenOutput, name_);
    way_ = Way::kInPlace;
    // A new file would leave the old text to the file's other names, or make another's file ours.
    if (old_.st_nlink > 1 || old_.st_uid != geteuid()) return;
  }
  way_ = Way::kReplace;
  tempFd_ = CreateTemp(dirFd_, target, tempLeaf_, notice_);
  if (tempFd_ < 0) {
    const int err = errno;
    tempLeaf_.clear();
    // A folder that takes no new file, holding a file that may be written: written in place.
    if (exists_ && (err == EACCES || err == EPERM)) {
      way_ = Way::kInPlace;
      return;
    }
    throw FileError(err, Op::kOpenOutput, name_);
  }
  if (!exists_) return;
  // The new file takes the old one's group and permission bits (its owner is ours, as the old
  // one's is). When it cannot, the old file is written in place, which keeps them.
  struct stat made;
  bool same = fstat(tempFd_, &made) == 0;
  if (same && made.st_gid != old_.st_gid)
    same = Retrying([&] { return fchown(tempFd_, static_cast<uid_t>(-1), old_.st_gid); }) == 0 &&
           fstat(tempFd_, &made) == 0;  // a change of group may clear the set-id bits
  if (same && (made.st_mode & 07777) != (old_.st_mode & 07777))
    same = Retrying([&] { return fchmod(tempFd_, old_.st_mode & 07777); }) == 0;
  if (!same) GiveUpTemporary();
}

void LineWriter::GiveUpTemporary() {
  CloseUnwritten(tempFd_);
  way_ = Way::kInPlace;
  if (auto left = RemoveTemporary()) throw *left;
}

LineWriter::~LineWriter() {
  // Said at once, where nobody asked for it: a temporary file is never left without a word.
  if (const std::optional<Failure> left = Abandon())
    (void)console::WriteAll(STDERR_FILENO, pendingSay.data(), pendingSaySize);
}

void LineWriter::WriteLine(std::string_view text) {
  buffer_.append(text);
  buffer_ += "\r\n";
  if (way_ == Way::kDirect && buffer_.size() >= kBufferSize) Flush();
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
  if (way_ == Way::kReplace) return Replace();
  if (way_ == Way::kInPlace) return WriteInPlace();
  if (fd_ < 0) return;
  std::optional<Failure> error;
  try {
    Flush();
  } catch (const Failure& e) {
    error = e;
  }
  const int fd = std::exchange(fd_, -1);
  if (close(fd) != 0 && !error) error = FileError(errno, Op::kWrite, name_);
  if (error) throw *error;
}

void LineWriter::Replace() {
  if (tempFd_ < 0) return;  // done already
  std::optional<Failure> error;
  if (!console::WriteAll(tempFd_, buffer_.data(), buffer_.size()))
    error = FileError(errno, Op::kWrite, name_);
  // A close that fails may have lost what was written: the old file stays.
  if (close(std::exchange(tempFd_, -1)) != 0 && !error) error = FileError(errno, Op::kWrite, name_);
  if (!error) {
    if (Retrying([&] { return renameat(dirFd_, tempLeaf_.c_str(), dirFd_, leaf_.c_str()); }) == 0) {
      tempPending = false;
      tempLeaf_.clear();
      CloseUnwritten(fd_);
      CloseUnwritten(dirFd_);
      return;
    }
    const int err = errno;
    // A folder that refuses to have the file replaced (a sticky one): written in place.
    if (exists_ && fd_ >= 0 && (err == EPERM || err == EACCES)) {
      GiveUpTemporary();
      return WriteInPlace();
    }
    error = FileError(err, Op::kWrite, name_);
  }
  if (std::optional<Failure> left = RemoveTemporary()) error->Also(*left);
  throw *error;
}

void LineWriter::WriteInPlace() {
  if (fd_ < 0) return;  // done already
  // Every signal held off, so that none ends the program halfway through rewriting the file; they
  // come once it is done.
  const console::HeldSignals held(console::HeldSignals::All());
  const auto size = static_cast<off_t>(buffer_.size());
  // The room first, where the file system can promise it: a full disk then stops the run before
  // the file is touched.
  if (size > 0 && Retrying([&] { return fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, size); }) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    throw FileError(errno, Op::kWrite, name_);
  if (off_t written; !WriteAllAt(fd_, buffer_.data(), buffer_.size(), written)) {
    const int err = errno;
    Failure failed = FileError(err, Op::kWrite, name_);
    // Past its first byte the old text is gone: the file holds part of the new one over the rest.
    if (written > 0)
      failed.WithDetail(std::strerror(err) + std::string("; the file is written only in part"));
    throw failed;
  }
  if (Retrying([&] { return ftruncate(fd_, size); }) != 0)
    throw FileError(errno, Op::kWrite, name_);
  if (close(std::exchange(fd_, -1)) != 0) throw FileError(errno, Op::kWrite, name_);
  CloseUnwritten(dirFd_);
}

std::optional<Failure> LineWriter::Abandon() {
  if (way_ == Way::kDirect && fd_ >= 0) {
    try {
      Flush();  // a device or a FIFO gets what was written before the failure
    } catch (const Failure&) {
      // The failure on the way out is the one reported, not this one.
    }
  }
  CloseUnwritten(fd_);
  CloseUnwritten(tempFd_);
  std::optional<Failure> left = RemoveTemporary();  // the output keeps its previous contents
  CloseUnwritten(dirFd_);
  return left;
}

std::optional<Failure> LineWriter::RemoveTemporary() {
  if (tempLeaf_.empty()) return std::nullopt;
  const int removed = Retrying([&] { return unlinkat(dirFd_, tempLeaf_.c_str(), 0); });
  const int err = errno;
  const std::string leaf = std::exchange(tempLeaf_, {});
  tempPending = false;
  if (removed == 0 || err == ENOENT) return std::nullopt;
  // Left behind: said, naming the file, with the reason.
  Failure left = FileError(err, Op::kWrite, ShownTemporary(target_, leaf));
  left.WithDetail(std::strerror(err) + std::string("; the temporary file is left behind"));
  return left;
}

void RemoveTemporaryOnSignal() {
  if (!tempPending) return;
  if (unlinkat(pendingDirFd, pendingLeaf, 0) != 0 && errno != ENOENT)
    (void)console::WriteAll(STDERR_FILENO, pendingSay.data(), pendingSaySize);
}

}  // namespace seqfile
