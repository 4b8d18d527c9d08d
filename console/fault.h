// What the console refuses or cannot do, in its own terms. The program gives each kind its
// numbered error: a value out of range is "Illegal function call", keys asked for after the
// keyboard's input has ended "Input past end of file", a typed line longer than any name "Bad file
// name".
#pragma once

#include <cstddef>
#include <exception>

namespace console {

// The longest line the keyboard hands out: the longest path the system takes (PATH_MAX less its
// terminating NUL). A longer one is no name, and is refused as it comes, so a line piped in never
// costs more memory than this.
inline constexpr std::size_t kLongestKeyLine = 4095;

class Fault : public std::exception {
 public:
  enum class Kind {
    kOutOfRange,   // an item outside its range, a last scan line without a first, Blanks(n < 0)
    kInputEnded,   // a key was waited for once the input had ended
    kLineTooLong,  // a typed line passed kLongestKeyLine bytes, which no name does
  };
  explicit Fault(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  const char* what() const noexcept override {
    switch (kind_) {
      case Kind::kOutOfRange:
        return "a console item out of its range";
      case Kind::kInputEnded:
        return "keys asked for after the input ended";
      case Kind::kLineTooLong:
        break;
    }
    return "a typed line longer than any name";
  }

 private:
  Kind kind_;
};

}  // namespace console
