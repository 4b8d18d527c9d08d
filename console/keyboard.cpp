#include "keyboard.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "fault.h"

namespace console {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kEscTimeout = std::chrono::milliseconds(50);

bool EndsLine(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

// No descriptor (no terminal to read from): the input has ended before it began.
Keyboard::Keyboard(int fd, bool utf8)
    : fd_(fd), decoder_(utf8, modes::InputModes{}.erase), ended_(fd < 0) {
  UseModes(modes::InputModes{});
}

void Keyboard::UseModes(const modes::InputModes& modes) {
  decoder_.SetErase(modes.erase);
  decoder_.SetTypedAsLines(modes.typedAsLines);
}

void Keyboard::Read(int timeoutMs, const sigset_t* during) {
  if (ended_) return;
  pollfd p{fd_, POLLIN, 0};
  timespec limit{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000};
  const int ready =
      during ? ppoll(&p, 1, timeoutMs < 0 ? nullptr : &limit, during) : poll(&p, 1, timeoutMs);
  if (ready == 0 || (ready < 0 && errno == EINTR)) return;
  if (ready < 0 || (p.revents & POLLNVAL)) {
    ended_ = true;
    return;
  }
  char buf[4096];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n > 0) {
    decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    lastByte_ = Clock::now();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    ended_ = true;  // a pipe that ran dry, or a terminal that went away
  }
}

bool Keyboard::Expired() const {
  return ended_ || Clock::now() - lastByte_ >= kEscTimeout;
}

std::optional<Key> Keyboard::Poll() {
  if (!decoder_.Ready()) {
    Read(0);
    decoder_.Decode(decoder_.Incomplete() && Expired());
  }
  if (decoder_.Ready()) return decoder_.Take();
  if (ended_ && !decoder_.Incomplete()) throw Fault(Fault::Kind::kInputEnded);
  return std::nullopt;
}

void Keyboard::Wait() {
  if (decoder_.Ready() || ended_) return;
  int timeoutMs = -1;
  if (decoder_.Incomplete()) {
    const auto left = kEscTimeout - (Clock::now() - lastByte_);
    timeoutMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    if (timeoutMs < 0) timeoutMs = 0;
  }
  // A stop and a continue are held from the look at what they asked for to the wait, whose mask
  // lets them in: one that comes in between ends the wait at once.
  const sigset_t stop = modes::StopSignals();
  sigset_t before;
  if (sigprocmask(SIG_BLOCK, &stop, &before) != 0) return Read(timeoutMs);
  if (!modes::ContinuePending()) Read(timeoutMs, &before);
  (void)sigprocmask(SIG_SETMASK, &before, nullptr);
}

std::optional<std::pair<int, int>> Keyboard::AwaitPositionReport(
    std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (auto pos = decoder_.TakePositionReport()) return pos;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || ended_) return std::nullopt;
    Read(static_cast<int>(left));
  }
}

std::optional<std::string> Keyboard::ReadLine() {
  for (;;) {
    if (afterCr_ && !lineBytes_.empty()) {
      if (lineBytes_[0] == '\n') lineBytes_.erase(0, 1);  // CR LF counts once
      searched_ = 0;
      afterCr_ = false;
    }
    // Only the bytes read since the last look can hold the line's end: a long line is looked
    // through once, not once for each read.
    const auto end = std::find_if(lineBytes_.begin() + static_cast<std::ptrdiff_t>(searched_),
                                  lineBytes_.end(), EndsLine);
    if (static_cast<std::size_t>(end - lineBytes_.begin()) > kLongestKeyLine)
      throw Fault(Fault::Kind::kLineTooLong);
    if (end != lineBytes_.end()) {
      std::string line(lineBytes_.begin(), end);
      afterCr_ = *end == '\r';
      lineBytes_.erase(lineBytes_.begin(), end + 1);
      searched_ = 0;
      return line;
    }
    searched_ = lineBytes_.size();
    if (ended_) {
      if (lineBytes_.empty()) return std::nullopt;
      searched_ = 0;
      return std::exchange(lineBytes_, {});
    }
    char buf[4096];
    const ssize_t n = fd_ < 0 ? 0 : read(fd_, buf, sizeof buf);
    if (n > 0) {
      lineBytes_.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      ended_ = true;  // a pipe that ran dry, or a terminal that went away
    }
  }
}

}  // namespace console
