#include "replacement.h"

#include <cerrno>
#include <utility>

#include "file_errors.h"
#include "held_for_writing.h"

namespace seqfile {

Replacement::Replacement(TemporaryFile temp, std::string leaf, Descriptor old, std::string name)
    : temp_(std::move(temp)),
      leaf_(std::move(leaf)),
      old_(std::move(old)),
      name_(std::move(name)) {}

Replacement::Committed Replacement::Commit(const SourceText& text) && {
  // Held from the first byte to the rename: a file without a name is given one only here, and no
  // signal can end the program between the two; one that comes meanwhile comes after.
  const console::HeldSignals held(console::HeldSignals::All());
  if (std::vector<Failure> failures = Write(text); !failures.empty())
    return {.failures = std::move(failures)};
  return std::move(*this).TakePlace();
}

std::vector<Failure> Replacement::Write(const SourceText& text) {
  HeldForWriting held(console::HeldSignals::All());
  if (text.WriteTo(temp_.fd())) return {};
  held.Failed(errno);
  failed_ = true;
  std::vector<Failure> failures{FileError(errno, Op::kWrite, name_)};
  if (std::optional<Failure> left = temp_.Remove()) failures.push_back(std::move(*left));
  return failures;
}

Replacement::Committed Replacement::TakePlace() && {
  if (failed_) return {};
  HeldForWriting held(console::HeldSignals::All());
  const int err = temp_.TakePlaceOf(leaf_);
  if (err == 0) return {};
  held.Failed(err);
  // A folder that refuses to have the file replaced (a sticky one): written in place.
  if (old_.is_open() && (err == EPERM || err == EACCES)) {
    if (std::optional<Failure> left = temp_.Remove()) return {.failures = {std::move(*left)}};
    return {.handedOver = InPlaceOutput(std::move(old_), name_)};
  }
  std::vector<Failure> failures{FileError(err, Op::kWrite, name_)};
  if (std::optional<Failure> left = temp_.Remove()) failures.push_back(std::move(*left));
  return {.failures = std::move(failures)};
}

std::optional<Failure> Replacement::Abandon() && {
  return temp_.Remove();
}

}  // namespace seqfile
