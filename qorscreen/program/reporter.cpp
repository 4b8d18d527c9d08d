/*
 * Collects warnings and errors as finished lines and gives them back as one text ordered by place.
 * Each of the two kinds keeps a bounded heap of its earliest places and a count of the rest, while
 * lines without a place go to lists of their own. What arrives takes a number from order_, which
 * settles ties, and Text merges the heaps and appends the lists.
 */
#include "reporter.h"

#include <algorithm>

#include "diagnostics.h"
#include "quoted_name.h"

namespace qorscreen {

// Arrival order decides between equal places, as std::sort alone would not keep it.
bool Reporter::Placed::operator<(const Placed& other) const {
  if (row != other.row) return row < other.row;
  if (column != other.column) return column < other.column;
  return order < other.order;
}

void Reporter::Kind::Keep(int row, int column, std::uint64_t order, std::string line) {
  // The heap's top is the last place kept, and it makes room when the heap is full. The new place
  // is not compared with it here, so callers ask Counts first.
  if (kept.size() == kMostOfAKind) {
    std::pop_heap(kept.begin(), kept.end());
    kept.pop_back();
  }
  kept.push_back({row, column, order, std::move(line)});
  std::push_heap(kept.begin(), kept.end());
}

void Reporter::Warn(const Warning& warning) {
  // The usual warning is one of many past the first fifty: counted, and nothing more.
  const std::uint64_t order = order_++;
  // A warning without a row has no place to compare and goes on to KeepWarning.
  if (warning.row > 0 && warnings_.Passes(warning.row, warning.column)) {
    ++warnings_.count;
    return;
  }
  KeepWarning(warning, order);
}

void Reporter::WarnRun(const Warning& first, int count) {
  // Each place as Warn takes it until one is past the last kept place: so are the places after
  // it, and the rest of the run is only counted.
  Warning each = first;
  for (; count > 0; --count, ++each.column) {
    if (each.row > 0 && warnings_.Passes(each.row, each.column)) {
      // count is what remains of the run, this place included: a run of 10 from column 5 that
      // stops at column 8 adds 7. order_ moves on as far as single calls of Warn would have taken
      // it.
      warnings_.count += static_cast<std::size_t>(count);
      order_ += static_cast<std::uint64_t>(count);
      return;
    }
    Warn(each);
  }
}

void Reporter::KeepWarning(const Warning& warning, std::uint64_t order) {
  if (warning.row <= 0) return unplacedWarnings_.push_back(WarningLine(warning));
  // The line's text is built only once Counts has let the warning in.
  if (warnings_.Counts(warning.row, warning.column, warning.file))
    warnings_.Keep(warning.row, warning.column, order, WarningLine(warning));
}

void Reporter::Note(std::string_view file, int row, int column, const std::string& text) {
  const std::uint64_t order = order_++;
  if (row <= 0)
    return unplacedWarnings_.push_back("qorscreen: " + ShownName(file) + ": warning: " + text +
                                       '\n');
  if (!warnings_.Counts(row, column, file)) return;
  std::string line = ShownName(file) + ':' + std::to_string(row);
  // Column 0 stands for the whole row, and the place is then written without a column.
  if (column > 0) line += ':' + std::to_string(column);
  warnings_.Keep(row, column, order, line + ": warning: " + text + '\n');
}

void Reporter::Fault(const CharacterFault& fault, std::string_view file, int row) {
  const std::uint64_t order = order_++;
  if (errors_.Passes(row, fault.column)) {
    ++errors_.count;
    return;
  }
  KeepFault(fault, file, row, order);
}

void Reporter::KeepFault(const CharacterFault& fault, std::string_view file, int row,
                         std::uint64_t order) {
  if (errors_.Counts(row, fault.column, file))
    errors_.Keep(row, fault.column, order, DiagnosticLine(FailureOf(fault, file, row)));
}

void Reporter::Error(const Failure& error) {
  Say(error);
}

void Reporter::Fail(const Failure& failure) {
  // Only the first failure is held in first_; later ones are still said. Error leaves first_
  // untouched.
  if (!first_) first_ = failure;
  Say(failure);
}

void Reporter::Say(const Failure& error) {
  if (!HasPlace(error)) {
    unplacedErrors_.push_back(DiagnosticLine(error));
    return;
  }
  const std::uint64_t order = order_++;
  if (errors_.Counts(error.row(), error.column(), error.file()))
    errors_.Keep(error.row(), error.column(), order, DiagnosticLine(error));
}

std::string Reporter::Text() const {
  // Sorted as copies: a heap is not in full order, and the members must stay heaps for later calls
  // of Keep.
  std::vector<Placed> warnings = warnings_.kept, errors = errors_.kept;
  std::sort(warnings.begin(), warnings.end());
  std::sort(errors.begin(), errors.end());
  std::string text;
  // The two kinds merged by place; at the same place the error comes first.
  auto w = warnings.begin(), e = errors.begin();
  while (w != warnings.end() || e != errors.end()) {
    // An error at 3:5 goes before a warning at 3:9 but after one at 3:4. Testing for the end of
    // the warnings first keeps w from being read there.
    const bool errorFirst = e != errors.end() && (w == warnings.end() || e->row < w->row ||
                                                  (e->row == w->row && e->column <= w->column));
    text += (errorFirst ? e++ : w++)->line;
  }
  const auto more = [&](const Kind& kind, const char* what) {
    if (kind.count <= kMostOfAKind) return;
    // The count includes the kept lines, so with a limit of 50 a count of 53 says 3 more.
    text += "qorscreen: " + ShownName(kind.in) + ": " + std::to_string(kind.count - kMostOfAKind) +
            " more " + what + '\n';
  };
  more(warnings_, "warnings");
  more(errors_, "errors");
  // Lines without a place come last, in the order they arrived, warnings before errors.
  for (const std::string& line : unplacedWarnings_) text += line;
  for (const std::string& line : unplacedErrors_) text += line;
  return text;
}

}  // namespace qorscreen
