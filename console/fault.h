// What the console refuses or cannot do, in its own terms. The program gives each kind its
// numbered error: a value out of range is "Illegal function call", keys asked for after the
// keyboard's input has ended "Input past end of file".
#pragma once

#include <exception>

namespace console {

class Fault : public std::exception {
 public:
  enum class Kind {
    kOutOfRange,  // an item outside its range, a last scan line without a first, Blanks(n < 0)
    kInputEnded,  // a key was waited for once the input had ended
  };
  explicit Fault(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  const char* what() const noexcept override {
    return kind_ == Kind::kOutOfRange ? "a console item out of its range"
                                      : "keys asked for after the input ended";
  }

 private:
  Kind kind_;
};

}  // namespace console
