#include "direct_output.h"

#include <cerrno>
#include <utility>

#include "file_errors.h"
#include "held_for_writing.h"
#include "write_all.h"

namespace seqfile {

namespace {

// Only the file-size limit's signal is held: a pipe's reader may keep the write waiting, and the
// program must end at once by a signal meanwhile.
sigset_t NothingElse() {
  sigset_t none;
  sigemptyset(&none);
  return none;
}

}  // namespace

DirectOutput::DirectOutput(Descriptor file, std::string name)
    : file_(std::move(file)), name_(std::move(name)) {}

bool DirectOutput::Put(std::string_view bytes) {
  if (putFailure_) return false;
  HeldForWriting held(NothingElse());
  if (console::WriteAll(file_.fd(), bytes.data(), bytes.size())) return true;
  held.Failed(errno);
  putFailure_ = FileError(errno, Op::kWrite, name_);
  return false;
}

std::optional<Failure> DirectOutput::Commit(const SourceText& text) && {
  HeldForWriting held(NothingElse());
  std::optional<Failure> error = std::move(putFailure_);
  if (!error && !text.WriteTo(file_.fd())) {
    held.Failed(errno);
    error = FileError(errno, Op::kWrite, name_);
  }
  // What did not go out is lost: a failing close does not fail a second time over the same bytes.
  if (file_.Close() != 0 && !error) error = FileError(errno, Op::kWrite, name_);
  return error;
}

void DirectOutput::Abandon(const SourceText& text) && {
  HeldForWriting held(NothingElse());
  if (!putFailure_ && !text.WriteTo(file_.fd())) held.Failed(errno);
}

}  // namespace seqfile
