// Turns the bytes a terminal sends into keys, each made once, as the PC keyboard reports it
// (key.h): a key the PC has no code for is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "key.h"
#include "utf8.h"

namespace console {

// One control sequence after its introducer (ESC [ or ESC O), read a byte at a time: parameter
// bytes 0x30-0x3F, then intermediate bytes 0x20-0x2F, then one final byte 0x40-0x7E. What has
// been read is kept, so a sequence split across reads is never read twice.
class ControlSequence {
 public:
  enum class Step { kMore, kDone, kBroken };
  static constexpr int kMaxParams = 2;

  void Start(char introducer);
  // kMore: b belongs to the sequence, which goes on. kDone: b ended it. kBroken: b cannot be part
  // of a sequence (a control character, DEL or a byte from 0x80 up); it is not taken.
  Step Feed(unsigned char b);

  char Introducer() const { return introducer_; }
  // Nothing has come after the introducer yet.
  bool Empty() const { return empty_; }
  char Final() const { return final_; }
  // The parameters are at most kMaxParams numbers separated by ";", none of them empty, and no
  // intermediate byte came: the only sequences that name keys.
  bool Plain() const;
  int Count() const { return count_; }
  // Parameter i (0-based) of a plain sequence, and the number of digits it was written with.
  int Param(int i) const { return params_[static_cast<std::size_t>(i)].value; }
  int Digits(int i) const { return params_[static_cast<std::size_t>(i)].digits; }

 private:
  enum class Part { kParams, kIntermediates, kIgnore };
  struct Number {
    int value = 0;
    int digits = 0;
  };

  char introducer_ = 0;
  char final_ = 0;
  bool empty_ = true;
  bool plain_ = true;
  Part part_ = Part::kParams;
  int count_ = 0;
  std::array<Number, kMaxParams> params_{};
};

class KeyDecoder {
 public:
  // utf8: the terminal sends UTF-8; erase: its erase character (Backspace).
  KeyDecoder(bool utf8, unsigned char erase) : utf8_(utf8), erase_(erase) {}

  void SetErase(unsigned char erase) { erase_ = erase; }
  // Whether keys come as typed lines, not as single keys: a lone Esc then comes as ESC and the
  // line's end. (A line feed is Enter either way.)
  void SetTypedAsLines(bool on) { typedAsLines_ = on; }

  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // Decodes every byte fed so far; the start of a sequence whose rest has not come yet is kept
  // as parse state, so no byte is ever read twice. With expired set, that start is settled too:
  // a lone ESC is the Esc key, ESC O alone is Alt+O, anything else incomplete is dropped.
  void Decode(bool expired);
  // Bytes not yet decoded, or the start of a sequence that waits for the rest.
  bool Incomplete() const { return !pending_.empty() || state_ != State::kGround; }
  bool Ready() const { return nextKey_ < keys_.size(); }
  Key Take();

  // Removes a complete cursor-position reply (ESC [ row ; col R) from the bytes not yet decoded.
  std::optional<std::pair<int, int>> TakePositionReport();

 private:
  enum class State { kGround, kEscape, kSequence, kLinuxKey, kUtf8 };

  void Step(unsigned char b);
  void Ground(unsigned char b);
  void Escape(unsigned char b);
  void Utf8(unsigned char b);
  void Settle();
  void Emit(std::optional<Key> key);

  bool utf8_;
  unsigned char erase_;
  bool typedAsLines_ = false;
  // The last byte decoded as a key was CR: a line feed right after it ends the same line.
  bool afterCr_ = false;
  std::string pending_;
  // Where TakePositionReport looks next: no complete reply starts before it.
  std::size_t reportScan_ = 0;
  State state_ = State::kGround;
  ControlSequence sequence_;
  // The character being read in UTF-8.
  Utf8Decoder utf8Char_;
  // The keys decoded and not yet taken: from nextKey_ on. A vector, which allocates nothing until
  // the first key comes.
  std::vector<Key> keys_;
  std::size_t nextKey_ = 0;
};

}  // namespace console
