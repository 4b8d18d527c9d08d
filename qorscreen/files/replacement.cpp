#include "replacement.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>
#include <utility>

#include "file_errors.h"
#include "write_all.h"

namespace seqfile {

Replacement::Replacement(TemporaryFile temp, std::string leaf, Descriptor old, std::string name)
    : temp_(std::move(temp)),
      leaf_(std::move(leaf)),
      old_(std::move(old)),
      name_(std::move(name)) {}

bool Replacement::Put(std::string_view bytes) {
  if (putFailure_) return false;
  sigset_t none;
  sigemptyset(&none);
  HeldForWriting held(none);
  if (!console::WriteAll(temp_.fd(), bytes.data(), bytes.size())) {
    held.Failed(errno);
    putFailure_ = FileError(errno, Op::kWrite, name_);
    return false;
  }
  put_ += bytes.size();
  return true;
}

bool Replacement::WriteHeld(const SourceText& text, HeldForWriting& held) {
  if (putFailure_) return false;
  if (text.WriteTo(temp_.fd())) {
    written_ += text.Size();
    return true;
  }
  held.Failed(errno);
  putFailure_ = FileError(errno, Op::kWrite, name_);
  return false;
}

std::vector<Failure> Replacement::Stopped() {
  failed_ = true;
  std::vector<Failure> failures{std::move(*putFailure_)};
  putFailure_.reset();
  if (std::optional<Failure> left = temp_.Remove()) failures.push_back(std::move(*left));
  return failures;
}

Replacement::Committed Replacement::TakePlaceHeld(HeldForWriting& held, std::size_t textSize) {
  // The text written as it was made, for the output written in place should the folder refuse
  // the rename (what Commit was given is the rest of it).
  Descriptor whole;
  if (put_ > 0 && old_.is_open()) {
    whole = Descriptor(fcntl(temp_.fd(), F_DUPFD_CLOEXEC, 0));
    if (!whole.is_open()) {
      putFailure_ = FileError(errno, Op::kWrite, name_);
      return {.failures = Stopped()};
    }
  }
  const int err = temp_.TakePlaceOf(leaf_);
  if (err == 0) return {};
  held.Failed(err);
  // A folder that refuses to have the file replaced (a sticky one): written in place.
  if (old_.is_open() && (err == EPERM || err == EACCES)) {
    if (std::optional<Failure> left = temp_.Remove()) return {.failures = {std::move(*left)}};
    return {.handedOver = InPlaceOutput(std::move(old_), name_),
            .whole = std::move(whole),
            .wholeSize = put_ + textSize};
  }
  putFailure_ = FileError(err, Op::kWrite, name_);
  return {.failures = Stopped()};
}

Replacement::Committed Replacement::Commit(const SourceText& text) && {
  // Held from the last bytes to the rename: a file without a name is given one only here, and no
  // signal can end the program between the two; one that comes meanwhile comes after.
  HeldForWriting held(console::HeldSignals::All());
  if (!WriteHeld(text, held)) return {.failures = Stopped()};
  return TakePlaceHeld(held, text.Size());
}

std::vector<Failure> Replacement::Write(const SourceText& text) {
  HeldForWriting held(console::HeldSignals::All());
  if (!WriteHeld(text, held)) return Stopped();
  return {};
}

Replacement::Committed Replacement::TakePlace() && {
  if (failed_) return {};
  // The caller holds every signal; the file-size limit's is held here too.
  sigset_t none;
  sigemptyset(&none);
  HeldForWriting held(none);
  return TakePlaceHeld(held, written_);
}

std::optional<Failure> Replacement::Abandon() && {
  return temp_.Remove();
}

}  // namespace seqfile
