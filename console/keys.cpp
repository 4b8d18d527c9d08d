/*
 * Decoding works on the bytes at the front of pending_: Decode asks DecodeOne for one key, erases
 * the bytes it reports as used and queues the key text if there is any. DecodeOne hands escape
 * sequences and UTF-8 characters to their own helpers, which are const and leave all changes of
 * state to Decode. A result of 0 bytes means that the rest has not come, so the same bytes are
 * looked at again from the start on the next call. TakePositionReport works on the same buffer and
 * has to run before Decode, which would consume the reply as a key sequence.
 */
#include "keys.h"

#include <array>
#include <cctype>
#include <cstring>

#include "cp437.h"

namespace console {

namespace {

constexpr char kEsc = 0x1B;

// The PC codes of one terminal key, plain and with one modifier; 0 where the PC has no code that
// the keyboard delivers (that combination is skipped).
struct KeyCodes {
  int plain, shift, ctrl, alt;
};

constexpr KeyCodes kUp{72, 72, 0, 0}, kDown{80, 80, 0, 0}, kRight{77, 77, 116, 0},
    kLeft{75, 75, 115, 0}, kHome{71, 71, 119, 0}, kEnd{79, 79, 117, 0}, kPgUp{73, 73, 132, 0},
    kPgDn{81, 81, 118, 0}, kIns{82, 82, 0, 0}, kDel{83, 83, 0, 0};

// F1 to F10 lie in runs of ten, F11 and F12 in pairs: FKey(5) gives 63, 88, 98, 108 and FKey(11)
// gives 133, 135, 137, 139.
constexpr KeyCodes FKey(int n) {  // n = 1..12
  if (n <= 10) return {58 + n, 83 + n, 93 + n, 103 + n};
  return {122 + n, 124 + n, 126 + n, 128 + n};
}

// The keys that end in a letter: ESC [ X, ESC [ 1 ; m X and ESC O X.
const KeyCodes* LetterKey(char final) {
  // Static, because the caller gets a pointer into these tables after the function has returned.
  static constexpr KeyCodes kF1 = FKey(1), kF2 = FKey(2), kF3 = FKey(3), kF4 = FKey(4);
  switch (final) {
    case 'A':
      return &kUp;
    case 'B':
      return &kDown;
    case 'C':
      return &kRight;
    case 'D':
      return &kLeft;
    case 'H':
      return &kHome;
    case 'F':
      return &kEnd;
    case 'P':
      return &kF1;
    case 'Q':
      return &kF2;
    case 'R':
      return &kF3;
    case 'S':
      return &kF4;
    default:
      return nullptr;
  }
}

// The keys of the form ESC [ n ~ and ESC [ n ; m ~.
const KeyCodes* TildeKey(int n) {
  static constexpr std::array<KeyCodes, 12> kF = {FKey(1), FKey(2),  FKey(3),  FKey(4),
                                                  FKey(5), FKey(6),  FKey(7),  FKey(8),
                                                  FKey(9), FKey(10), FKey(11), FKey(12)};
  switch (n) {
    case 1:
    case 7:
      return &kHome;
    case 2:
      return &kIns;
    case 3:
      return &kDel;
    case 4:
    case 8:
      return &kEnd;
    case 5:
      return &kPgUp;
    case 6:
      return &kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // The numbers skip 16 and 22, so the offset grows by one after each gap: 15 gives kF[4]
      // (F5), 17 gives kF[5] (F6), 23 gives kF[10] (F11).
      return &kF[n - 11];
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return &kF[n - 12];
    case 23:
    case 24:
      return &kF[n - 13];
    default:
      return nullptr;
  }
}

// Codes above 127, such as 133 for F11, keep only their bit pattern where char is signed; a reader
// has to go through unsigned char.
std::string Extended(int scan) {
  std::string key(2, '\0');
  key[1] = static_cast<char>(scan);
  return key;
}

// modifiers as xterm counts them: m - 1 = Shift 1 + Alt 2 + Ctrl 4. Alt wins over Ctrl, Ctrl
// over Shift, as on the PC keyboard.
std::string WithModifiers(const KeyCodes& key, int m) {
  // For example m = 6 gives 5, Shift and Ctrl, and the Ctrl code is taken. Bit 8 is not tested, so
  // m = 9 counts as the plain key.
  const int mods = m - 1;
  int code = key.plain;
  if (mods & 2)
    code = key.alt;
  else if (mods & 4)
    code = key.ctrl;
  else if (mods & 1)
    code = key.shift;
  return code ? Extended(code) : std::string();
}

// Alt + a letter or a digit key of the main block.
int AltCode(unsigned char c) {
  static constexpr const char* kRowQ = "qwertyuiop";      // 16-25
  static constexpr const char* kRowA = "asdfghjkl";       // 30-38
  static constexpr const char* kRowZ = "zxcvbnm";         // 44-50
  static constexpr const char* kDigits = "1234567890-=";  // 120-131
  const char lower = static_cast<char>(std::tolower(c));
  if (std::isalpha(c)) {
    if (const char* p = std::strchr(kRowQ, lower)) return 16 + static_cast<int>(p - kRowQ);
    if (const char* p = std::strchr(kRowA, lower)) return 30 + static_cast<int>(p - kRowA);
    if (const char* p = std::strchr(kRowZ, lower)) return 44 + static_cast<int>(p - kRowZ);
  }
  // strchr also finds the terminating zero, so without this test a 0 byte would yield 132.
  if (c != 0)
    if (const char* p = std::strchr(kDigits, c)) return 120 + static_cast<int>(p - kDigits);
  return 0;
}

}  // namespace

// Call only when Ready() is true: front() on an empty deque is undefined.
std::string KeyDecoder::Take() {
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::Decode(bool expired) {
  while (!pending_.empty()) {
    std::string key;
    const std::size_t used = DecodeOne(expired, key);
    // The loop ends only here or when the buffer is empty; any other result is at least 1, so
    // every round makes progress.
    if (used == 0) return;
    pending_.erase(0, used);
    if (!key.empty()) keys_.push_back(std::move(key));
  }
}

std::size_t KeyDecoder::DecodeOne(bool expired, std::string& key) const {
  const auto b = static_cast<unsigned char>(pending_[0]);
  if (b == kEsc) return DecodeEscape(expired, key);
  if (b == 0) {
    // A lone character 0 would read as the start of an extended key, so the NUL byte becomes one
    // itself.
    key = Extended(3);
  } else if (b == erase_ || b == 8) {
    key.assign(1, 8);
  } else if (b >= 0x80 && utf8_) {
    return DecodeUtf8(expired, key);
  } else {
    key = std::string(1, static_cast<char>(b));
  }
  return 1;
}

std::size_t KeyDecoder::DecodeEscape(bool expired, std::string& key) const {
  const std::size_t n = pending_.size();
  if (n == 1) {
    if (!expired) return 0;
    key.assign(1, kEsc);
    return 1;
  }
  const auto c = static_cast<unsigned char>(pending_[1]);
  if (c == '[') {
    if (n >= 3 && pending_[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A-E
      if (n == 3) return expired ? 3 : 0;
      const char f = pending_[3];
      if (f >= 'A' && f <= 'E') key = Extended(59 + (f - 'A'));
      return 4;
    }
    // A control sequence: parameter bytes, intermediate bytes, one final byte.
    std::size_t i = 2;
    while (i < n && pending_[i] >= 0x30 && pending_[i] <= 0x3F) ++i;
    const std::size_t paramsEnd = i;
    while (i < n && pending_[i] >= 0x20 && pending_[i] <= 0x2F) ++i;
    // No final byte yet: wait, or once expired drop the whole buffer, which holds nothing but this
    // sequence.
    if (i == n) return expired ? n : 0;
    const char final = pending_[i];
    // The byte at i is not consumed, so a CR that cuts off a sequence is still decoded as a key in
    // the next round.
    if (final < 0x40 || final > 0x7E) return i;  // broken off: drop what came so far
    const std::string params = pending_.substr(2, paramsEnd - 2);
    if (paramsEnd != i) return i + 1;  // intermediate bytes: nothing we know
    // -1 stands for no parameters at all, 1 for no modifier. ESC [ 1 ; 5 C gives p1 = 1 and p2 =
    // 5, hence Ctrl and code 116, with 6 bytes used.
    int p1 = -1, p2 = 1;
    if (!params.empty()) {
      const auto semi = params.find(';');
      const std::string a = params.substr(0, semi),
                        b = semi == std::string::npos ? "" : params.substr(semi + 1);
      // The limit of three digits keeps std::stoi in range, and a second ";" fails the digit test
      // on b. A rejected sequence is consumed with its final byte, so none of it shows up as typed
      // characters.
      if (a.empty() || a.find_first_not_of("0123456789") != std::string::npos || a.size() > 3 ||
          b.find_first_not_of("0123456789") != std::string::npos || b.size() > 3 ||
          (semi != std::string::npos && b.empty()))
        return i + 1;
      p1 = std::stoi(a);
      if (!b.empty()) p2 = std::stoi(b);
    }
    if (p2 < 1 || p2 > 16) return i + 1;
    if (final == '~') {
      if (const KeyCodes* k = p1 >= 0 ? TildeKey(p1) : nullptr) key = WithModifiers(*k, p2);
    } else if (final == 'Z') {
      if (params.empty()) key = Extended(15);
    } else if (p1 == -1 || p1 == 1) {
      if (const KeyCodes* k = LetterKey(final)) key = WithModifiers(*k, p2);
    }
    return i + 1;
  }
  if (c == 'O') {
    if (n == 2) {
      if (!expired) return 0;
      key = Extended(AltCode('o'));
      return 2;
    }
    // The third byte is consumed even when it names no key.
    if (const KeyCodes* k = LetterKey(pending_[2])) key = Extended(k->plain);
    return 3;
  }
  if (c == kEsc || c >= 0x80) {  // Esc, then a key of its own
    key.assign(1, kEsc);
    // Only the first ESC is used; the byte after it stays and starts the next round.
    return 1;
  }
  if (const int alt = AltCode(c)) key = Extended(alt);
  return 2;
}

std::size_t KeyDecoder::DecodeUtf8(bool expired, std::string& key) const {
  const auto b = static_cast<unsigned char>(pending_[0]);
  // C0, C1 and F5 to FF never occur in valid UTF-8, and 80 to BF only continue a character, so
  // they get length 0.
  std::size_t len = b >= 0xF0 && b <= 0xF4   ? 4
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xC2 && b <= 0xDF ? 2
                                             : 0;
  if (len == 0) return 1;  // not the start of a character
  char32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= pending_.size()) return expired ? i : 0;
    const auto cb = static_cast<unsigned char>(pending_[i]);
    // The byte at i stays in the buffer, since it may begin a key of its own.
    if ((cb & 0xC0) != 0x80) return i;  // broken character: drop its start
    cp = (cp << 6) | (cb & 0x3F);
  }
  // A character without a CP437 code gives no key, but its bytes are consumed all the same.
  if (const int code = Cp437FromUnicode(cp); code >= 0)
    key = std::string(1, static_cast<char>(code));
  return len;
}

// Bytes before and after the reply stay for Decode, and an incomplete reply stays to be found
// after a later Feed. Left to Decode, ESC [ 1 ; 5 R would come out as Ctrl+F3.
std::optional<std::pair<int, int>> KeyDecoder::TakePositionReport() {
  for (std::size_t at = pending_.find("\x1b["); at != std::string::npos;
       at = pending_.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    int row = 0, col = 0;
    std::size_t digits = 0;
    // At most five digits are read, so the number cannot overflow; a sixth fails the test for ";"
    // and the search moves to the next ESC [.
    while (i < pending_.size() && std::isdigit(static_cast<unsigned char>(pending_[i])) &&
           digits < 5)
      row = row * 10 + (pending_[i++] - '0'), ++digits;
    if (digits == 0 || i >= pending_.size() || pending_[i] != ';') continue;
    ++i;
    digits = 0;
    while (i < pending_.size() && std::isdigit(static_cast<unsigned char>(pending_[i])) &&
           digits < 5)
      col = col * 10 + (pending_[i++] - '0'), ++digits;
    if (digits == 0 || i >= pending_.size() || pending_[i] != 'R') continue;
    pending_.erase(at, i + 1 - at);
    return std::make_pair(row, col);
  }
  return std::nullopt;
}

}  // namespace console
