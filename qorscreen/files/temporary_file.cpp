#include "temporary_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "attributes.h"
#include "console.h"
#include "file_errors.h"
#include "paths.h"
#include "retrying.h"
#include "write_all.h"

namespace seqfile {

namespace {

// What a signal handler needs to remove the temporary files named at once and to say so when it
// cannot: fixed storage, read without allocating, one slot for each output of a run (an import
// writes a drawing and its layer together). A slot is armed before its file is made and disarmed
// once the file is gone or renamed, so a signal in between at worst asks to remove a name that no
// file has.
struct PendingTemporaries {
  struct Slot {
    std::atomic<bool> armed{false};
    int folder = AT_FDCWD;
    char leaf[NAME_MAX + 1] = {};
    char notice[PATH_MAX + 128] = {};
    std::size_t noticeSize = 0;
  };
  Slot slots[kTemporarySlots];
};

PendingTemporaries pending;

void Arm(int slot, int folder, const std::string& leaf, const std::string& notice) {
  PendingTemporaries::Slot& at = pending.slots[slot];
  at.armed = false;
  at.noticeSize = std::min(notice.size(), sizeof at.notice);
  std::memcpy(at.notice, notice.data(), at.noticeSize);
  std::memcpy(at.leaf, leaf.c_str(), std::min(leaf.size() + 1, sizeof at.leaf));
  at.folder = folder;
  at.armed = true;
}

void Disarm(int slot) {
  if (slot >= 0) pending.slots[slot].armed = false;
}

// A slot that no file named at once holds; the last one when all are held (its file is then no
// longer removed by a signal, as with one slot).
int FreeSlot() {
  for (int slot = 0; slot < kTemporarySlots; ++slot)
    if (!pending.slots[slot].armed) return slot;
  return kTemporarySlots - 1;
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

constexpr int kLetterCount = 6;
constexpr int kAttempts = 100;

// A name beside the output's leaf for the temporary file, its random letters last.
std::string NameBeside(const std::string& target) {
  const std::string leaf = LeafOf(target);
  const std::string stem =
      leaf.size() + 18 <= NAME_MAX ? "." + leaf + ".qorscreen-" : ".qorscreen-";
  return stem + std::string(kLetterCount, 'X');
}

// What refusing a file without a name looks like: the file system cannot make one (an older
// kernel's open does not know the flag, and takes the name for a folder to open).
bool NoUnnamedFiles(int err) {
  return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

}  // namespace

int At(const Descriptor& folder) {
  return folder.is_open() ? folder.fd() : AT_FDCWD;
}

std::optional<TemporaryFile> TemporaryFile::Create(Descriptor folder, const std::string& target,
                                                   Notice notice, int& err, Naming naming) {
  const int dir = At(folder);
  if (naming == Naming::kAtTheEnd) {
    Descriptor file(Retrying(
        [&] { return openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666); }));
    err = errno;
    if (file.is_open()) return TemporaryFile(std::move(folder), std::move(file), target, notice);
    if (!NoUnnamedFiles(err)) return std::nullopt;
  }
  // Named at once: a signal that ends the program removes it.
  console::SetSignalCleanup(RemoveTemporaryOnSignal);
  std::string name = NameBeside(target);
  NameLetters letters;
  err = EEXIST;
  for (int attempt = 0; attempt < kAttempts && err == EEXIST; ++attempt) {
    letters.Fill(name.data() + name.size() - kLetterCount, kLetterCount);
    const std::string shown = InFolder(FolderOf(target), name);
    const std::string said = notice ? notice(shown) : std::string();
    const int slot = FreeSlot();
    Arm(slot, dir, name, said);
    Descriptor file(Retrying([&] {
      return openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    }));
    err = errno;
    if (file.is_open()) {
      TemporaryFile made(std::move(folder), std::move(file), target, notice);
      made.leaf_ = name;
      made.shown_ = shown;
      made.said_ = said;
      made.slot_ = slot;
      return made;
    }
    Disarm(slot);
  }
  return std::nullopt;
}

TemporaryFile::TemporaryFile(Descriptor folder, Descriptor file, std::string target, Notice notice)
    : folder_(std::move(folder)),
      file_(std::move(file)),
      target_(std::move(target)),
      notice_(notice) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      file_(std::move(other.file_)),
      target_(std::move(other.target_)),
      notice_(other.notice_),
      leaf_(std::exchange(other.leaf_, {})),
      shown_(std::move(other.shown_)),
      said_(std::move(other.said_)),
      slot_(std::exchange(other.slot_, -1)) {}

TemporaryFile::~TemporaryFile() {
  if (Remove()) (void)console::WriteAll(STDERR_FILENO, said_.data(), said_.size());
}

bool TemporaryFile::TakeIdentity(int oldFd, const struct stat& old) {
  const int fd = file_.fd();
  struct stat made;
  if (fstat(fd, &made) != 0 || made.st_uid != old.st_uid) return false;
  if (made.st_gid != old.st_gid &&
      (Retrying([&] { return fchown(fd, static_cast<uid_t>(-1), old.st_gid); }) != 0 ||
       fstat(fd, &made) != 0))  // a change of group may clear the set-id bits
    return false;
  if ((made.st_mode & 07777) != (old.st_mode & 07777) &&
      Retrying([&] { return fchmod(fd, old.st_mode & 07777); }) != 0)
    return false;
  // Last, so that an ACL's mask, which the group's permission bits show, is the old file's.
  return CopyAttributes(oldFd, fd);
}

int TemporaryFile::GiveName() {
  const int dir = At(folder_);
  std::string name = NameBeside(target_);
  NameLetters letters;
  int err = EEXIST;
  for (int attempt = 0; attempt < kAttempts && err == EEXIST; ++attempt) {
    letters.Fill(name.data() + name.size() - kLetterCount, kLetterCount);
    // By the descriptor itself, which a kernel since 6.10 lets the file's own opener do (one
    // before it, only a privileged user); where that is refused, through its name in /proc.
    int linked = Retrying([&] { return linkat(file_.fd(), "", dir, name.c_str(), AT_EMPTY_PATH); });
    if (linked != 0 && errno == ENOENT) {
      char self[32];
      std::snprintf(self, sizeof self, "/proc/self/fd/%d", file_.fd());
      linked =
          Retrying([&] { return linkat(AT_FDCWD, self, dir, name.c_str(), AT_SYMLINK_FOLLOW); });
    }
    err = linked == 0 ? 0 : errno;
  }
  if (err != 0) return err;
  leaf_ = name;
  shown_ = InFolder(FolderOf(target_), name);
  if (notice_) said_ = notice_(shown_);
  return 0;
}

int TemporaryFile::TakePlaceOf(const std::string& leaf) {
  if (leaf_.empty())
    if (const int err = GiveName(); err != 0) return err;
  if (file_.Close() != 0) return errno;
  const int dir = At(folder_);
  if (Retrying([&] { return renameat(dir, leaf_.c_str(), dir, leaf.c_str()); }) != 0) return errno;
  Disarm(std::exchange(slot_, -1));
  leaf_.clear();
  return 0;
}

std::optional<Failure> TemporaryFile::Remove() {
  file_ = Descriptor();  // one without a name goes with its last descriptor
  if (leaf_.empty()) return std::nullopt;
  const int removed = Retrying([&] { return unlinkat(At(folder_), leaf_.c_str(), 0); });
  const int err = errno;
  Disarm(std::exchange(slot_, -1));
  leaf_.clear();
  if (removed == 0 || err == ENOENT) return std::nullopt;
  // Left behind: said, naming the file, with the reason.
  Failure left = FileError(err, Op::kWrite, shown_);
  left.WithDetail(std::strerror(err) + std::string("; the temporary file is left behind"));
  return left;
}

void RemoveTemporaryOnSignal() {
  for (const PendingTemporaries::Slot& slot : pending.slots) {
    if (!slot.armed) continue;
    if (unlinkat(slot.folder, slot.leaf, 0) != 0 && errno != ENOENT)
      (void)console::WriteAll(STDERR_FILENO, slot.notice, slot.noticeSize);
  }
}

}  // namespace seqfile
