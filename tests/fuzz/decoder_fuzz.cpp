// The key decoder against a reference model of its own. The model speaks the PC's codes, and each
// key the decoder gives is taken as its code (pc_code.h), so a key with no code never matches. The
// input is read as a list of things a terminal may send, each with the keys it must give:
// - the key sequences of xterm, rxvt, tmux and the Linux console (arrows, Home, End, PgUp, PgDn,
//   Ins, Del, F1-F12 with their modifiers, Shift+Tab, the keypad in application mode, Alt with a
//   key), and the Esc key alone, ended by the timeout;
// - plain bytes (never ESC) and UTF-8 characters, which the model decodes itself: control bytes,
//   CR LF as one Enter, the erase character, and in UTF-8 every well-formed character to its code
//   page 437 byte; a byte that begins none, a character broken or cut short and one that code
//   page 437 lacks each type nothing;
// - garbage that starts with ESC, where the only demand is that it leaves the keys after it alone:
//   its own keys are what a fresh decoder makes of it;
// - cursor-position reports (ESC [ row ; col R), taken out of the bytes with TakePositionReport
//   before they are decoded, as the console waits for one, and invisible to the keys;
// - reads cut anywhere, the timeout expiring at a cut or not; an expired cut inside a sequence
//   settles its start (a lone ESC is Esc, ESC O is Alt+O, the rest is dropped) and the bytes after
//   it are keys of their own.
// The bytes are decoded as the input cuts them and again one byte at a time; both must give the
// model's keys.
//
// Input: a flags byte (bit 0 UTF-8, bit 1 keys come as typed lines, bit 2 the erase character is
// Backspace rather than DEL), then items: a byte choosing the kind, and the bytes each kind reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codes.h"
#include "cp437.h"
#include "key_decoder.h"
#include "pc_code.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

using Keys = std::vector<std::string>;
using Report = std::pair<int, int>;

constexpr char kEscChar = 0x1B;
// What types nothing: a key without a PC code.
const std::string kTypesNothing =
    console::PcCode(console::NamedKey(console::KeyName::kTypesNothing));
constexpr int kNo = -1;  // no PC code

std::string Ext(int code) {
  return std::string{'\0', static_cast<char>(code)};
}
std::string Char(int c) {
  return std::string(1, static_cast<char>(c));
}

// A key's PC codes plain, with Shift, with Ctrl and with Alt (kNo: that combination gives
// nothing). The PC's own scan codes: Shift leaves the cursor keys as they are.
struct Codes {
  int plain, shift, ctrl, alt;
};
constexpr Codes kUp{72, 72, kNo, kNo}, kDown{80, 80, kNo, kNo}, kRight{77, 77, 116, kNo},
    kLeft{75, 75, 115, kNo}, kHome{71, 71, 119, kNo}, kEnd{79, 79, 117, kNo},
    kPgUp{73, 73, 132, kNo}, kPgDn{81, 81, 118, kNo}, kIns{82, 82, kNo, kNo},
    kDel{83, 83, kNo, kNo};
Codes F(int n) {  // F1 to F12
  if (n <= 10) return {58 + n, 83 + n, 93 + n, 103 + n};
  return {122 + n, 124 + n, 126 + n, 128 + n};
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, which changes nothing
// here); Alt counts before Ctrl, Ctrl before Shift.
std::optional<std::string> WithModifier(const Codes& c, int m, bool character = false) {
  if (m < 1 || m > 16) return std::nullopt;
  const int bits = m - 1;
  const int code = (bits & 2) ? c.alt : (bits & 4) ? c.ctrl : (bits & 1) ? c.shift : c.plain;
  if (code == kNo) return std::nullopt;
  return character ? Char(code) : Ext(code);
}

// The model of what the decoder makes of bytes other than ESC, and the keys so far.
class Model {
 public:
  Model(bool utf8, bool lines, unsigned char erase) : utf8_(utf8), lines_(lines), erase_(erase) {}

  void Byte(unsigned char b) {
    if (need_ > 0) {
      if (b >= lo_ && b <= hi_) {
        code_ = code_ << 6 | (b & 0x3F);
        lo_ = 0x80, hi_ = 0xBF;
        if (--need_ == 0) Character(code_);
        return;
      }
      need_ = 0;  // a broken character types nothing; b stands on its own
      keys.push_back(kTypesNothing);
    }
    const bool afterCr = afterCr_;
    afterCr_ = b == '\r';
    if (b == '\r') {
      keys.push_back(Char(key::kEnter));
    } else if (b == '\n') {
      if (!afterCr) keys.push_back(Char(key::kEnter));
    } else if (b == 0) {
      keys.push_back(Ext(scan::kCtrl2));
    } else if (b == key::kBackspace || b == erase_) {
      keys.push_back(Char(key::kBackspace));
    } else if (b >= 0x80 && utf8_) {
      Lead(b);
    } else {
      keys.push_back(Char(b));
    }
  }
  // An ESC starts something: a character begun types nothing, and a line feed after it is Enter.
  void Escape() {
    CutShort();
    afterCr_ = false;
  }
  // The timeout has expired: a character begun types nothing.
  void Expire() { CutShort(); }
  bool Lines() const { return lines_; }
  bool Pending() const { return need_ > 0; }
  void SetAfterCr(bool on) { afterCr_ = on; }

  Keys keys;
  // The code point of the last character completed, for the generator's own check.
  char32_t last = 0;

 private:
  void Lead(unsigned char b) {
    // The lead byte gives the length and the range of the second byte (no overlong form, no
    // surrogate, nothing past U+10FFFF).
    lo_ = 0x80, hi_ = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need_ = 1, code_ = b - 0xC0u;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need_ = 2, code_ = b - 0xE0u;
      if (b == 0xE0) lo_ = 0xA0;
      if (b == 0xED) hi_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need_ = 3, code_ = b - 0xF0u;
      if (b == 0xF0) lo_ = 0x90;
      if (b == 0xF4) hi_ = 0x8F;
    } else {  // a byte that begins no character
      keys.push_back(kTypesNothing);
    }
  }
  void CutShort() {
    if (need_ > 0) keys.push_back(kTypesNothing);
    need_ = 0;
  }
  void Character(char32_t cp) {
    last = cp;
    // What the terminal's character types: the code page 437 byte from 128 up that shows it.
    for (int b = 0x80; b <= 0xFF; ++b)
      if (console::kCp437[static_cast<std::size_t>(b)] == cp) return keys.push_back(Char(b));
    keys.push_back(kTypesNothing);
  }

  bool utf8_, lines_;
  unsigned char erase_;
  bool afterCr_ = false;
  int need_ = 0;
  char32_t code_ = 0;
  unsigned char lo_ = 0x80, hi_ = 0xBF;
};

std::string Utf8Of(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 + (cp >> 6));
    s += static_cast<char>(0x80 + (cp & 63));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 + (cp >> 12));
    s += static_cast<char>(0x80 + (cp >> 6 & 63));
    s += static_cast<char>(0x80 + (cp & 63));
  } else {
    s += static_cast<char>(0xF0 + (cp >> 18));
    s += static_cast<char>(0x80 + (cp >> 12 & 63));
    s += static_cast<char>(0x80 + (cp >> 6 & 63));
    s += static_cast<char>(0x80 + (cp & 63));
  }
  return s;
}

// What the decoder is given: bytes, a decode with the timeout expired or not, or a look for a
// position report, which must find the one given or, when none is given, nothing.
struct Event {
  enum Kind { kFeed, kDecode, kReport } kind;
  std::string bytes{};
  bool expired = false;
  std::optional<Report> report{};
  bool inReport = false;  // bytes of a report: no decode until it is taken
};

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  unsigned char Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

// Turns the input into events and the model's keys.
class Builder {
 public:
  Builder(Input& in, Model& model, bool utf8, unsigned char erase)
      : in_(in), model_(model), utf8_(utf8), erase_(erase) {}

  void Build() {
    while (!in_.Empty()) Item(in_.Next() % 12);
    ResolveGarbage(true);
    events.push_back({.kind = Event::kDecode, .expired = true});
    model_.Expire();  // a character begun and never ended types nothing
  }

  std::vector<Event> events;

 private:
  void Item(int kind) {
    switch (kind) {
      case 0:
        return LetterKey();
      case 1:
        return NumberedKey();
      case 2: {  // the Linux console's F1-F5; F and on name nothing
        const char c = static_cast<char>('A' + in_.Next() % 8);
        return Sequence(std::string("\x1b[[") + c,
                        c <= 'E' ? std::optional(Ext(F(c - 'A' + 1).plain)) : std::nullopt);
      }
      case 3: {  // the keypad in application mode: Enter, * + , - . / and the digits
        static constexpr std::string_view kFinals = "Mjklmnopqrstuvwxy",
                                          kTyped = "\r*+,-./0123456789";
        const std::size_t i = in_.Next() % kFinals.size();
        return Sequence(std::string("\x1bO") + kFinals[i], Char(kTyped[i]));
      }
      case 4:
        return Sequence("\x1b[Z", Ext(scan::kShiftTab));
      case 5:
        return AltKey();
      case 6: {  // Esc alone: the timeout tells it from a sequence
        ResolveGarbage(false);
        model_.Escape();
        events.push_back({.kind = Event::kFeed, .bytes = "\x1b"});
        events.push_back({.kind = Event::kDecode, .expired = true});
        model_.keys.push_back(Char(key::kEsc));
        return;
      }
      case 7:
        return PositionReport();
      case 8: {  // plain bytes, never ESC
        std::string bytes;
        for (int n = in_.Next() % 8 + 1; n > 0 && !in_.Empty(); --n) {
          const unsigned char b = in_.Next();
          if (b != kEscChar) bytes += static_cast<char>(b);
        }
        return Plain(bytes);
      }
      case 9:
        return Utf8Character();
      case 10:
        return Garbage();
      default: {  // a read ends here, the timeout expired or not
        const bool expired = in_.Next() & 1;
        if (expired) {
          ResolveGarbage(true);
          model_.Expire();
        }
        events.push_back({.kind = Event::kDecode, .expired = expired});
        return;
      }
    }
  }

  void LetterKey() {
    static constexpr std::string_view kFinals = "ABCDHFPQRS";
    const Codes codes[] = {kUp, kDown, kRight, kLeft, kHome, kEnd, F(1), F(2), F(3), F(4)};
    const std::size_t i = in_.Next() % kFinals.size();
    const int form = in_.Next() % 4;
    const int m = in_.Next() % 18;
    const char final = kFinals[i];
    switch (form) {
      case 0:
        return Sequence(std::string("\x1b[") + final, WithModifier(codes[i], 1));
      case 1:
        return Sequence(std::string("\x1bO") + final, WithModifier(codes[i], 1));
      case 2:
        return Sequence("\x1b[1;" + std::to_string(m) + final, WithModifier(codes[i], m));
      default:
        return Sequence("\x1bO" + std::to_string(m) + final, WithModifier(codes[i], m));
    }
  }

  void NumberedKey() {
    // The numbers of ESC [ n ~, some of which name nothing.
    static constexpr int kNumbers[] = {1,  2,  3,  4,  5,  6,  7,  8, 11, 12, 13, 14, 15,
                                       17, 18, 19, 20, 21, 23, 24, 0, 9,  10, 16, 22, 25};
    const int n = kNumbers[in_.Next() % std::size(kNumbers)];
    std::optional<Codes> codes;
    switch (n) {
      case 1:
      case 7:
        codes = kHome;
        break;
      case 2:
        codes = kIns;
        break;
      case 3:
        codes = kDel;
        break;
      case 4:
      case 8:
        codes = kEnd;
        break;
      case 5:
        codes = kPgUp;
        break;
      case 6:
        codes = kPgDn;
        break;
      case 11:
      case 12:
      case 13:
      case 14:
      case 15:
        codes = F(n - 10);
        break;
      case 17:
      case 18:
      case 19:
      case 20:
      case 21:
        codes = F(n - 11);
        break;
      case 23:
      case 24:
        codes = F(n - 12);
        break;
      default:
        break;
    }
    const int form = in_.Next() % 5;
    const int m = in_.Next() % 18;
    const std::string start = "\x1b[" + std::to_string(n);
    const auto key = [&](int modifier) {
      return codes ? WithModifier(*codes, modifier) : std::nullopt;
    };
    // rxvt's forms ($ Shift, ^ Ctrl, @ Ctrl+Shift) are sent for the keys that xterm numbers from
    // 2 up only: 1 and 4 are the Linux console's Home and End.
    const bool rxvt = n != 1 && n != 4;
    switch (form) {
      case 0:
        return Sequence(start + "~", key(1));
      case 1:
        return Sequence(start + ";" + std::to_string(m) + "~", key(m));
      case 2:
        return Sequence(start + "$", rxvt ? key(2) : std::nullopt);
      case 3:
        return Sequence(start + "^", rxvt ? key(5) : std::nullopt);
      default:
        return Sequence(start + "@", rxvt ? key(6) : std::nullopt);
    }
  }

  // ESC and a key: Alt with a letter or a key of the digit row; no key for anything else. When
  // keys come as typed lines, ESC before the line's end is the Esc key and then that end.
  void AltKey() {
    unsigned char c = in_.Next() & 0x7F;
    if (c == kEscChar || c == '[' || c == 'O') c = 'o';
    const std::string bytes{kEscChar, static_cast<char>(c)};
    if (model_.Lines() && (c == '\r' || c == '\n')) {
      return Sequence(bytes, Char(key::kEsc), {Char(key::kEnter)}, c == '\r');
    }
    static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm",
                                                 "1234567890-="};
    static constexpr int kFirst[] = {16, 30, 44, 120};
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (int r = 0; r < 4; ++r)
      if (const std::size_t at = kRows[r].find(lower); c != 0 && at != std::string_view::npos)
        return Sequence(bytes, Ext(kFirst[r] + static_cast<int>(at)));
    return Sequence(bytes, std::nullopt);
  }

  // A complete sequence that starts with ESC and its key (if any), more keys after it, and whether
  // it ends with a CR that a line feed after it joins. The next input byte may cut it.
  void Sequence(const std::string& bytes, std::optional<std::string> key, Keys more = {},
                bool endsInCr = false) {
    ResolveGarbage(false);
    model_.Escape();
    const unsigned char cut = in_.Next();
    const std::size_t k = cut % bytes.size();
    const bool expired = cut & 0x80;
    if (k == 0) {
      events.push_back({.kind = Event::kFeed, .bytes = bytes});
    } else {
      events.push_back({.kind = Event::kFeed, .bytes = bytes.substr(0, k)});
      events.push_back({.kind = Event::kDecode, .expired = expired});
      events.push_back({.kind = Event::kFeed, .bytes = bytes.substr(k)});
    }
    if (k == 0 || !expired) {
      if (key) model_.keys.push_back(*key);
      for (std::string& m : more) model_.keys.push_back(std::move(m));
      model_.SetAfterCr(endsInCr);
      return;
    }
    // The timeout cut the sequence short: its start settles, the rest are keys of their own.
    if (k == 1) model_.keys.push_back(Char(key::kEsc));
    if (k == 2 && bytes[1] == 'O') model_.keys.push_back(Ext(24));  // Alt+O
    for (std::size_t i = k; i < bytes.size(); ++i)
      model_.Byte(static_cast<unsigned char>(bytes[i]));
  }

  void Plain(const std::string& bytes) {
    if (bytes.empty()) return;
    ResolveGarbage(true);
    events.push_back({.kind = Event::kFeed, .bytes = bytes});
    for (const char c : bytes) model_.Byte(static_cast<unsigned char>(c));
  }

  void Utf8Character() {
    const unsigned char a = in_.Next(), b = in_.Next(), c = in_.Next();
    char32_t cp;
    if (a & 0x80) {
      cp = console::kCp437[a];  // a character that code page 437 has, mostly from 128 up
    } else {
      cp = static_cast<char32_t>((a & 0x1F) << 16 | b << 8 | c) % 0x110000;
      if (cp >= 0xD800 && cp <= 0xDFFF) cp -= 0x800;  // no surrogates
      if (cp < 0x80) cp += 0x80;
    }
    const bool fresh = !model_.Pending();
    Plain(Utf8Of(cp));
    // The model's own decoder reads the character back as the code point it was made from, when
    // no character was left unfinished before it.
    if (utf8_ && fresh) Check(model_.last == cp, "the model decodes what it encoded");
  }

  // ESC and up to 8 bytes of anything but CR (so no line end waits on a line feed after it) and
  // "R" (so no position report is made of it).
  void Garbage() {
    ResolveGarbage(false);
    model_.Escape();
    std::string bytes(1, kEscChar);
    for (int n = in_.Next() % 9; n > 0 && !in_.Empty(); --n) {
      const unsigned char b = in_.Next();
      if (b != '\r' && b != 'R') bytes += static_cast<char>(b);
    }
    events.push_back({.kind = Event::kFeed, .bytes = bytes});
    garbage_ = bytes;
  }

  // The keys that garbage gives, by a decoder of its own, once what follows it is known: ESC
  // (another sequence), or the timeout.
  void ResolveGarbage(bool expired) {
    if (!garbage_) return;
    console::KeyDecoder d(utf8_, erase_);
    d.SetTypedAsLines(model_.Lines());
    d.Feed(*garbage_);
    if (!expired) d.Feed("\x1b");
    d.Decode(expired);
    Keys keys;
    while (d.Ready()) keys.push_back(console::PcCode(d.Take()));
    model_.keys.insert(model_.keys.end(), keys.begin(), keys.end());
    garbage_.reset();
    if (expired) {
      events.push_back({.kind = Event::kDecode, .expired = true});
      model_.Expire();
    }
  }

  void PositionReport() {
    const int row = in_.Next() << 8 | in_.Next(), col = in_.Next() << 8 | in_.Next();
    const std::string bytes = "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "R";
    const std::size_t k = in_.Next() % bytes.size();
    // What came before is decoded first: a key sequence of the same form (ESC [ 1 ; 2 R is
    // Shift+F3) read in the same breath is not told apart.
    events.push_back({.kind = Event::kDecode, .expired = false});
    if (k > 0) {
      events.push_back({.kind = Event::kFeed, .bytes = bytes.substr(0, k), .inReport = true});
      events.push_back({.kind = Event::kReport});
    }
    events.push_back({.kind = Event::kFeed, .bytes = bytes.substr(k), .inReport = true});
    events.push_back({.kind = Event::kReport, .report = Report{row, col}});
  }

 private:
  Input& in_;
  Model& model_;
  bool utf8_;
  unsigned char erase_;
  std::optional<std::string> garbage_;
};

void TakeAll(console::KeyDecoder& d, Keys& keys) {
  while (d.Ready()) keys.push_back(console::PcCode(d.Take()));
}

void LookForReport(console::KeyDecoder& d, const std::optional<Report>& want) {
  const std::optional<Report> got = d.TakePositionReport();
  Check(got == want, want ? "the position report is found" : "no position report before its end");
}

Keys Run(const std::vector<Event>& events, bool utf8, bool lines, unsigned char erase,
         bool byteWise) {
  console::KeyDecoder d(utf8, erase);
  d.SetTypedAsLines(lines);
  Keys keys;
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::kFeed:
        if (!byteWise) {
          d.Feed(e.bytes);
          break;
        }
        for (std::size_t i = 0; i < e.bytes.size(); ++i) {
          d.Feed(e.bytes.substr(i, 1));
          if (!e.inReport) {
            d.Decode(false);
            TakeAll(d, keys);
          } else if (i + 1 < e.bytes.size()) {
            LookForReport(d, std::nullopt);
          }
        }
        break;
      case Event::kDecode:
        d.Decode(e.expired);
        TakeAll(d, keys);
        break;
      case Event::kReport:
        LookForReport(d, e.report);
        break;
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned char flags = data[0];
  const bool utf8 = flags & 1, lines = flags & 2;
  const unsigned char erase = (flags & 4) ? key::kBackspace : 0x7F;
  Input in(data + 1, size - 1);
  Model model(utf8, lines, erase);
  Builder builder(in, model, utf8, erase);
  builder.Build();
  Check(Run(builder.events, utf8, lines, erase, false) == model.keys,
        "the keys of the reads as cut are the model's");
  Check(Run(builder.events, utf8, lines, erase, true) == model.keys,
        "the keys of the bytes one at a time are the model's");
  return 0;
}
