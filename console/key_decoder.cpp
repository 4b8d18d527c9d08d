#include "key_decoder.h"

#include <cctype>
#include <string_view>

#include "codes.h"
#include "cp437.h"

namespace console {

namespace {

constexpr unsigned char kEscByte = 0x1B;
constexpr unsigned char kLineFeed = 0x0A;
// A parameter is read to this many digits; longer ones name nothing.
constexpr int kMaxDigits = 5;
// Key numbers and modifiers are written with at most this many digits.
constexpr int kMaxKeyDigits = 3;

// The PC codes of one terminal key, plain and with one modifier; kNone where the PC has no code
// that the keyboard delivers (that combination is skipped).
constexpr int kNone = 0;
struct KeyCodes {
  int plain, shift, ctrl, alt;
};

constexpr KeyCodes Moving(int plain, int ctrl) {
  return {plain, plain, ctrl, kNone};
}
constexpr KeyCodes FKey(int n) {  // n = 1..12
  if (n <= 10)
    return {scan::kF1 + n - 1, scan::kShiftF1 + n - 1, scan::kCtrlF1 + n - 1, scan::kAltF1 + n - 1};
  return {scan::kF11 + n - 11, scan::kShiftF11 + n - 11, scan::kCtrlF11 + n - 11,
          scan::kAltF11 + n - 11};
}
// A key of the keypad that types a character; Shift leaves it as it is.
constexpr KeyCodes Typed(int ch) {
  return {ch, ch, kNone, kNone};
}

constexpr KeyCodes kUpKey = Moving(scan::kUp, kNone), kDownKey = Moving(scan::kDown, kNone),
                   kRightKey = Moving(scan::kRight, scan::kCtrlRight),
                   kLeftKey = Moving(scan::kLeft, scan::kCtrlLeft),
                   kHomeKey = Moving(scan::kHome, scan::kCtrlHome),
                   kEndKey = Moving(scan::kEnd, scan::kCtrlEnd),
                   kPgUpKey = Moving(scan::kPgUp, scan::kCtrlPgUp),
                   kPgDnKey = Moving(scan::kPgDn, scan::kCtrlPgDn),
                   kInsKey = Moving(scan::kIns, kNone), kDelKey = Moving(scan::kDel, kNone);

// The forms a row is written in; a row may take several.
enum Form : unsigned {
  kCsiFinal = 1 << 0,   // ESC [ X, and ESC [ 1 ; m X with modifiers
  kSs3Final = 1 << 1,   // ESC O X, and ESC O m X or ESC O 1 ; m X with modifiers
  kCsiBare = 1 << 2,    // ESC [ X without parameters only
  kNumbered = 1 << 3,   // ESC [ n ~, and ESC [ n ; m ~ with modifiers
  kRxvt = 1 << 4,       // ESC [ n $ (Shift), ESC [ n ^ (Ctrl), ESC [ n @ (Ctrl+Shift)
  kLinuxFinal = 1 << 5  // ESC [ [ X, the Linux console's F1-F5
};

struct KeyRow {
  unsigned forms;
  int id;  // the final byte, or the number n
  KeyCodes codes;
  bool character = false;  // the codes are characters, not scan codes
};

constexpr unsigned kLetter = kCsiFinal | kSs3Final;
constexpr unsigned kTilde = kNumbered | kRxvt;

constexpr KeyRow kKeyRows[] = {
    {.forms = kLetter, .id = 'A', .codes = kUpKey},
    {.forms = kLetter, .id = 'B', .codes = kDownKey},
    {.forms = kLetter, .id = 'C', .codes = kRightKey},
    {.forms = kLetter, .id = 'D', .codes = kLeftKey},
    {.forms = kLetter, .id = 'H', .codes = kHomeKey},
    {.forms = kLetter, .id = 'F', .codes = kEndKey},
    {.forms = kLetter, .id = 'P', .codes = FKey(1)},
    {.forms = kLetter, .id = 'Q', .codes = FKey(2)},
    {.forms = kLetter, .id = 'R', .codes = FKey(3)},
    {.forms = kLetter, .id = 'S', .codes = FKey(4)},
    {.forms = kCsiBare, .id = 'Z', .codes = {scan::kShiftTab, kNone, kNone, kNone}},
    {.forms = kLinuxFinal, .id = 'A', .codes = FKey(1)},
    {.forms = kLinuxFinal, .id = 'B', .codes = FKey(2)},
    {.forms = kLinuxFinal, .id = 'C', .codes = FKey(3)},
    {.forms = kLinuxFinal, .id = 'D', .codes = FKey(4)},
    {.forms = kLinuxFinal, .id = 'E', .codes = FKey(5)},
    {.forms = kNumbered, .id = 1, .codes = kHomeKey},
    {.forms = kTilde, .id = 2, .codes = kInsKey},
    {.forms = kTilde, .id = 3, .codes = kDelKey},
    {.forms = kNumbered, .id = 4, .codes = kEndKey},
    {.forms = kTilde, .id = 5, .codes = kPgUpKey},
    {.forms = kTilde, .id = 6, .codes = kPgDnKey},
    {.forms = kTilde, .id = 7, .codes = kHomeKey},
    {.forms = kTilde, .id = 8, .codes = kEndKey},
    {.forms = kTilde, .id = 11, .codes = FKey(1)},
    {.forms = kTilde, .id = 12, .codes = FKey(2)},
    {.forms = kTilde, .id = 13, .codes = FKey(3)},
    {.forms = kTilde, .id = 14, .codes = FKey(4)},
    {.forms = kTilde, .id = 15, .codes = FKey(5)},
    {.forms = kTilde, .id = 17, .codes = FKey(6)},
    {.forms = kTilde, .id = 18, .codes = FKey(7)},
    {.forms = kTilde, .id = 19, .codes = FKey(8)},
    {.forms = kTilde, .id = 20, .codes = FKey(9)},
    {.forms = kTilde, .id = 21, .codes = FKey(10)},
    {.forms = kTilde, .id = 23, .codes = FKey(11)},
    {.forms = kTilde, .id = 24, .codes = FKey(12)},
    // The keypad in application mode: Enter, then * + , - . / and the digits 0 to 9.
    {.forms = kSs3Final, .id = 'M', .codes = Typed(key::kEnter), .character = true},
    {.forms = kSs3Final, .id = 'j', .codes = Typed('*'), .character = true},
    {.forms = kSs3Final, .id = 'k', .codes = Typed('+'), .character = true},
    {.forms = kSs3Final, .id = 'l', .codes = Typed(','), .character = true},
    {.forms = kSs3Final, .id = 'm', .codes = Typed('-'), .character = true},
    {.forms = kSs3Final, .id = 'n', .codes = Typed('.'), .character = true},
    {.forms = kSs3Final, .id = 'o', .codes = Typed('/'), .character = true},
    {.forms = kSs3Final, .id = 'p', .codes = Typed('0'), .character = true},
    {.forms = kSs3Final, .id = 'q', .codes = Typed('1'), .character = true},
    {.forms = kSs3Final, .id = 'r', .codes = Typed('2'), .character = true},
    {.forms = kSs3Final, .id = 's', .codes = Typed('3'), .character = true},
    {.forms = kSs3Final, .id = 't', .codes = Typed('4'), .character = true},
    {.forms = kSs3Final, .id = 'u', .codes = Typed('5'), .character = true},
    {.forms = kSs3Final, .id = 'v', .codes = Typed('6'), .character = true},
    {.forms = kSs3Final, .id = 'w', .codes = Typed('7'), .character = true},
    {.forms = kSs3Final, .id = 'x', .codes = Typed('8'), .character = true},
    {.forms = kSs3Final, .id = 'y', .codes = Typed('9'), .character = true},
};

// xterm counts modifiers as m - 1 = Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8).
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4;
constexpr int kNoModifier = 1, kMaxModifier = 16;
constexpr int kShiftModifier = 1 + kModShift, kCtrlModifier = 1 + kModCtrl,
              kCtrlShiftModifier = 1 + kModCtrl + kModShift;

// What a finished sequence names: the form, the final byte or number, and the modifier.
struct Lookup {
  Form form;
  int id;
  int modifier;
};

std::optional<Lookup> Classify(const ControlSequence& s) {
  if (!s.Plain()) return std::nullopt;
  for (int i = 0; i < s.Count(); ++i)
    if (s.Digits(i) > kMaxKeyDigits) return std::nullopt;
  const int count = s.Count();
  const int first = count >= 1 ? s.Param(0) : 0;
  const char final = s.Final();
  if (s.Introducer() == 'O') {
    // ESC O X, ESC O m X, ESC O 1 ; m X.
    if (count == 2 && first != 1) return std::nullopt;
    return Lookup{kSs3Final, final, count == 0 ? kNoModifier : s.Param(count - 1)};
  }
  if (final == '~') {
    if (count == 0) return std::nullopt;
    return Lookup{kNumbered, first, count == 2 ? s.Param(1) : kNoModifier};
  }
  if (final == '$' || final == '^' || final == '@') {
    if (count != 1) return std::nullopt;
    const int modifier = final == '$'   ? kShiftModifier
                         : final == '^' ? kCtrlModifier
                                        : kCtrlShiftModifier;
    return Lookup{kRxvt, first, modifier};
  }
  if (count == 0) return Lookup{static_cast<Form>(kCsiFinal | kCsiBare), final, kNoModifier};
  if (first != 1) return std::nullopt;
  return Lookup{kCsiFinal, final, count == 2 ? s.Param(1) : kNoModifier};
}

// The key of a row with a modifier. Alt wins over Ctrl, Ctrl over Shift, as on the PC keyboard.
std::string KeyOf(const KeyRow& row, int modifier) {
  if (modifier < kNoModifier || modifier > kMaxModifier) return {};
  const int mods = modifier - 1;
  const int code = mods & kModAlt     ? row.codes.alt
                   : mods & kModCtrl  ? row.codes.ctrl
                   : mods & kModShift ? row.codes.shift
                                      : row.codes.plain;
  if (code == kNone) return {};
  return row.character ? std::string(1, static_cast<char>(code)) : ExtendedKey(code);
}

std::string FindKey(unsigned forms, int id, int modifier) {
  for (const KeyRow& row : kKeyRows)
    if ((row.forms & forms) && row.id == id) return KeyOf(row, modifier);
  return {};
}

// Alt + a letter or a digit key of the main block: the keys of each row, and the scan code of
// its first key.
struct AltRow {
  std::string_view keys;
  int firstScan;
};
constexpr AltRow kAltRows[] = {{"qwertyuiop", scan::kAltQ},
                               {"asdfghjkl", scan::kAltA},
                               {"zxcvbnm", scan::kAltZ},
                               {"1234567890-=", scan::kAlt1}};

int AltCode(unsigned char c) {
  if (c == 0) return kNone;
  const char key = static_cast<char>(std::isalpha(c) ? std::tolower(c) : c);
  for (const AltRow& row : kAltRows)
    if (const auto at = row.keys.find(key); at != std::string_view::npos)
      return row.firstScan + static_cast<int>(at);
  return kNone;
}

bool Between(unsigned char b, unsigned char lo, unsigned char hi) {
  return b >= lo && b <= hi;
}

}  // namespace

void ControlSequence::Start(char introducer) {
  *this = ControlSequence();
  introducer_ = introducer;
}

ControlSequence::Step ControlSequence::Feed(unsigned char b) {
  empty_ = false;
  if (Between(b, 0x30, 0x3F)) {  // a parameter byte
    if (part_ != Part::kParams) {
      part_ = Part::kIgnore;  // out of order: the sequence is read to its end and names nothing
      return Step::kMore;
    }
    if (count_ == 0) count_ = 1;
    if (b == ';') {
      if (++count_ > kMaxParams) plain_ = false;
    } else if (b <= '9') {
      if (count_ <= kMaxParams) {
        Number& n = params_[static_cast<std::size_t>(count_ - 1)];
        if (n.digits < kMaxDigits) n.value = n.value * 10 + (b - '0');
        if (n.digits <= kMaxDigits) ++n.digits;
      }
    } else {
      plain_ = false;  // ":" or a private marker
    }
    return Step::kMore;
  }
  if (introducer_ == 'O' && (Between(b, 0x20, 0x2F) || Between(b, 0x40, 0x7E))) {
    // SS3 selects one character, which ends it; the keypad sends ESC O SP as well.
    final_ = static_cast<char>(b);
    return Step::kDone;
  }
  if (Between(b, 0x20, 0x2F)) {  // an intermediate byte
    // rxvt ends the Shift form of a numbered key with "$", otherwise an intermediate byte:
    // directly after one number, "$" is the final byte.
    if (b == '$' && part_ == Part::kParams && count_ == 1 && plain_ && params_[0].digits > 0) {
      final_ = '$';
      return Step::kDone;
    }
    if (part_ == Part::kParams) part_ = Part::kIntermediates;
    return Step::kMore;
  }
  if (Between(b, 0x40, 0x7E)) {
    final_ = static_cast<char>(b);
    return Step::kDone;
  }
  return Step::kBroken;
}

bool ControlSequence::Plain() const {
  if (!plain_ || part_ != Part::kParams) return false;
  for (int i = 0; i < count_; ++i)
    if (params_[static_cast<std::size_t>(i)].digits == 0) return false;
  return true;
}

std::string KeyDecoder::Take() {
  std::string key = std::move(keys_[nextKey_++]);
  if (nextKey_ == keys_.size()) {  // all taken: the queue starts again from its front
    keys_.clear();
    nextKey_ = 0;
  }
  return key;
}

void KeyDecoder::Emit(std::string key) {
  if (!key.empty()) keys_.push_back(std::move(key));
}

void KeyDecoder::Decode(bool expired) {
  for (const char ch : pending_) Step(static_cast<unsigned char>(ch));
  pending_.clear();
  reportScan_ = 0;
  if (expired) Settle();
}

void KeyDecoder::Step(unsigned char b) {
  switch (state_) {
    case State::kGround:
      return Ground(b);
    case State::kEscape:
      return Escape(b);
    case State::kSequence:
      switch (sequence_.Feed(b)) {
        case ControlSequence::Step::kMore:
          return;
        case ControlSequence::Step::kBroken:  // what came so far is dropped; b is a key of its own
          state_ = State::kGround;
          return Ground(b);
        case ControlSequence::Step::kDone:
          state_ = State::kGround;
          if (sequence_.Introducer() == '[' && sequence_.Final() == '[' && sequence_.Plain() &&
              sequence_.Count() == 0)
            state_ = State::kLinuxKey;  // ESC [ [ and one more byte
          else if (const auto lookup = Classify(sequence_))
            Emit(FindKey(lookup->form, lookup->id, lookup->modifier));
          return;
      }
      return;
    case State::kLinuxKey:
      state_ = State::kGround;
      if (!Between(b, 0x20, 0x7E)) return Ground(b);
      return Emit(FindKey(kLinuxFinal, b, kNoModifier));
    case State::kUtf8:
      return Utf8(b);
  }
}

void KeyDecoder::Ground(unsigned char b) {
  const bool afterCr = afterCr_;
  afterCr_ = b == key::kEnter;
  if (b == kLineFeed) {
    // Enter, however it comes: typed lines end in LF (a terminal in its normal mode, a pipe, Enter
    // typed before raw mode was taken), and Ctrl-J is LF; CR LF is one Enter.
    if (!afterCr) Emit(std::string(1, static_cast<char>(key::kEnter)));
    afterCr_ = false;
  } else if (b == kEscByte) {
    state_ = State::kEscape;
  } else if (b == 0) {
    Emit(ExtendedKey(scan::kCtrl2));
  } else if (b == erase_ || b == key::kBackspace) {
    Emit(std::string(1, static_cast<char>(key::kBackspace)));
  } else if (b >= 0x80 && utf8_) {
    // The start of a character, or a byte that starts none, which is dropped.
    if (utf8Char_.Feed(b) == Utf8Decoder::Step::kMore) state_ = State::kUtf8;
  } else {
    Emit(std::string(1, static_cast<char>(b)));
  }
}

void KeyDecoder::Escape(unsigned char b) {
  if (b == '[' || b == 'O') {
    sequence_.Start(static_cast<char>(b));
    state_ = State::kSequence;
  } else if (b == kEscByte) {  // Esc, and another sequence starts
    Emit(std::string(1, static_cast<char>(key::kEsc)));
  } else if (b >= 0x80 || (typedAsLines_ && (b == key::kEnter || b == kLineFeed))) {
    // Esc, then a key of its own. Keys typed as lines end in Enter, so a lone Esc comes as
    // ESC and the line's end there.
    Emit(std::string(1, static_cast<char>(key::kEsc)));
    state_ = State::kGround;
    Ground(b);
  } else {
    state_ = State::kGround;
    if (const int alt = AltCode(b)) Emit(ExtendedKey(alt));
  }
}

void KeyDecoder::Utf8(unsigned char b) {
  switch (utf8Char_.Feed(b)) {
    case Utf8Decoder::Step::kMore:
      return;
    case Utf8Decoder::Step::kChar:
      state_ = State::kGround;
      // A character that code page 437 lacks types nothing.
      if (const int code = Cp437FromUnicode(utf8Char_.Char()); code >= 0)
        Emit(std::string(1, static_cast<char>(code)));
      return;
    case Utf8Decoder::Step::kInvalid:
    case Utf8Decoder::Step::kBroken:  // a broken character: its start is dropped
      state_ = State::kGround;
      return Ground(b);
  }
}

void KeyDecoder::Settle() {
  if (state_ == State::kEscape) Emit(std::string(1, static_cast<char>(key::kEsc)));
  if (state_ == State::kSequence && sequence_.Introducer() == 'O' && sequence_.Empty())
    Emit(ExtendedKey(AltCode('o')));
  state_ = State::kGround;
  utf8Char_.Reset();  // a cut-off character is dropped
}

std::optional<std::pair<int, int>> KeyDecoder::TakePositionReport() {
  for (std::size_t at = pending_.find("\x1b[", reportScan_); at != std::string::npos;
       at = pending_.find("\x1b[", at + 1)) {
    ControlSequence s;
    s.Start('[');
    std::size_t i = at + 2;
    auto step = ControlSequence::Step::kMore;
    while (i < pending_.size() &&
           (step = s.Feed(static_cast<unsigned char>(pending_[i]))) == ControlSequence::Step::kMore)
      ++i;
    if (i == pending_.size()) {  // the rest has not come: look here again next time
      reportScan_ = at;
      return std::nullopt;
    }
    if (step != ControlSequence::Step::kDone || s.Final() != 'R' || !s.Plain() || s.Count() != 2 ||
        s.Digits(0) > kMaxDigits || s.Digits(1) > kMaxDigits)
      continue;
    pending_.erase(at, i + 1 - at);
    reportScan_ = 0;
    return std::make_pair(s.Param(0), s.Param(1));
  }
  reportScan_ = pending_.empty() ? 0 : pending_.size() - 1;  // a last ESC may start a reply
  return std::nullopt;
}

}  // namespace console
