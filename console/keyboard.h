// Reads the keyboard's bytes from a descriptor and hands out decoded keys.
#pragma once

#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "key.h"
#include "key_decoder.h"
#include "terminal_modes.h"

namespace console {

class Keyboard {
 public:
  // utf8: the keys come as UTF-8 characters. Until told otherwise (UseModes), they come as typed
  // lines with DEL as the erase character, as from a pipe or a file.
  Keyboard(int fd, bool utf8);
  // What the terminal's modes in force say of the keys (terminal_modes.h), told by whoever asked
  // the terminal for them; the keyboard itself never asks.
  void UseModes(const modes::InputModes& modes);
  // At once: the next key, or nothing when none is complete. Raises Fault kInputEnded once the
  // input has ended and every key before the end has been delivered.
  std::optional<Key> Poll();
  // Blocks in the operating system until Poll may have a key (or a lone Esc has timed out), or a
  // continue after a stop asks for the terminal to be taken again: one that comes just before the
  // wait ends it at once, rather than being seen only at the next key.
  void Wait();
  // During start-up only: waits at most timeout for a cursor-position reply, keeping every other
  // byte that arrives meanwhile as keys.
  std::optional<std::pair<int, int>> AwaitPositionReport(std::chrono::milliseconds timeout);

  // The next typed line, its bytes as they came, without the CR, LF or CR LF that ends it; a last
  // line without an end counts. Nothing once the input has ended. For keys that come as lines:
  // a keyboard reads either lines or keys, not both. Raises Fault kLineTooLong as soon as the line
  // passes kLongestKeyLine bytes, without reading the rest of it: it keeps at most that and one
  // read's worth.
  std::optional<std::string> ReadLine();

 private:
  // Reads what the terminal has, waiting at most timeoutMs (-1: for ever); with during, the
  // signal mask in force while it waits.
  void Read(int timeoutMs, const sigset_t* during = nullptr);
  bool Expired() const;

  int fd_;
  KeyDecoder decoder_;
  bool ended_ = false;
  std::string lineBytes_;     // read for lines and not yet handed out; bounded, see ReadLine
  std::size_t searched_ = 0;  // lineBytes_ up to here holds no line end
  bool afterCr_ = false;      // the last line ended in CR: a LF next belongs to it
  std::chrono::steady_clock::time_point lastByte_{};
};

}  // namespace console
