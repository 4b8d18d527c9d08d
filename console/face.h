// How the console reaches the outside world: a terminal, plain standard output, or (in tests) the
// model alone. The console's operations work on the screen model; the face mirrors it and
// supplies the keys.
#pragma once

#include <memory>
#include <string>

#include "screen.h"

namespace console {

class Face {
 public:
  virtual ~Face() = default;
  // Called once, before the first operation; may set the model's start position.
  virtual void Start(Screen& screen) = 0;
  // Where the model's changes go, or nullptr.
  virtual ScreenSink* Sink() = 0;
  virtual void Bell(const Screen& screen) = 0;
  virtual std::string PollKey(const Screen& screen) = 0;
  virtual void WaitForKey(const Screen& screen) = 0;
  // Whether the screen is drawn on the terminal that fd refers to.
  virtual bool DrawsOn(int /*fd*/) const { return false; }
  // The program ends: show the final state and give the terminal back.
  virtual void Finish(const Screen& screen) = 0;
};

// The face for this process: the terminal when standard output is one, else plain text.
std::unique_ptr<Face> MakeSystemFace();
std::unique_ptr<Face> MakeTerminalFace(int outFd, int inFd);
std::unique_ptr<Face> MakeTextFace(int outFd, int inFd);

// Replaces the console's face and starts from a fresh model (tests drive the model this way).
void UseFace(std::unique_ptr<Face> face);
const Screen& Model();

}  // namespace console
