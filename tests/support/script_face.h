// A console face for tests: keys come from a script written in the PC's codes (pc_code.h), each
// handed out as its key; bells are counted, and every cell written is recorded. Nothing reaches a
// terminal.
#pragma once

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "codes.h"
#include "face.h"
#include "key.h"
#include "pc_code.h"
#include "test_hook.h"

class ScriptFace : public console::Face, public console::ScreenSink {
 public:
  // Each script item is a PC code; one that the PC never delivers is a mistake in the script.
  explicit ScriptFace(const std::vector<std::string>& codes) {
    for (const std::string& code : codes) {
      const std::optional<console::Key> key = console::PcKey(code);
      if (!key) throw std::invalid_argument("no key has the code in the script");
      keys_.push_back(*key);
    }
  }

  // Installs a face with these keys as the console's and returns it.
  static ScriptFace& Use(const std::vector<std::string>& codes) {
    auto face = std::make_unique<ScriptFace>(codes);
    ScriptFace& ref = *face;
    console::UseFace(std::move(face));
    return ref;
  }

  void Start(const console::Screen&) override {}
  console::ScreenSink* Sink() override { return this; }
  void Bell() override { bellsAfterKey.push_back(next_); }
  std::optional<console::Key> TakeKey() override {
    if (next_ >= keys_.size()) return std::nullopt;
    return keys_[next_++];
  }
  void WaitForKey() override {
    if (next_ >= keys_.size()) throw std::runtime_error("the script ran out of keys");
  }
  void WithoutScreenText() override {}
  std::optional<console::EndFailure> Finish() override { return std::nullopt; }

  void PutCell(int row, int col, console::Cell) override { written.insert({row, col}); }
  void ScrollUp(console::Attr) override { scrolled = true; }
  void Clear(console::Attr) override {}

  // For each bell, how many keys had been read when it sounded.
  std::vector<std::size_t> bellsAfterKey;
  std::set<std::pair<int, int>> written;
  bool scrolled = false;

 private:
  std::vector<console::Key> keys_;
  std::size_t next_ = 0;
};
