// The source's bytes as the conversion makes them, its lines each followed by CR LF: a buffer
// that the statements are written into where they end up, not made in strings of their own first
// and copied in. Its room is not cleared before it is written, and is kept when bytes are handed
// on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace qorscreen {

class SourceBytes {
 public:
  std::string_view View() const { return {data_.get(), size_}; }
  std::size_t Size() const { return size_; }

  // Room for n more bytes past the end, good until the room is next asked for or the bytes cut
  // back; what is written there is added by Added.
  char* Room(std::size_t n) {
    if (capacity_ - size_ < n) Grow(n);
    return data_.get() + size_;
  }
  // The next n bytes of the room (at most those asked for) are bytes of the source.
  void Added(std::size_t n) { size_ += n; }
  void Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // The most bytes there may be before they are next handed on (those of a row's lines): should
  // the room grow past the long room, it takes all of that at once, rather than doubling through
  // sizes whose pages would each be touched on the way.
  void Expect(std::size_t most) { expected_ = most; }
  // Cuts the bytes back to their first size (at most Size()).
  void CutTo(std::size_t size) { size_ = size; }

 private:
  void Grow(std::size_t n) {
    const std::size_t wanted =
        std::max({capacity_ * 2, size_ + n, capacity_ == 0 ? kFirstRoom : kLongRoom});
    const std::size_t capacity = wanted > kLongRoom ? std::max(wanted, expected_) : wanted;
    std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  // Enough for the source of a usual drawing.
  static constexpr std::size_t kFirstRoom = 4096;
  // Past that, room for the 64 KiB that a conversion gathers before it hands them on and the
  // lines of a long row of text besides, at once rather than doubling through sizes whose pages
  // are each touched anew; under the 128 KiB from which the allocator maps memory of its own.
  static constexpr std::size_t kLongRoom = 112 * 1024;

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t expected_ = 0;
};

}  // namespace qorscreen
