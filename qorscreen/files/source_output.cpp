#include "source_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "convert.h"
#include "file_errors.h"
#include "held_signals.h"
#include "paths.h"
#include "retrying.h"

namespace seqfile {

// The conversion hands its lines on a piece at a time or more, which are written as they lie.
static_assert(qorscreen::SourceSink::kPiece == SourceText::kPiece);

namespace {

template <class... Call>
struct Overloaded : Call... {
  using Call::operator()...;
};
template <class... Call>
Overloaded(Call...) -> Overloaded<Call...>;

// The way chosen for an output, or why it cannot be opened.
using Opened = std::variant<Failure, DirectOutput, InPlaceOutput, Replacement>;

FileId IdOf(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

std::vector<Failure> Listed(std::optional<Failure> failure) {
  if (!failure) return {};
  return {std::move(*failure)};
}

// One of the process's descriptors (standard output as "-", or a name such as /dev/stdout that
// stands for one), written directly through a descriptor of the output's own, from where it
// stands: appending when it appends, after what was written to it before; never the image itself
// (as with "qorscreen form.txt - >> form.txt"), nor a descriptor open only for reading.
Opened OpenDescriptor(int fd, const std::string& name, FileId image) {
  Descriptor out(fcntl(fd, F_DUPFD_CLOEXEC, 0));
  struct stat st;
  if (!out.is_open() || fstat(out.fd(), &st) != 0) return FileError(errno, Op::kOpenOutput, name);
  if (S_ISREG(st.st_mode) && IdOf(st) == image) return Failure(kFileAlreadyOpen, name);
  const int flags = fcntl(out.fd(), F_GETFL);
  if (flags == -1) return FileError(errno, Op::kOpenOutput, name);
  if ((flags & O_ACCMODE) == O_RDONLY) return FileError(EBADF, Op::kOpenOutput, name);
  return DirectOutput(std::move(out), name);
}

// A regular output that exists (st), leaf in folder: target is its path, the end of name's links.
Opened OpenExisting(const std::string& name, Descriptor folder, const std::string& target,
                    const struct stat& st, Notice notice) {
  const std::string leaf = LeafOf(target);
  // The file itself must take writing, exactly as when it is written in place (a read-only file, a
  // running program): the rename alone would not ask.
  Descriptor old(
      Retrying([&] { return openat(At(folder), leaf.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); }));
  if (!old.is_open()) return FileError(errno, Op::kOpenOutput, name);
  // A new file would leave the old text to the file's other names.
  if (st.st_nlink > 1) return InPlaceOutput(std::move(old), name);
  int err = 0;
  std::optional<TemporaryFile> temp = TemporaryFile::Create(std::move(folder), target, notice, err);
  // A folder that takes no new file, holding a file that may be written: written in place.
  if (!temp && (err == EACCES || err == EPERM)) return InPlaceOutput(std::move(old), name);
  if (!temp) return FileError(err, Op::kOpenOutput, name);
  // The new file takes all that the old one is besides its text. When it cannot (another's file,
  // a group or an attribute it cannot be given), the old file is written in place, which keeps
  // them all.
  if (temp->TakeIdentity(old.fd(), st))
    return Replacement(std::move(*temp), leaf, std::move(old), name);
  if (std::optional<Failure> left = temp->Remove()) return std::move(*left);
  return InPlaceOutput(std::move(old), name);
}

// The output by its name.
Opened OpenNamed(const std::string& name, FileId image, Notice notice) {
  // A name that is no symbolic link needs no more looking at; a link is followed to its end, which
  // may be one of the process's descriptors. Not knowing what is there (a failure other than its
  // absence) stops the run before anything.
  struct stat st;
  std::string target = name;
  bool exists = lstat(name.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    const LinkEnd end = FollowLinks(name);
    if (end.descriptor >= 0) return OpenDescriptor(end.descriptor, name, image);
    target = end.path;
    exists = stat(name.c_str(), &st) == 0;  // a link to nothing yet: the file is made at its end
  }
  if (!exists && errno != ENOENT) return FileError(errno, Op::kOpenOutput, name);
  if (exists && S_ISDIR(st.st_mode)) return FileError(EISDIR, Op::kOpenOutput, name);
  if (exists && IdOf(st) == image) return Failure(kFileAlreadyOpen, name);
  if (exists && !S_ISREG(st.st_mode)) {
    Descriptor out(OpenRetrying(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (!out.is_open()) return FileError(errno, Op::kOpenOutput, name);
    return DirectOutput(std::move(out), name);
  }
  // The file is reached through its folder, so a path as long as the system allows works even
  // where the temporary file's name is longer than the output's; a name without one is in the
  // current folder, which needs no descriptor.
  const std::string folderName = FolderOf(target);
  Descriptor folder;
  if (!folderName.empty()) {
    folder = Descriptor(OpenRetrying(folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open()) return FileError(errno, Op::kOpenOutput, name);
  }
  if (exists) return OpenExisting(name, std::move(folder), target, st, notice);
  int err = 0;
  std::optional<TemporaryFile> temp = TemporaryFile::Create(std::move(folder), target, notice, err);
  if (!temp) return FileError(err, Op::kOpenOutput, name);
  return Replacement(std::move(*temp), LeafOf(target), Descriptor(), name);
}

}  // namespace

SourceOutput::SourceOutput(const FileName& output, FileId image, Notice notice) {
  Opened opened = output.standardStream ? OpenDescriptor(STDOUT_FILENO, output.name, image)
                                        : OpenNamed(output.name, image, notice);
  std::visit(
      Overloaded{[&](Failure& failure) { openFailure_ = std::move(failure); },
                 [&](auto& way) { way_.emplace<std::decay_t<decltype(way)>>(std::move(way)); }},
      opened);
}

bool SourceOutput::Streams() const {
  return std::holds_alternative<DirectOutput>(way_) || std::holds_alternative<Replacement>(way_);
}

void SourceOutput::Put(std::string_view bytes) {
  const auto write = [&](std::string_view piece) {
    std::visit(Overloaded{[&](DirectOutput& direct) { direct.Put(piece); },
                          [&](Replacement& replacement) { replacement.Put(piece); }, [](auto&) {}},
               way_);
  };
  if (!gathered_.empty()) {
    const std::size_t n = std::min(bytes.size(), SourceText::kPiece - gathered_.size());
    gathered_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (gathered_.size() < SourceText::kPiece) return;
    write(gathered_);
    gathered_.clear();
  }
  // A piece or more goes out as it is, without a copy.
  if (bytes.size() >= SourceText::kPiece) return write(bytes);
  if (gathered_.capacity() == 0) gathered_.reserve(SourceText::kPiece);
  gathered_.append(bytes);
}

std::vector<Failure> SourceOutput::Commit() {
  const std::string rest = std::move(gathered_);
  return CommitText(SourceText(std::string_view(rest)));
}

std::vector<Failure> SourceOutput::Abandon() {
  const std::string rest = std::move(gathered_);
  return AbandonText(SourceText(std::string_view(rest)));
}

std::vector<Failure> SourceOutput::Commit(const std::vector<std::string>& lines) {
  return CommitText(SourceText(lines));
}

std::vector<Failure> SourceOutput::CommitTogether(SourceOutput& first,
                                                  const std::vector<std::string>& firstLines,
                                                  SourceOutput& second,
                                                  const std::vector<std::string>& secondLines) {
  const SourceText firstText(firstLines), secondText(secondLines);
  const auto abandonBoth = [&](std::vector<Failure> failures) {
    for (SourceOutput* out : {&first, &second})
      for (Failure& left : out->Abandon({})) failures.push_back(std::move(left));
    return failures;
  };
  // Every temporary file written before any output is touched.
  auto* firstNew = std::get_if<Replacement>(&first.way_);
  auto* secondNew = std::get_if<Replacement>(&second.way_);
  if (firstNew)
    if (std::vector<Failure> failures = firstNew->Write(firstText); !failures.empty())
      return abandonBoth(std::move(failures));
  if (secondNew)
    if (std::vector<Failure> failures = secondNew->Write(secondText); !failures.empty())
      return abandonBoth(std::move(failures));
  // Two renames with nothing between them that a signal could end; an output written directly
  // or in place is written as Commit writes it.
  std::optional<console::HeldSignals> held;
  if (firstNew && secondNew) held.emplace(console::HeldSignals::All());
  std::vector<Failure> failures = first.Finish(firstText, firstNew != nullptr);
  if (!failures.empty()) {
    for (Failure& left : second.Abandon({})) failures.push_back(std::move(left));
    return failures;
  }
  return second.Finish(secondText, secondNew != nullptr);
}

std::vector<Failure> SourceOutput::CommitText(const SourceText& text) {
  return Finish(text, false);
}

std::vector<Failure> SourceOutput::Finish(const SourceText& text, bool written) {
  Way way = std::exchange(way_, std::monostate());
  return std::visit(
      Overloaded{
          [](std::monostate) { return std::vector<Failure>(); },
          [&](DirectOutput& direct) { return Listed(std::move(direct).Commit(text)); },
          [&](InPlaceOutput& inPlace) { return Listed(std::move(inPlace).Commit(text)); },
          [&](Replacement& replacement) {
            Replacement::Committed done =
                written ? std::move(replacement).TakePlace() : std::move(replacement).Commit(text);
            if (!done.handedOver) return std::move(done.failures);
            // The folder refused the rename: the output is written in place instead, from
            // the temporary file where part of the text went as it was made.
            if (done.whole.is_open())
              return Listed(
                  std::move(*done.handedOver).Commit(SourceText(done.whole.fd(), done.wholeSize)));
            return Listed(std::move(*done.handedOver).Commit(text));
          }},
      way);
}

std::vector<Failure> SourceOutput::Abandon(const std::vector<std::string>& lines) {
  return AbandonText(SourceText(lines));
}

std::vector<Failure> SourceOutput::AbandonText(const SourceText& text) {
  Way way = std::exchange(way_, std::monostate());
  return std::visit(
      Overloaded{[&](DirectOutput& direct) {
                   std::move(direct).Abandon(text);
                   return std::vector<Failure>();
                 },
                 [](Replacement& replacement) { return Listed(std::move(replacement).Abandon()); },
                 // Nothing written yet: left as it was.
                 [](auto&) { return std::vector<Failure>(); }},
      way);
}

}  // namespace seqfile
