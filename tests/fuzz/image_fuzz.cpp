// The conversion as the program runs it (ConvertImage, the output written to a file in a folder of
// its own and read back), against an oracle written here from the documented rules:
// - a line splitter: CR LF, LF CR, CR and LF each end a line (a pair once), the data ends at the
//   first Ctrl-Z, NUL bytes are dropped and count only toward the 1 MiB limit of a raw line, not
//   toward the 32767-byte limit of its text, and only the first 25 lines are rows;
// - with --utf8, a decoder of its own: a BOM is dropped from the first row, and every character
//   must be well-formed UTF-8 that code page 437 shows; and each line's reading on its own, its
//   faults and their columns, held against the decoder's;
// - what must come of it: error 14 at the first row too long, error 13 at the first row that
//   --utf8 cannot convert (the run going on to the end or to error 14, writing nothing), and
//   error 6 only when the line numbers could run past 65529; else each non-blank row as its row,
//   the column of its first non-blank character and its text without trailing blanks;
// - a parser of the output: CR LF lines, "LOCATE  r,1" and then "PRINT [TAB( k);]items;" lines
//   whose items are literals without a quote or a control byte and CHR$(n) for exactly those
//   bytes; with --number, lines numbered START, START+STEP, ... of at most 255 characters, without
//   lines of at most 253 (255 with CR LF), a row's text going on in PRINT statements of their
//   own, a literal cut only after a multiple of 80 of its characters; and without numbers a row
//   whose PRINT statement whole fits a line is that one line.
// A failed run must leave no output file.
//
// Input: a flags byte (bit 0 --number, bit 1 --utf8, bits 2-3 the first line number, bits 4-5 the
// step), then the image, where 0xFE, two bytes n (high, low) and a byte b stand for n copies of b,
// so that short inputs make lines as long as the limit and files longer than the reader's buffer.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes.h"
#include "convert_image.h"
#include "cp437.h"
#include "errors.h"
#include "reporter.h"
#include "utf8_text.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

constexpr std::size_t kLineLimit = 32767;  // bytes of an image line
constexpr std::size_t kNumberedLimit = 255;
constexpr std::size_t kUnnumberedLimit = 253;
constexpr long kLastNumber = 65529;
// Bytes of an image line with its NUL bytes, which the images can pass.
constexpr std::size_t kRawLineLimit = 1 << 20;
constexpr std::size_t kImageCap = kRawLineLimit + 64;

std::string Image(const std::uint8_t* data, std::size_t size) {
  std::string out;
  for (std::size_t i = 0; i < size && out.size() < kImageCap; ++i) {
    if (data[i] == 0xFE && i + 3 < size) {
      const std::size_t n = static_cast<std::size_t>(data[i + 1]) << 8 | data[i + 2];
      out.append(std::min(n, kImageCap - out.size()), static_cast<char>(data[i + 3]));
      i += 3;
    } else {
      out += static_cast<char>(data[i]);
    }
  }
  return out;
}

// The image's lines as the rules cut them, NUL bytes still in.
std::vector<std::string> SplitLines(std::string_view image) {
  image = image.substr(0, image.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // bytes since the last line end
  for (std::size_t i = 0; i < image.size(); ++i) {
    const char c = image[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      const char next = i + 1 < image.size() ? image[i + 1] : '\0';
      if ((next == '\r' || next == '\n') && next != c) ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}

// A line of UTF-8 read as code page 437 by the rules: ASCII as it is; a well-formed character (no
// overlong form, no surrogate, nothing past U+10FFFF) as its byte, or a fault naming it where the
// code page lacks it; any other byte, with the continuation bytes that fit after it, bytes that
// are not UTF-8, a run of such one fault. Each fault a "?" at its column.
qorscreen::Cp437Line ReadUtf8(std::string_view s) {
  qorscreen::Cp437Line read;
  bool inBadRun = false;
  for (std::size_t i = 0; i < s.size();) {
    const auto at = [&](std::size_t k) {
      return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
    };
    const unsigned b0 = at(0);
    if (b0 < 0x80) {
      read.text += static_cast<char>(b0);
      inBadRun = false;
      ++i;
      continue;
    }
    std::size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      n = 2, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      n = 3, cp = b0 & 0x0F, lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      n = 4, cp = b0 & 0x07, lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
    }
    std::size_t k = 1;
    for (; k < n && i + k < s.size(); ++k) {
      const unsigned b = at(k);
      if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) break;
      cp = cp << 6 | (b & 0x3F);
    }
    i += k;
    const int column = static_cast<int>(read.text.size()) + 1;
    if (n == 0 || k < n) {
      if (!inBadRun) {
        read.faults.push_back({.column = column});
        read.text += '?';
      }
      inBadRun = true;
      continue;
    }
    inBadRun = false;
    int byte = -1;
    for (int c = 1; c < 256 && byte < 0; ++c)
      if (console::kCp437[static_cast<std::size_t>(c)] == cp) byte = c;
    if (byte < 0) read.faults.push_back({.column = column, .character = cp});
    if (byte == '\t') read.tabGlyphs.push_back(read.text.size());
    read.text += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return read;
}

// Well-formed UTF-8 to code page 437; nothing when a byte belongs to no such character or a
// character is not in the code page.
std::optional<std::string> Cp437Of(std::string_view s) {
  qorscreen::Cp437Line read = ReadUtf8(s);
  if (!read.faults.empty()) return std::nullopt;
  return std::move(read.text);
}

bool NeedsChr(unsigned char b) {
  return b < 0x20 || b == 0x7F || b == '"';
}

std::size_t Digits(std::size_t n) {
  return std::to_string(n).size();
}

// The length of a row's PRINT statement whole: PRINT, TAB( k); when it starts after column 1,
// its items (a literal for each run of bytes that need no CHR$, a CHR$(n) for each other byte)
// joined by ";", and a closing ";".
std::size_t StatementLength(std::string_view text, std::size_t column) {
  std::size_t len = 6 + (column > 1 ? 7 + Digits(column) : 0) + 1;
  std::size_t items = 0;
  for (std::size_t i = column - 1; i < text.size(); ++items) {
    if (NeedsChr(static_cast<unsigned char>(text[i]))) {
      len += 6 + Digits(static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      std::size_t j = i;
      while (j < text.size() && !NeedsChr(static_cast<unsigned char>(text[j]))) ++j;
      len += j - i + 2;
      i = j;
    }
  }
  return len + items - 1;
}

struct Row {
  int row;
  std::size_t column;
  std::string text;
  // Without numbers: the row's PRINT lines, or 0 where its statement whole is too long for one
  // line (then any number of them).
  std::size_t printLines = 0;
  bool operator==(const Row&) const = default;
};

struct Expected {
  int code = 0;  // the error, 0 for none
  int row = 0;   // its row
  std::vector<Row> rows;
  // With line numbers: an upper bound on how many lines the rows need, for error 6.
  std::size_t mostLines = 0;
};

Expected Expect(std::string_view image, bool numbered, bool utf8) {
  Expected e;
  const std::vector<std::string> lines = SplitLines(image);
  int faultRow = 0;
  for (std::size_t r = 0; r < lines.size() && r < 25; ++r) {
    const int row = static_cast<int>(r) + 1;
    std::string text;
    for (const char c : lines[r])
      if (c != '\0') text += c;
    if (text.size() > kLineLimit || lines[r].size() > kRawLineLimit) {
      e.code = faultRow ? 13 : 14, e.row = faultRow ? faultRow : row;
      return e;
    }
    if (utf8) {
      if (row == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
      const std::optional<std::string> converted = Cp437Of(text);
      if (!converted && !faultRow) faultRow = row;
      if (!converted || faultRow) continue;
      text = *converted;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) continue;
    const std::size_t column = text.find_first_not_of(' ') + 1;
    const bool oneLine = !numbered && StatementLength(text, column) <= kUnnumberedLimit;
    // Every numbered PRINT line but a row's last carries at least 10 of its bytes.
    e.mostLines += 2 + text.size() / 10;
    e.rows.push_back({row, column, text.substr(column - 1), oneLine ? 1u : 0u});
  }
  if (faultRow) e.code = 13, e.row = faultRow;
  return e;
}

// Digits only, no leading zero (but "0").
std::optional<long> Number(std::string_view s) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string_view::npos ||
      (s.size() > 1 && s[0] == '0'))
    return std::nullopt;
  return std::stol(std::string(s));
}

// A PRINT statement's items after "PRINT ": appended to text; lengths of the literals' runs kept
// in runs (a run goes on from the last statement's literal when the statement starts with one).
void ParseItems(std::string_view s, std::string& text, std::vector<std::size_t>& runs,
                bool& lastWasLiteral) {
  Check(!s.empty() && s.back() == ';', "a PRINT statement ends in ;");
  s.remove_suffix(1);
  bool first = true, literalHere = false;
  while (!s.empty() || first) {
    if (!first) {
      Check(!s.empty() && s[0] == ';', "items joined by ;");
      s.remove_prefix(1);
    }
    first = false;
    if (s.starts_with('"')) {
      const std::size_t close = s.find('"', 1);
      Check(close != std::string_view::npos && close > 1, "a literal closed and not empty");
      const std::string_view lit = s.substr(1, close - 1);
      for (const char c : lit) Check(!NeedsChr(static_cast<unsigned char>(c)), "a safe literal");
      Check(!literalHere, "a run of text is one literal within a statement");
      literalHere = true;
      if (lastWasLiteral) {
        Check(runs.back() % 80 == 0, "a literal cut only after a multiple of 80 characters");
        runs.back() += lit.size();
      } else {
        runs.push_back(lit.size());
      }
      text += lit;
      s.remove_prefix(close + 1);
      lastWasLiteral = true;
    } else {
      Check(s.starts_with("CHR$("), "a literal or CHR$");
      const std::size_t close = s.find(')');
      Check(close != std::string_view::npos, "CHR$ closed");
      const std::optional<long> n = Number(s.substr(5, close - 5));
      Check(n && *n < 256 && NeedsChr(static_cast<unsigned char>(*n)),
            "CHR$ for the quote and the control bytes only");
      text += static_cast<char>(*n);
      s.remove_prefix(close + 1);
      lastWasLiteral = literalHere = false;
    }
  }
}

// The rows that the source paints, read back from its file.
std::vector<Row> ParseOutput(std::string_view file, bool numbered, long start, long step) {
  std::vector<std::string_view> lines;
  while (!file.empty()) {
    const std::size_t end = file.find("\r\n");
    Check(end != std::string_view::npos, "every line ends in CR LF");
    lines.push_back(file.substr(0, end));
    file.remove_prefix(end + 2);
  }
  std::vector<Row> rows;
  long number = start;
  bool sameStatement = false;  // the last PRINT line belongs to the row being read
  bool lastWasLiteral = false;
  std::vector<std::size_t> runs;
  for (std::string_view line : lines) {
    Check(line.find_first_of("\r\n\x1a") == std::string_view::npos, "one line each");
    if (numbered) {
      Check(line.size() <= kNumberedLimit, "no numbered line over 255");
      const std::size_t blank = line.find(' ');
      Check(blank != std::string_view::npos && Number(line.substr(0, blank)) == number,
            "numbered START, START+STEP, ...");
      Check(number <= kLastNumber, "no number past 65529");
      number += step;
      line.remove_prefix(blank + 1);
    } else {
      Check(line.size() <= kUnnumberedLimit, "no line without a number over 253");
    }
    if (line.starts_with("LOCATE  ")) {
      Check(line.ends_with(",1"), "LOCATE r,1");
      const std::optional<long> r = Number(line.substr(8, line.size() - 10));
      Check(r && *r >= 1 && *r <= 25, "a row 1 to 25");
      Check(rows.empty() || rows.back().row < *r, "rows in order, each once");
      Check(rows.empty() || !rows.back().text.empty(), "a PRINT line after each LOCATE");
      rows.push_back({static_cast<int>(*r), 1, ""});
      sameStatement = false;
      lastWasLiteral = false;
      continue;
    }
    Check(!rows.empty() && line.starts_with("PRINT "), "PRINT after LOCATE");
    line.remove_prefix(6);
    if (line.starts_with("TAB( ")) {
      Check(!sameStatement, "TAB in the first PRINT statement only");
      const std::size_t close = line.find(");");
      Check(close != std::string_view::npos, "TAB( k);");
      const std::optional<long> k = Number(line.substr(5, close - 5));
      Check(k && *k >= 2, "TAB of 2 or more");
      rows.back().column = static_cast<std::size_t>(*k);
      line.remove_prefix(close + 2);
    }
    ParseItems(line, rows.back().text, runs, lastWasLiteral);
    ++rows.back().printLines;
    sameStatement = true;
  }
  Check(rows.empty() || !rows.back().text.empty(), "a PRINT line after each LOCATE");
  return rows;
}

std::string Folder() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string dir = std::string(base) + "/qorscreen-fuzz-XXXXXX";
  Check(mkdtemp(dir.data()) != nullptr, "a folder for the output");
  static std::string removed;
  removed = dir;
  std::atexit([] {
    unlink((removed + "/out.bas").c_str());
    rmdir(removed.c_str());
  });
  return dir;
}

std::string ReadAll(const std::string& name) {
  std::string s;
  const int fd = open(name.c_str(), O_RDONLY);
  Check(fd >= 0, "the output exists");
  char buf[1 << 16];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::string folder = Folder();
  static const std::string output = folder + "/out.bas";
  const unsigned char flags = data[0];
  static constexpr int kStarts[] = {10, 0, 65000, 65529}, kSteps[] = {10, 1, 7, 65529};
  const qorscreen::Options options{.lineNumbers = (flags & 1) != 0,
                                   .firstLineNumber = kStarts[flags >> 2 & 3],
                                   .lineNumberStep = kSteps[flags >> 4 & 3],
                                   .utf8Image = (flags & 2) != 0,
                                   // A drawing, whatever its content looks like: the imports
                                   // have a target of their own.
                                   .imageKind = qorscreen::ImageKind::kText};
  const std::string image = Image(data + 1, size - 1);

  const int fd = memfd_create("image", 0);
  Check(fd >= 0, "memfd_create");
  Check(write(fd, image.data(), image.size()) == static_cast<ssize_t>(image.size()),
        "the image written");
  // The name of one of the program's own descriptors is read from where the descriptor stands.
  Check(lseek(fd, 0, SEEK_SET) == 0, "the image's descriptor back at its start");
  const std::string name = "/proc/self/fd/" + std::to_string(fd);

  const Expected want = Expect(image, options.lineNumbers, options.utf8Image);
  if (options.utf8Image) {
    // Each line's reading on its own, every fault, its column and each glyph of a tab included.
    qorscreen::Cp437Line reused;
    const std::vector<std::string> lines = SplitLines(image);
    for (std::size_t r = 0; r < lines.size() && r < 25; ++r) {
      const std::string& line = lines[r];
      std::string text;
      for (const char c : line)
        if (c != '\0') text += c;
      const qorscreen::Cp437Line read = ReadUtf8(text);
      qorscreen::Cp437FromUtf8(text, reused);
      Check(reused.text == read.text && reused.faults == read.faults &&
                reused.tabGlyphs == read.tabGlyphs,
            "each line read from UTF-8 as the rules read it");
    }
  }
  qorscreen::Reporter reporter;
  qorscreen::ConvertImage({name}, {output}, options, reporter);
  const int code = reporter.Status();
  const int row = reporter.Failed() ? reporter.FirstFailure()->row() : 0;
  close(fd);

  if (code == kOverflow) {
    // The numbers ran out: only with line numbers, and only when the rows could need that many.
    Check(options.lineNumbers, "error 6 only for line numbers");
    const long most =
        options.firstLineNumber + options.lineNumberStep * static_cast<long>(want.mostLines - 1);
    Check(want.mostLines > 0 && most > kLastNumber, "error 6 only when the numbers run out");
    Check(access(output.c_str(), F_OK) != 0, "no output after a failure");
    return 0;
  }
  Check(code == want.code, "the run fails exactly as the rules say");
  if (code != 0) {
    Check(row == want.row, "the error names its row");
    Check(access(output.c_str(), F_OK) != 0, "no output after a failure");
    return 0;
  }
  const std::vector<Row> got = ParseOutput(ReadAll(output), options.lineNumbers,
                                           options.firstLineNumber, options.lineNumberStep);
  unlink(output.c_str());
  Check(got.size() == want.rows.size(), "each row read back from the source");
  for (std::size_t i = 0; i < got.size(); ++i) {
    Check(got[i].row == want.rows[i].row && got[i].column == want.rows[i].column &&
              got[i].text == want.rows[i].text,
          "each row's place and text read back from the source");
    Check(want.rows[i].printLines == 0 || got[i].printLines == want.rows[i].printLines,
          "a statement that fits a line is one PRINT line");
  }
  return 0;
}
