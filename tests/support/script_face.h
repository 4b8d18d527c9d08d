// A console face for tests: keys come from a script, bells are counted, and every cell written
// is recorded. Nothing reaches a terminal.
#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "codes.h"
#include "face.h"

class ScriptFace : public console::Face, public console::ScreenSink {
 public:
  explicit ScriptFace(std::vector<std::string> keys) : keys_(std::move(keys)) {}

  // Installs a face with these keys as the console's and returns it.
  static ScriptFace& Use(std::vector<std::string> keys) {
    auto face = std::make_unique<ScriptFace>(std::move(keys));
    ScriptFace& ref = *face;
    console::UseFace(std::move(face));
    return ref;
  }

  void Start(const console::Screen&) override {}
  console::ScreenSink* Sink() override { return this; }
  void Bell() override { bellsAfterKey.push_back(next_); }
  std::string PollKey() override { return next_ < keys_.size() ? keys_[next_++] : std::string(); }
  void WaitForKey() override {
    if (next_ >= keys_.size()) throw std::runtime_error("the script ran out of keys");
  }
  std::optional<console::EndFailure> Finish() override { return std::nullopt; }

  void PutCell(int row, int col, console::Cell) override { written.insert({row, col}); }
  void ScrollUp(console::Attr) override { scrolled = true; }
  void Clear(console::Attr) override {}

  // For each bell, how many keys had been read when it sounded.
  std::vector<std::size_t> bellsAfterKey;
  std::set<std::pair<int, int>> written;
  bool scrolled = false;

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
};
