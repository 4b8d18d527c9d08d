#include "temporary_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "file_errors.h"
#include "paths.h"
#include "retrying.h"
#include "write_all.h"

namespace seqfile {

namespace {

// What a signal handler needs to remove the temporary file and to say so when it cannot: fixed
// storage, read without allocating. Armed before the file is made and disarmed once it is gone or
// renamed, so a signal in between at worst asks to remove a name that no file has.
struct PendingTemporary {
  std::atomic<bool> armed{false};
  int folder = -1;
  char leaf[NAME_MAX + 1] = {};
  char notice[PATH_MAX + 128] = {};
  std::size_t noticeSize = 0;
};

PendingTemporary pending;

void Arm(int folder, const std::string& leaf, const std::string& notice) {
  pending.armed = false;
  pending.noticeSize = std::min(notice.size(), sizeof pending.notice);
  std::memcpy(pending.notice, notice.data(), pending.noticeSize);
  std::memcpy(pending.leaf, leaf.c_str(), std::min(leaf.size() + 1, sizeof pending.leaf));
  pending.folder = folder;
  pending.armed = true;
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

}  // namespace

std::optional<TemporaryFile> TemporaryFile::Create(Descriptor folder, const std::string& target,
                                                   Notice notice, int& err) {
  constexpr int kLetterCount = 6;
  constexpr int kAttempts = 100;
  const std::string leaf = LeafOf(target);
  const std::string stem =
      leaf.size() + 18 <= NAME_MAX ? "." + leaf + ".qorscreen-" : ".qorscreen-";
  std::string name = stem + std::string(kLetterCount, 'X');
  NameLetters letters;
  err = EEXIST;
  for (int attempt = 0; attempt < kAttempts && err == EEXIST; ++attempt) {
    letters.Fill(name.data() + name.size() - kLetterCount, kLetterCount);
    std::string shown = InFolder(FolderOf(target), name);
    std::string said = notice ? notice(shown) : std::string();
    Arm(folder.fd(), name, said);
    Descriptor file(Retrying([&] {
      return openat(folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                    0666);
    }));
    err = errno;
    if (file.is_open())
      return TemporaryFile(std::move(folder), std::move(file), name, std::move(shown),
                           std::move(said));
    pending.armed = false;
  }
  return std::nullopt;
}

TemporaryFile::TemporaryFile(Descriptor folder, Descriptor file, std::string leaf,
                             std::string shown, std::string notice)
    : folder_(std::move(folder)),
      file_(std::move(file)),
      leaf_(std::move(leaf)),
      shown_(std::move(shown)),
      notice_(std::move(notice)) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      file_(std::move(other.file_)),
      leaf_(std::exchange(other.leaf_, {})),
      shown_(std::move(other.shown_)),
      notice_(std::move(other.notice_)) {}

TemporaryFile::~TemporaryFile() {
  if (Remove()) (void)console::WriteAll(STDERR_FILENO, notice_.data(), notice_.size());
}

bool TemporaryFile::TakeGroupAndMode(const struct stat& old) {
  const int fd = file_.fd();
  struct stat made;
  bool same = fstat(fd, &made) == 0;
  if (same && made.st_gid != old.st_gid)
    same = Retrying([&] { return fchown(fd, static_cast<uid_t>(-1), old.st_gid); }) == 0 &&
           fstat(fd, &made) == 0;  // a change of group may clear the set-id bits
  if (same && (made.st_mode & 07777) != (old.st_mode & 07777))
    same = Retrying([&] { return fchmod(fd, old.st_mode & 07777); }) == 0;
  return same;
}

int TemporaryFile::RenameOver(const std::string& leaf) {
  const int dir = folder_.fd();
  if (Retrying([&] { return renameat(dir, leaf_.c_str(), dir, leaf.c_str()); }) != 0) return errno;
  pending.armed = false;
  leaf_.clear();
  return 0;
}

std::optional<Failure> TemporaryFile::Remove() {
  if (leaf_.empty()) return std::nullopt;
  file_ = Descriptor();
  const int removed = Retrying([&] { return unlinkat(folder_.fd(), leaf_.c_str(), 0); });
  const int err = errno;
  pending.armed = false;
  leaf_.clear();
  if (removed == 0 || err == ENOENT) return std::nullopt;
  // Left behind: said, naming the file, with the reason.
  Failure left = FileError(err, Op::kWrite, shown_);
  left.WithDetail(std::strerror(err) + std::string("; the temporary file is left behind"));
  return left;
}

void RemoveTemporaryOnSignal() {
  if (!pending.armed) return;
  if (unlinkat(pending.folder, pending.leaf, 0) != 0 && errno != ENOENT)
    (void)console::WriteAll(STDERR_FILENO, pending.notice, pending.noticeSize);
}

}  // namespace seqfile
