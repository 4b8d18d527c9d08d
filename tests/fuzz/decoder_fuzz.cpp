// Any bytes from a terminal into the key decoder. Two properties:
// - Reads split anywhere decode as the same keys: the bytes are decoded whole, in parts cut where
//   the input says, and one byte at a time, and the three must agree.
// - No byte inside an escape sequence comes out as a printable key. A scanner of its own marks
//   each byte as ground, inside a sequence, or a sequence's last byte, by the forms terminals send
//   keys in; the keys that come out while a byte is fed are then checked against its mark.
//   A printable byte on the ground must come out as itself, so a sequence that swallows the key
//   after it is caught as well.
//
// Input: a flags byte (bit 0 UTF-8, bit 1 line feeds are Enter, bit 2 the erase character is
// Backspace rather than DEL), kCuts bytes that place the cuts, then the terminal's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codes.h"
#include "key_decoder.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

constexpr std::size_t kCuts = 6;
constexpr unsigned char kEsc = 0x1B;

using Keys = std::vector<std::string>;

bool Printable(const std::string& key) {
  if (key.size() != 1) return false;
  const auto c = static_cast<unsigned char>(key[0]);
  return c >= 0x20 && c != 0x7F;
}

// The scan codes that a poll of the keyboard delivers.
bool DeliveredScan(int s) {
  return s == scan::kCtrl2 || (s >= scan::kShiftTab && s <= scan::kAltQ + 9) ||
         (s >= scan::kAltA && s <= scan::kAltA + 8) || (s >= scan::kAltZ && s <= scan::kAltZ + 6) ||
         (s >= scan::kF1 && s <= scan::kF10) || (s >= scan::kHome && s <= scan::kPgUp) ||
         s == scan::kLeft || s == scan::kRight || (s >= scan::kEnd && s <= scan::kAltF12);
}

void CheckWellFormed(const std::string& key) {
  Check(key.size() == 1 || key.size() == 2, "a key is one or two characters");
  if (key.size() == 2)
    Check(key[0] == 0 && DeliveredScan(static_cast<unsigned char>(key[1])),
          "an extended key is 0 and a delivered scan code");
}

// What the scanner says of a byte.
enum class Mark {
  kGround,   // not part of any escape sequence
  kInside,   // in a sequence that goes on after it, was cut short, or has not ended yet
  kLoneEsc,  // an ESC that is the Esc key by itself: the next byte starts something else
  kLast,     // the last byte of a complete sequence
};

struct Marks {
  std::vector<Mark> mark;
  // For each kLast byte: whether it ends an SS3 sequence (ESC O ... X).
  std::vector<bool> ss3;
};

bool In(unsigned char b, unsigned char lo, unsigned char hi) {
  return b >= lo && b <= hi;
}

// The forms of what terminals send, after ESC:
//   ESC [ then bytes 0x20-0x3F up to a final byte 0x40-0x7E (CSI); "$" is the final byte right
//     after digits only (rxvt's Shift form), and ESC [ [ takes one more byte 0x20-0x7E (the Linux
//     console's function keys);
//   ESC O then bytes 0x30-0x3F and one final byte 0x20-0x2F or 0x40-0x7E (SS3);
//   ESC and any other byte below 0x80: the Meta (Alt) form of that key.
// A byte that cannot go on a CSI or SS3 (a control character, DEL, 0x80 and up) cuts it short and
// is read on its own. ESC before ESC or a byte from 0x80 up is the Esc key; so it is before CR or
// LF when keys come as typed lines, where a lone Esc cannot be sent in any other way.
Marks Scan(std::string_view in, bool lines) {
  const std::size_t n = in.size();
  Marks m{std::vector<Mark>(n, Mark::kGround), std::vector<bool>(n, false)};
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
  // Bytes from..to-1 form an unfinished or broken sequence; to is where reading goes on.
  auto inside = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) m.mark[k] = Mark::kInside;
    return to;
  };
  auto complete = [&](std::size_t from, std::size_t last, bool ss3) {
    inside(from, last);
    m.mark[last] = Mark::kLast;
    m.ss3[last] = ss3;
    return last + 1;
  };
  std::size_t i = 0;
  while (i < n) {
    if (at(i) != kEsc) {
      ++i;
      continue;
    }
    if (i + 1 == n) {
      i = inside(i, n);
      continue;
    }
    const unsigned char c = at(i + 1);
    if (c == kEsc || c >= 0x80 || (lines && (c == '\r' || c == '\n'))) {
      m.mark[i++] = Mark::kLoneEsc;
    } else if (c == '[') {
      std::size_t j = i + 2;
      bool digitsOnly = true;
      for (; j < n && In(at(j), 0x20, 0x3F); ++j) {
        if (at(j) == '$' && digitsOnly && j > i + 2) break;
        if (!In(at(j), '0', '9')) digitsOnly = false;
      }
      if (j == n) {
        i = inside(i, n);
      } else if (at(j) == '$' || In(at(j), 0x40, 0x7E)) {
        if (at(j) == '[' && j == i + 2) {  // ESC [ [ and one more byte
          if (j + 1 == n)
            i = inside(i, n);
          else if (In(at(j + 1), 0x20, 0x7E))
            i = complete(i, j + 1, false);
          else
            i = complete(i, j, false);
        } else {
          i = complete(i, j, false);
        }
      } else {
        i = inside(i, j);
      }
    } else if (c == 'O') {
      std::size_t j = i + 2;
      while (j < n && In(at(j), 0x30, 0x3F)) ++j;
      if (j == n)
        i = inside(i, n);
      else if (In(at(j), 0x20, 0x2F) || In(at(j), 0x40, 0x7E))
        i = complete(i, j, true);
      else
        i = inside(i, j);
    } else {
      i = complete(i, i + 1, false);
    }
  }
  return m;
}

console::KeyDecoder MakeDecoder(unsigned char flags) {
  console::KeyDecoder d((flags & 1) != 0, (flags & 4) ? key::kBackspace : 0x7F);
  d.SetTypedAsLines((flags & 2) != 0);
  return d;
}

void TakeAll(console::KeyDecoder& d, Keys& keys) {
  while (d.Ready()) keys.push_back(d.Take());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 + kCuts) return 0;
  const unsigned char flags = data[0];
  const bool utf8 = flags & 1, lines = flags & 2;
  const std::string_view in(reinterpret_cast<const char*>(data + 1 + kCuts), size - 1 - kCuts);
  const std::size_t n = in.size();

  // Whole.
  Keys whole;
  {
    console::KeyDecoder d = MakeDecoder(flags);
    d.Feed(in);
    d.Decode(true);
    TakeAll(d, whole);
  }
  // In parts.
  Keys parts;
  {
    std::vector<std::size_t> cuts;
    for (std::size_t k = 0; k < kCuts; ++k) cuts.push_back(data[1 + k] * (n + 1) / 256);
    std::sort(cuts.begin(), cuts.end());
    console::KeyDecoder d = MakeDecoder(flags);
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
      d.Feed(in.substr(from, cut - from));
      d.Decode(false);
      TakeAll(d, parts);
      from = cut;
    }
    d.Feed(in.substr(from));
    d.Decode(true);
    TakeAll(d, parts);
  }
  Check(parts == whole, "split reads decode as the same keys");

  // Byte by byte, noting the keys that each byte brings out.
  std::vector<Keys> byByte(n);
  Keys settled, all;
  {
    console::KeyDecoder d = MakeDecoder(flags);
    for (std::size_t i = 0; i < n; ++i) {
      d.Feed(in.substr(i, 1));
      d.Decode(false);
      TakeAll(d, byByte[i]);
      all.insert(all.end(), byByte[i].begin(), byByte[i].end());
    }
    d.Decode(true);
    TakeAll(d, settled);
    all.insert(all.end(), settled.begin(), settled.end());
  }
  Check(all == whole, "one byte at a time decodes as the same keys");
  for (const std::string& key : all) CheckWellFormed(key);

  const Marks m = Scan(in, lines);
  const std::string esc(1, static_cast<char>(key::kEsc)), enter(1, static_cast<char>(key::kEnter));
  for (std::size_t i = 0; i < n; ++i) {
    Keys own = byByte[i];
    // A lone ESC is known to be the Esc key only once the byte after it has come.
    if (i > 0 && m.mark[i - 1] == Mark::kLoneEsc) {
      Check(!own.empty() && own.front() == esc, "a lone ESC is the Esc key");
      own.erase(own.begin());
    }
    const auto b = static_cast<unsigned char>(in[i]);
    switch (m.mark[i]) {
      case Mark::kInside:
      case Mark::kLoneEsc:
        Check(own.empty(), "nothing comes out in the middle of a sequence");
        break;
      case Mark::kLast:
        Check(own.size() <= 1, "a sequence is at most one key");
        if (!own.empty() && Printable(own[0])) {
          // Only the keypad in application mode types characters: ESC O j to ESC O y give
          // * + , - . / 0-9, the final byte less 0x40.
          Check(
              m.ss3[i] && In(b, 'j', 'y') && own[0] == std::string(1, static_cast<char>(b - 0x40)),
              "no byte inside an escape sequence comes out as a printable key");
        }
        break;
      case Mark::kGround:
        if (In(b, 0x20, 0x7E) || (!utf8 && b >= 0x80)) {
          Check(own == Keys{std::string(1, static_cast<char>(b))},
                "a printable byte on the ground is its own key");
        } else if (b == '\r') {
          Check(own == Keys{enter}, "CR is Enter");
        } else if (b == '\n') {
          const bool afterCr = i > 0 && in[i - 1] == '\r' && m.mark[i - 1] == Mark::kGround;
          Check(own == (afterCr ? Keys{} : Keys{enter}), "LF is Enter, and CR LF is one Enter");
        }
        break;
    }
  }
  // What an unfinished sequence at the end settles into: Esc, Alt+O or nothing.
  Check(settled.size() <= 1, "the end settles at most one key");
  for (const std::string& key : settled)
    Check(!Printable(key), "an unfinished sequence never comes out as a printable key");
  return 0;
}
