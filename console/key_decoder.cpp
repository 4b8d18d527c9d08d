#include "key_decoder.h"

#include <cstdint>
#include <string_view>

#include "codes.h"
#include "cp437.h"
#include "pc_code.h"

namespace console {

namespace {

constexpr unsigned char kEscByte = 0x1B;
constexpr unsigned char kLineFeed = 0x0A;
// A parameter is read to this many digits; longer ones name nothing.
constexpr int kMaxDigits = 5;
// Key numbers and modifiers are written with at most this many digits.
constexpr int kMaxKeyDigits = 3;

// The keys one terminal key gives, plain and with one modifier, as the PC reports them; nothing
// where the PC has no such key that the keyboard delivers (that combination is skipped).
struct KeyChoices {
  std::optional<Key> plain = std::nullopt, shift = std::nullopt, ctrl = std::nullopt,
                     alt = std::nullopt;
};

// A cursor or editing key: Shift leaves it as it is; with Ctrl the PC reports some of them.
constexpr KeyChoices Moving(KeyName name, bool withCtrl) {
  return {.plain = NamedKey(name),
          .shift = NamedKey(name),
          .ctrl = withCtrl ? std::optional(NamedKey(name, Key::kCtrl)) : std::nullopt,
          .alt = std::nullopt};
}
constexpr KeyChoices FKey(int n) {  // n = 1..12
  const KeyName f = FunctionKey(n);
  return {.plain = NamedKey(f),
          .shift = NamedKey(f, Key::kShift),
          .ctrl = NamedKey(f, Key::kCtrl),
          .alt = NamedKey(f, Key::kAlt)};
}
// A key of the keypad that types a character; Shift leaves it as it is.
constexpr KeyChoices Typed(Key key) {
  return {.plain = key, .shift = key, .ctrl = std::nullopt, .alt = std::nullopt};
}
constexpr KeyChoices Typed(char ch) {
  return Typed(CharacterKey(static_cast<std::uint8_t>(ch)));
}

constexpr KeyChoices kUpKey = Moving(KeyName::kUp, false), kDownKey = Moving(KeyName::kDown, false),
                     kRightKey = Moving(KeyName::kRight, true),
                     kLeftKey = Moving(KeyName::kLeft, true),
                     kHomeKey = Moving(KeyName::kHome, true), kEndKey = Moving(KeyName::kEnd, true),
                     kPgUpKey = Moving(KeyName::kPgUp, true),
                     kPgDnKey = Moving(KeyName::kPgDn, true),
                     kInsKey = Moving(KeyName::kIns, false), kDelKey = Moving(KeyName::kDel, false);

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
  KeyChoices keys;
};

constexpr unsigned kLetter = kCsiFinal | kSs3Final;
constexpr unsigned kTilde = kNumbered | kRxvt;

constexpr KeyRow kKeyRows[] = {
    {.forms = kLetter, .id = 'A', .keys = kUpKey},
    {.forms = kLetter, .id = 'B', .keys = kDownKey},
    {.forms = kLetter, .id = 'C', .keys = kRightKey},
    {.forms = kLetter, .id = 'D', .keys = kLeftKey},
    {.forms = kLetter, .id = 'H', .keys = kHomeKey},
    {.forms = kLetter, .id = 'F', .keys = kEndKey},
    {.forms = kLetter, .id = 'P', .keys = FKey(1)},
    {.forms = kLetter, .id = 'Q', .keys = FKey(2)},
    {.forms = kLetter, .id = 'R', .keys = FKey(3)},
    {.forms = kLetter, .id = 'S', .keys = FKey(4)},
    {.forms = kCsiBare, .id = 'Z', .keys = {.plain = NamedKey(KeyName::kTab, Key::kShift)}},
    {.forms = kLinuxFinal, .id = 'A', .keys = FKey(1)},
    {.forms = kLinuxFinal, .id = 'B', .keys = FKey(2)},
    {.forms = kLinuxFinal, .id = 'C', .keys = FKey(3)},
    {.forms = kLinuxFinal, .id = 'D', .keys = FKey(4)},
    {.forms = kLinuxFinal, .id = 'E', .keys = FKey(5)},
    {.forms = kNumbered, .id = 1, .keys = kHomeKey},
    {.forms = kTilde, .id = 2, .keys = kInsKey},
    {.forms = kTilde, .id = 3, .keys = kDelKey},
    {.forms = kNumbered, .id = 4, .keys = kEndKey},
    {.forms = kTilde, .id = 5, .keys = kPgUpKey},
    {.forms = kTilde, .id = 6, .keys = kPgDnKey},
    {.forms = kTilde, .id = 7, .keys = kHomeKey},
    {.forms = kTilde, .id = 8, .keys = kEndKey},
    {.forms = kTilde, .id = 11, .keys = FKey(1)},
    {.forms = kTilde, .id = 12, .keys = FKey(2)},
    {.forms = kTilde, .id = 13, .keys = FKey(3)},
    {.forms = kTilde, .id = 14, .keys = FKey(4)},
    {.forms = kTilde, .id = 15, .keys = FKey(5)},
    {.forms = kTilde, .id = 17, .keys = FKey(6)},
    {.forms = kTilde, .id = 18, .keys = FKey(7)},
    {.forms = kTilde, .id = 19, .keys = FKey(8)},
    {.forms = kTilde, .id = 20, .keys = FKey(9)},
    {.forms = kTilde, .id = 21, .keys = FKey(10)},
    {.forms = kTilde, .id = 23, .keys = FKey(11)},
    {.forms = kTilde, .id = 24, .keys = FKey(12)},
    // The keypad in application mode: Enter, then * + , - . / and the digits 0 to 9.
    {.forms = kSs3Final, .id = 'M', .keys = Typed(NamedKey(KeyName::kEnter))},
    {.forms = kSs3Final, .id = 'j', .keys = Typed('*')},
    {.forms = kSs3Final, .id = 'k', .keys = Typed('+')},
    {.forms = kSs3Final, .id = 'l', .keys = Typed(',')},
    {.forms = kSs3Final, .id = 'm', .keys = Typed('-')},
    {.forms = kSs3Final, .id = 'n', .keys = Typed('.')},
    {.forms = kSs3Final, .id = 'o', .keys = Typed('/')},
    {.forms = kSs3Final, .id = 'p', .keys = Typed('0')},
    {.forms = kSs3Final, .id = 'q', .keys = Typed('1')},
    {.forms = kSs3Final, .id = 'r', .keys = Typed('2')},
    {.forms = kSs3Final, .id = 's', .keys = Typed('3')},
    {.forms = kSs3Final, .id = 't', .keys = Typed('4')},
    {.forms = kSs3Final, .id = 'u', .keys = Typed('5')},
    {.forms = kSs3Final, .id = 'v', .keys = Typed('6')},
    {.forms = kSs3Final, .id = 'w', .keys = Typed('7')},
    {.forms = kSs3Final, .id = 'x', .keys = Typed('8')},
    {.forms = kSs3Final, .id = 'y', .keys = Typed('9')},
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
std::optional<Key> KeyOf(const KeyRow& row, int modifier) {
  if (modifier < kNoModifier || modifier > kMaxModifier) return std::nullopt;
  const int mods = modifier - 1;
  return mods & kModAlt     ? row.keys.alt
         : mods & kModCtrl  ? row.keys.ctrl
         : mods & kModShift ? row.keys.shift
                            : row.keys.plain;
}

std::optional<Key> FindKey(unsigned forms, int id, int modifier) {
  for (const KeyRow& row : kKeyRows)
    if ((row.forms & forms) && row.id == id) return KeyOf(row, modifier);
  return std::nullopt;
}

// ESC and c: Alt with c, when the PC has that key (a letter, either case, or a key of the digit
// row).
std::optional<Key> AltKey(unsigned char c) {
  const Key key =
      CharacterKey(c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c - 'A' + 'a') : c, Key::kAlt);
  if (PcCode(key).empty()) return std::nullopt;
  return key;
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

Key KeyDecoder::Take() {
  const Key key = keys_[nextKey_++];
  if (nextKey_ == keys_.size()) {  // all taken: the queue starts again from its front
    keys_.clear();
    nextKey_ = 0;
  }
  return key;
}

void KeyDecoder::Emit(std::optional<Key> key) {
  if (key) keys_.push_back(*key);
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
    if (!afterCr) Emit(NamedKey(KeyName::kEnter));
    afterCr_ = false;
  } else if (b == kEscByte) {
    state_ = State::kEscape;
  } else if (b == erase_ || b == key::kBackspace) {
    Emit(NamedKey(KeyName::kBackspace));
  } else if (b >= 0x80 && utf8_) {
    // The start of a character, or a byte that starts none, which types nothing.
    if (utf8Char_.Feed(b) == Utf8Decoder::Step::kMore) {
      state_ = State::kUtf8;
    } else {
      Emit(NamedKey(KeyName::kTypesNothing));
    }
  } else {
    // Each other byte is the key the PC gives that character for: CR is Enter, NUL Ctrl+2.
    Emit(KeyOfCharacterCode(b));
  }
}

void KeyDecoder::Escape(unsigned char b) {
  if (b == '[' || b == 'O') {
    sequence_.Start(static_cast<char>(b));
    state_ = State::kSequence;
  } else if (b == kEscByte) {  // Esc, and another sequence starts
    Emit(NamedKey(KeyName::kEsc));
  } else if (b >= 0x80 || (typedAsLines_ && (b == key::kEnter || b == kLineFeed))) {
    // Esc, then a key of its own. Keys typed as lines end in Enter, so a lone Esc comes as
    // ESC and the line's end there.
    Emit(NamedKey(KeyName::kEsc));
    state_ = State::kGround;
    Ground(b);
  } else {
    state_ = State::kGround;
    if (b != 0) Emit(AltKey(b));
  }
}

void KeyDecoder::Utf8(unsigned char b) {
  switch (utf8Char_.Feed(b)) {
    case Utf8Decoder::Step::kMore:
      return;
    case Utf8Decoder::Step::kChar:
      state_ = State::kGround;
      // A character that code page 437 lacks types nothing.
      if (const int code = Cp437FromUnicode(utf8Char_.Char()); code >= 0) {
        Emit(CharacterKey(static_cast<std::uint8_t>(code)));
      } else {
        Emit(NamedKey(KeyName::kTypesNothing));
      }
      return;
    case Utf8Decoder::Step::kInvalid:
    case Utf8Decoder::Step::kBroken:  // a broken character: its start types nothing
      state_ = State::kGround;
      Emit(NamedKey(KeyName::kTypesNothing));
      return Ground(b);
  }
}

void KeyDecoder::Settle() {
  if (state_ == State::kEscape) Emit(NamedKey(KeyName::kEsc));
  if (state_ == State::kSequence && sequence_.Introducer() == 'O' && sequence_.Empty())
    Emit(AltKey('o'));
  // A cut-off character types nothing.
  if (state_ == State::kUtf8) Emit(NamedKey(KeyName::kTypesNothing));
  state_ = State::kGround;
  utf8Char_.Reset();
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
