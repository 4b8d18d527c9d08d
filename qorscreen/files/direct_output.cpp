#include "direct_output.h"

#include <cerrno>
#include <utility>

#include "file_errors.h"

namespace seqfile {

DirectOutput::DirectOutput(Descriptor file, std::string name)
    : file_(std::move(file)), name_(std::move(name)) {}

std::optional<Failure> DirectOutput::Commit(const SourceText& text) && {
  std::optional<Failure> error;
  if (!text.WriteTo(file_.fd())) error = FileError(errno, Op::kWrite, name_);
  // What did not go out is lost: a failing close does not fail a second time over the same bytes.
  if (file_.Close() != 0 && !error) error = FileError(errno, Op::kWrite, name_);
  return error;
}

void DirectOutput::Abandon(const SourceText& text) && {
  (void)text.WriteTo(file_.fd());
}

}  // namespace seqfile
