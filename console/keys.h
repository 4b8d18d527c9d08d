// Turns the bytes a terminal sends into PC key codes: one character for an ordinary key, or the
// character 0 and a scan code for an extended key.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace console {

class KeyDecoder {
 public:
  // utf8: the terminal sends UTF-8; erase: its erase character (Backspace).
  KeyDecoder(bool utf8, unsigned char erase) : utf8_(utf8), erase_(erase) {}

  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // Decodes what is complete. With expired set, the start of a sequence whose rest did not come
  // in time is settled too: a lone ESC is the Esc key, anything else incomplete is dropped.
  void Decode(bool expired);
  // Bytes that may be the start of a longer sequence wait for the rest.
  bool Incomplete() const { return !pending_.empty(); }
  bool Ready() const { return !keys_.empty(); }
  std::string Take();

  // Removes a complete cursor-position reply (ESC [ row ; col R) from the waiting bytes.
  std::optional<std::pair<int, int>> TakePositionReport();

 private:
  // Number of bytes the key at the front uses; 0 when more bytes are needed. key is "" to skip.
  std::size_t DecodeOne(bool expired, std::string& key) const;
  std::size_t DecodeEscape(bool expired, std::string& key) const;
  std::size_t DecodeUtf8(bool expired, std::string& key) const;

  bool utf8_;
  unsigned char erase_;
  std::string pending_;
  std::deque<std::string> keys_;
};

}  // namespace console
