#include "replacement.h"

#include <cerrno>
#include <utility>

#include "file_errors.h"

namespace seqfile {

Replacement::Replacement(TemporaryFile temp, std::string leaf, Descriptor old, std::string name)
    : temp_(std::move(temp)),
      leaf_(std::move(leaf)),
      old_(std::move(old)),
      name_(std::move(name)) {}

Replacement::Committed Replacement::Commit(const SourceText& text) && {
  std::optional<Failure> error;
  if (!text.WriteTo(temp_.fd())) error = FileError(errno, Op::kWrite, name_);
  // A close that fails may have lost what was written: the old file stays.
  if (temp_.CloseFile() != 0 && !error) error = FileError(errno, Op::kWrite, name_);
  if (!error) {
    const int err = temp_.RenameOver(leaf_);
    if (err == 0) return {};
    // A folder that refuses to have the file replaced (a sticky one): written in place.
    if (old_.is_open() && (err == EPERM || err == EACCES)) return HandOver();
    error = FileError(err, Op::kWrite, name_);
  }
  std::vector<Failure> failures{std::move(*error)};
  if (std::optional<Failure> left = temp_.Remove()) failures.push_back(std::move(*left));
  return {.failures = std::move(failures)};
}

Replacement::Committed Replacement::HandOver() {
  if (std::optional<Failure> left = temp_.Remove()) return {.failures = {std::move(*left)}};
  return {.handedOver = InPlaceOutput(std::move(old_), name_)};
}

std::optional<Failure> Replacement::Abandon() && {
  return temp_.Remove();
}

}  // namespace seqfile
