// The one reporter: everything a run says on standard error, and the status it ends with. Its
// warnings and errors that have a place in the image come in row and column order (an error
// before a warning at the same place), at most kMostOfAKind of each kind, then how many more
// there are; then what has no place, in the order it came. It keeps only what it will say and
// the counts of the rest, so a drawing with a warning in every cell costs no more memory than a
// drawing with fifty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "findings.h"

namespace qorscreen {

inline constexpr std::size_t kMostOfAKind = 50;

class Reporter final : public Findings {
 public:
  void Warn(const Warning& warning) override;
  void WarnRun(const Warning& first, int count) override;
  void Fault(const CharacterFault& fault, std::string_view file, int row) override;
  void Error(const Failure& error) override;

  // A warning already worded, at a row and column of file (column 0: the row as a whole; row 0:
  // the file as a whole), as an import says what it could not read as written.
  void Note(std::string_view file, int row, int column, const std::string& text);

  // A failure of the run: said, and the first one decides the exit status.
  void Fail(const Failure& failure);

  bool Failed() const { return first_.has_value(); }
  // The first failure, whose message a drawn screen shows; nothing while none came.
  const std::optional<Failure>& FirstFailure() const { return first_; }
  // The exit status: the first failure's code, else ok.
  int Status(int ok = 0) const { return first_ ? first_->code() : ok; }

  // Everything to say, each line with its line end.
  std::string Text() const;

 private:
  // A line with a place, kept while it is among the first kMostOfAKind of its kind.
  struct Placed {
    int row, column;
    std::uint64_t order;  // in the order they came, where the place is the same
    std::string line;
    bool operator<(const Placed& other) const;
  };
  // One kind of line with a place: the first kMostOfAKind of them by place, the count of all,
  // and the file they are in, which the count of the rest names.
  struct Kind {
    std::vector<Placed> kept;  // a heap whose top is the last by place
    std::size_t count = 0;
    std::string in;  // the file
    // Counts a line at this place; whether it is among the first kMostOfAKind by place so far.
    bool Counts(int row, int column, std::string_view file) {
      if (count++ == 0) in.assign(file);  // only the image has places: the first names it
      return !Passes(row, column);
    }
    // Whether a line at this place would only be counted: kMostOfAKind are kept, all before it.
    // Inline, and apart from the naming that only the first line needs: it runs for every
    // warning of a drawing, of which most are not kept.
    bool Passes(int row, int column) const {
      if (kept.size() < kMostOfAKind) return false;
      const Placed& last = kept.front();
      return !(row < last.row || (row == last.row && column < last.column));
    }
    // Keeps a line that Counts took, in place of the last one kept when they are all there.
    void Keep(int row, int column, std::uint64_t order, std::string line);
  };

  void Say(const Failure& error);
  // The lines of what Passes does not pass, counted and made apart from the counting that every
  // warning costs.
  [[gnu::noinline]] void KeepWarning(const Warning& warning, std::uint64_t order);
  [[gnu::noinline]] void KeepFault(const CharacterFault& fault, std::string_view file, int row,
                                   std::uint64_t order);

  Kind warnings_, errors_;
  std::vector<std::string> unplacedWarnings_, unplacedErrors_;
  std::uint64_t order_ = 0;
  std::optional<Failure> first_;
};

}  // namespace qorscreen
