/*
 * Turns a file name into text for a message. QuotedName cuts the name into alternating runs of
 * control and other bytes and quotes each run in its own way; ShownName and PlaceName test the
 * bytes and hand over to it only when their test fails.
 */
#include "quoted_name.h"

#include <algorithm>

namespace qorscreen {

namespace {

bool IsControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// The shell's escape for a control byte inside $'...'.
std::string Escape(char c) {
  switch (c) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default: {
      const auto b = static_cast<unsigned char>(c);
      // Three octal digits, the highest first: byte 27 gives 0, 3 and 3, so \033.
      return {'\\', static_cast<char>('0' + (b >> 6)), static_cast<char>('0' + ((b >> 3) & 7)),
              static_cast<char>('0' + (b & 7))};
    }
  }
}

}  // namespace

std::string QuotedName(std::string_view name) {
  if (name.empty()) return "''";
  std::string quoted;
  // The inner loops move i; each takes at least the byte just tested, so every pass advances.
  for (std::size_t i = 0; i < name.size();) {
    if (IsControl(name[i])) {
      quoted += "$'";
      for (; i < name.size() && IsControl(name[i]); ++i) quoted += Escape(name[i]);
      quoted += '\'';
      continue;
    }
    quoted += '\'';
    for (; i < name.size() && !IsControl(name[i]); ++i) {
      if (name[i] == '\'') {
        // Nothing can be escaped inside single quotes, so the string is closed, an escaped quote
        // added and the string reopened: it's becomes 'it'\''s'.
        quoted += "'\\''";
      } else {
        quoted += name[i];
      }
    }
    quoted += '\'';
  }
  return quoted;
}

std::string ShownName(std::string_view name) {
  const auto plain = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
           b >= 0x80 || std::string_view("%+,-./:=@_^").find(c) != std::string_view::npos;
  };
  // all_of is true of an empty range, so the empty name is tested apart and comes out as ''.
  return !name.empty() && std::all_of(name.begin(), name.end(), plain) ? std::string(name)
                                                                       : QuotedName(name);
}

std::string PlaceName(std::string_view name) {
  return std::any_of(name.begin(), name.end(), IsControl) ? QuotedName(name) : std::string(name);
}

}  // namespace qorscreen
