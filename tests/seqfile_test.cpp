// The file layer in-process: the image read into rows by the line rules, with what lies past them,
// and the source written to its output by the way that the output calls for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "codes.h"
#include "errors.h"
#include "file_errors.h"
#include "image_reader.h"
#include "source_output.h"
#include "temp_dir.h"
#include "temporary_file.h"

namespace seqfile {
namespace {

namespace fs = std::filesystem;

const std::string kPrevious = "previous\r\n";

int CodeOf(const std::optional<Failure>& failure) {
  return failure ? failure->code() : 0;
}

// The codes of a commit's or an abandon's failures, in order.
std::vector<int> CodesOf(const std::vector<Failure>& failures) {
  std::vector<int> codes;
  for (const Failure& f : failures) codes.push_back(f.code());
  return codes;
}

// The bytes the output must hold for lines.
std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class SeqFile : public ::testing::Test {
 protected:
  ImageRead Read(const std::string& bytes) {
    dir.Write("in.txt", bytes);
    return ReadImage({.name = dir / "in.txt"});
  }
  // The rows of an image that reads without a failure.
  std::vector<std::string> Rows(const std::string& bytes) {
    const ImageRead read = Read(bytes);
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(CodeOf(read.image.failure), 0) << ::testing::PrintToString(bytes);
    return read.image.rows;
  }
  // The names in the folder: no temporary file may be left.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  SourceOutput Output(const std::string& name, FileId image = {}) {
    return SourceOutput({.name = dir / name}, image, nullptr);
  }
  TempDir dir;
};

// What reading an image must find, by the documented rules, written apart from the reader: the
// rows (CR LF, LF CR, CR or LF ends one, NUL bytes dropped, the data ended at the first Ctrl-Z, at
// most 25), and in the 64 KiB past them the text after a Ctrl-Z within the rows or the first row
// after the 25th with a byte other than a blank or a NUL.
struct Facts {
  std::vector<std::string> rows;
  bool lastRowEnded = false;
  bool endedAtCtrlZ = false;
  bool textAfterCtrlZ = false;
  int rowWithTextAfter = 0;
  bool operator==(const Facts&) const = default;
};

void PrintTo(const Facts& f, std::ostream* os) {
  *os << ::testing::PrintToString(f.rows) << (f.lastRowEnded ? " ended" : " open")
      << (f.endedAtCtrlZ ? ", Ctrl-Z" : "") << (f.textAfterCtrlZ ? ", text after it" : "")
      << ", row with text after: " << f.rowWithTextAfter;
}

// Cuts bytes from at into lines by the line rules: each line's text without its NUL bytes, and
// whether a line end closed it; at ends past the last line end taken. Stops after count lines.
std::vector<std::pair<std::string, bool>> Split(const std::string& bytes, std::size_t& at,
                                                std::size_t count) {
  std::vector<std::pair<std::string, bool>> lines;
  while (lines.size() < count && at < bytes.size()) {
    std::string text;
    bool ended = false;
    while (at < bytes.size() && !ended) {
      const char c = bytes[at++];
      ended = c == '\r' || c == '\n';
      if (ended && at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n') && bytes[at] != c)
        ++at;  // the other half of a CR LF or LF CR pair
      if (!ended && c != '\0') text += c;
    }
    lines.emplace_back(text, ended);
  }
  return lines;
}

Facts Model(const std::string& bytes) {
  constexpr std::size_t kLook = 64 * 1024;
  const std::size_t ctrlZ = bytes.find('\x1A');
  const std::string data = bytes.substr(0, ctrlZ);
  Facts f;
  std::size_t at = 0;
  for (const auto& [text, ended] : Split(data, at, kRows)) {
    f.rows.push_back(text);
    f.lastRowEnded = ended;
  }
  const int rows = static_cast<int>(f.rows.size());
  if (at == data.size()) {
    f.endedAtCtrlZ = ctrlZ != std::string::npos;
    const int row = rows > 0 && !f.lastRowEnded ? rows : rows + 1;  // where the Ctrl-Z stands
    const std::string after = f.endedAtCtrlZ ? bytes.substr(ctrlZ + 1, kLook) : "";
    f.textAfterCtrlZ =
        row <= kRows && after.find_first_not_of(std::string(" \r\n\0\x1A", 5)) != std::string::npos;
    return f;
  }
  const std::string ahead = data.substr(at, kLook);
  std::size_t from = 0;
  const auto lines = Split(ahead, from, ahead.size() + 1);
  for (std::size_t i = 0; i < lines.size() && f.rowWithTextAfter == 0; ++i)
    if (lines[i].first.find_first_not_of(' ') != std::string::npos)
      f.rowWithTextAfter = kRows + 1 + static_cast<int>(i);
  return f;
}

Facts FactsOf(const ImageRead& read) {
  const qorscreen::Image& image = read.image;
  return {.rows = image.rows,
          .lastRowEnded = image.lastRowEnded,
          .endedAtCtrlZ = image.endedAtCtrlZ,
          .textAfterCtrlZ = image.textAfterCtrlZ,
          .rowWithTextAfter = image.rowWithTextAfter};
}

// Random images around the 25th row: rows with every kind of line end, then runs of blanks, NUL
// bytes, line ends, Ctrl-Z and text; and the runs of eight that the look passes at once, and the
// edges of the 64 KiB looked at.
TEST_F(SeqFile, WhatLiesPastTheRowsAgreesWithTheLineRules) {
  std::vector<std::string> images;
  const std::string rows25 = [] {
    std::string rows;
    for (int i = 1; i <= kRows; ++i) rows += "row " + std::to_string(i) + "\r\n";
    return rows;
  }();
  const std::string blanks(64 * 1024 - 1, ' ');
  for (const std::string& tail :
       {std::string("\r\0\0\0\0\0\0\0\0\nx", 11), std::string("\r").append(16, ' ').append("\nx"),
        blanks + "x", blanks + " x", std::string(blanks.size(), '\0') + "x", blanks + "\nx",
        std::string("\r\n\r\n  \0 x", 10)})
    images.push_back(rows25 + tail);
  for (const std::string z : {"\x1A", "a\x1A", "a\r\n\x1A"}) {
    images.push_back(rows25.substr(0, rows25.size() - 2) + z + blanks + "x");
    images.push_back(rows25.substr(0, rows25.size() - 2) + z + blanks + " x");
    images.push_back("a\r\n" + std::string(z) + blanks + "x");
  }
  std::mt19937 random(7);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const std::string alphabet = std::string(" \0\r\n\x1Ax", 6);
  const char* const ends[] = {"\r\n", "\r", "\n"};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int prefix = pick(0, 1) ? pick(0, 3) : pick(22, 27);
    for (int i = 0; i < prefix; ++i)
      bytes.append(1, 'r').append(std::to_string(i)).append(ends[pick(0, 2)]);
    for (int piece = pick(0, 12); piece > 0; --piece) {
      const char c = alphabet[static_cast<std::size_t>(pick(0, 5))];
      if (c == '\x1A' && pick(0, 3) > 0) continue;
      bytes.append(pick(0, 1) ? static_cast<std::size_t>(pick(1, 40)) : 1u, c);
    }
    images.push_back(bytes);
  }
  for (const std::string& bytes : images) {
    const ImageRead read = Read(bytes);
    ASSERT_EQ(CodeOf(read.image.failure), 0);
    EXPECT_EQ(FactsOf(read), Model(bytes)) << ::testing::PrintToString(bytes.substr(0, 200));
  }
}

// The look at a file's ends before its rows (for its kind) hands a file no longer than the head
// to the reader, which then reads nothing more: the rows and what lies past them are the same as
// those read from the file, for files shorter than the head, as long, one byte longer, and longer
// than the reader's buffer; and the ends are the file's own bytes.
TEST_F(SeqFile, RowsReadAfterTheEndsAreTheFilesRows) {
  constexpr std::size_t kHead = 4096, kTail = 128;
  std::mt19937 random(11);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const std::string alphabet = std::string(" \0\r\nx\x1A", 6);
  for (int round = 0; round < 400; ++round) {
    const std::size_t sizes[] = {1, 100, kHead - 1, kHead, kHead + 1, 3 * kHead + 7, 20000};
    const std::size_t size = sizes[static_cast<std::size_t>(pick(0, 6))];
    std::string bytes;
    while (bytes.size() < size) {
      const char c =
          alphabet[static_cast<std::size_t>(pick(0, static_cast<int>(alphabet.size()) - 1))];
      if (c == '\x1A' && pick(0, 20) > 0) continue;
      bytes.append(static_cast<std::size_t>(pick(1, c == 'x' || c == ' ' ? 300 : 3)), c);
    }
    bytes.resize(size);
    dir.Write("in.txt", bytes);
    ImageInput input({.name = dir / "in.txt"});
    ASSERT_FALSE(input.OpenFailure());
    const std::optional<ImageInput::Ends> ends = input.PeekEnds(kHead, kTail);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->size, bytes.size());
    EXPECT_EQ(ends->head, bytes.substr(0, kHead));
    if (bytes.size() >= kTail) {
      EXPECT_EQ(ends->tail, bytes.substr(bytes.size() - kTail));
    }
    const ImageRead read = input.Read();
    ASSERT_EQ(CodeOf(read.image.failure), 0);
    EXPECT_EQ(FactsOf(read), Model(bytes))
        << size << " " << ::testing::PrintToString(bytes.substr(0, 200));
  }
}

// A pipe is never read further than the rows need: the reading ends at the 25th row's line end,
// with the writer still there, and nothing past the rows is looked for.
TEST_F(SeqFile, APipeIsReadNoFurtherThanTheRows) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string bytes;
  for (int i = 1; i <= kRows; ++i) bytes += "row\n";
  bytes += "26\n";
  ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  std::atomic<bool> done{false}, gaveUp{false};
  std::thread writer([&] {
    for (int i = 0; i < 500 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    gaveUp = !done;
    close(ends[1]);  // lets a reader that waits for more go on
  });
  const int saved = dup(STDIN_FILENO);
  dup2(ends[0], STDIN_FILENO);
  const ImageRead image = ReadImage({.name = "-", .standardStream = true});
  done = true;
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(ends[0]);
  writer.join();
  EXPECT_FALSE(gaveUp) << "waited for the writer";
  EXPECT_EQ(image.image.rows, std::vector<std::string>(kRows, "row"));
  EXPECT_EQ(image.image.rowWithTextAfter, 0);
}

TEST_F(SeqFile, LineRules) {
  using Lines = std::vector<std::string>;
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\rc", {"a", "b", "c"}},                  // CR alone ends a line; no final line end
      {"a\nb\n", {"a", "b"}},                        // so does LF alone
      {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},        // mixed: CR LF counts once
      {"a\n\rb\r\n", {"a", "b"}},                    // LF CR counts once, as CR LF does
      {"a\n\r\nb\r\n\r", {"a", "", "b", ""}},        // a pair, then a lone LF; CR LF, then CR
      {"a\r\n\rb", {"a", "", "b"}},                  // CR LF, then a CR of its own
      {std::string("a\r\0\nb", 5), {"a", "", "b"}},  // a NUL between: two line ends
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\r\n", {"a", ""}},  // an empty line between
      {"\r\n\r\nx", {"", "", "x"}},
      {std::string("a\0b\0\r\n", 6), {"ab"}},  // NUL bytes are dropped
      {"ab\x1A"
       "cd\r\nef\r\n",
       {"ab"}},  // data ends at the first 0x1A
      {"\x1A"
       "abc",
       {}},
      {"a\r\n\x1A\r\n", {"a"}},
      {"\t\"q\"\x80\xFF\r\n", {"\t\"q\"\x80\xFF"}},  // every other byte unchanged
      {"a\r\nb\r", {"a", "b"}},
  };
  for (const auto& [bytes, lines] : cases) {
    EXPECT_EQ(Rows(bytes), lines) << ::testing::PrintToString(bytes);
  }
  // An empty image is read whole: no rows, nothing past them.
  const ImageRead empty = Read("");
  EXPECT_TRUE(empty.opened);
  EXPECT_EQ(FactsOf(empty), Facts());
}

TEST_F(SeqFile, OnlyTheFirst25LinesAreRows) {
  std::string bytes;
  for (int i = 1; i <= 30; ++i) bytes += std::to_string(i) + "\n";
  const std::vector<std::string> rows = Rows(bytes);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(rows.back(), "25");
}

TEST_F(SeqFile, LineEndSplitAcrossBuffers) {
  // CR as the last byte of one read, LF as the first byte of the next, for every buffer size the
  // reader may have from 4 KiB to 64 KiB, in lines of a sixteenth of it, so all are rows.
  for (std::size_t boundary = 1 << 12; boundary <= 1 << 16; boundary <<= 1) {
    const std::size_t length = boundary / 16;
    std::string bytes;
    std::size_t full = 0;
    for (; bytes.size() + length < boundary - 1; ++full)
      bytes += std::string(length - 2, 'x') + "\r\n";
    const std::size_t tail = boundary - 1 - bytes.size();
    bytes += std::string(tail, 'y') + "\r\nz";
    ASSERT_EQ(bytes[boundary - 1], '\r');
    const auto lines = Rows(bytes);
    ASSERT_EQ(lines.size(), full + 2) << boundary;
    EXPECT_EQ(lines[full], std::string(tail, 'y')) << boundary;
    EXPECT_EQ(lines[full + 1], "z") << boundary;  // the LF went with the CR
  }
}

TEST_F(SeqFile, LongestLineAndOneByteMore) {
  EXPECT_EQ(Rows(std::string(32767, 'a') + "\r\n")[0].size(), 32767u);
  const ImageRead read = Read("short\r\n" + std::string(32768, 'a'));
  EXPECT_TRUE(read.opened);
  EXPECT_EQ(read.image.rows, std::vector<std::string>{"short"});  // the rows before it
  ASSERT_TRUE(read.image.failure);
  EXPECT_EQ(read.image.failure->code(), kOutOfStringSpace);
  EXPECT_EQ(read.image.failure->file(), dir / "in.txt");
  EXPECT_EQ(read.image.failure->row(), 2);  // the line being read
  // Dropped NUL bytes are no text: only the raw line, NUL bytes counted, has a bound of its own,
  // far above a string's, so that a run of them ends too (a sparse file, /dev/zero).
  const auto text = [](std::size_t letters, std::size_t nuls) {
    std::string line;
    for (std::size_t i = 0; i < std::max(letters, nuls); ++i) {
      if (i < nuls) line += '\0';
      if (i < letters) line += 'a';
    }
    return line;
  };
  struct Case {
    std::size_t letters, nuls;
    bool read;  // else error 14
  };
  const Case cases[] = {
      {32000, 1000, true},      {32767, kMaxLineBytes - 32767, true}, {32768, 1, false},
      {0, kMaxLineBytes, true}, {0, kMaxLineBytes + 1, false},        {1, kMaxLineBytes, false},
  };
  for (const Case& c : cases) {
    const ImageRead got = Read(text(c.letters, c.nuls) + "\r\nnext\r\n");
    const std::string what =
        std::to_string(c.letters) + " letters, " + std::to_string(c.nuls) + " NUL bytes";
    if (c.read) {
      EXPECT_EQ(got.image.rows, (std::vector<std::string>{std::string(c.letters, 'a'), "next"}))
          << what;
      EXPECT_FALSE(got.image.failure) << what;
    } else {
      EXPECT_EQ(CodeOf(got.image.failure), kOutOfStringSpace) << what;
      EXPECT_EQ(got.image.rows, std::vector<std::string>{}) << what;
    }
  }
  const ImageRead zero = ReadImage({.name = "/dev/zero"});
  ASSERT_EQ(CodeOf(zero.image.failure), kOutOfStringSpace);
  EXPECT_EQ(zero.image.failure->row(), 1);
  EXPECT_NE(zero.image.failure->detail().find(std::to_string(kMaxLineBytes)), std::string::npos);
}

TEST_F(SeqFile, AFailedReadNamesTheFileAfterTheRowsBeforeIt) {
  const ImageRead read = ReadImage({.name = "/proc/self/mem"});
  EXPECT_TRUE(read.opened);
  EXPECT_EQ(read.image.rows, std::vector<std::string>{});
  ASSERT_TRUE(read.image.failure);
  EXPECT_EQ(read.image.failure->code(), kPathFileAccess);
  EXPECT_EQ(read.image.failure->file(), "/proc/self/mem");
  EXPECT_EQ(read.image.failure->detail(), std::strerror(EIO));
}

TEST_F(SeqFile, CommitWritesEveryLineWithCrLf) {
  {
    SourceOutput output = Output("out.bas");
    EXPECT_FALSE(dir.Exists("out.bas"));  // nothing until the commit
    EXPECT_EQ(CodesOf(output.Commit({"LOCATE  1,1", std::string("a\0b\"", 4), ""})),
              std::vector<int>{});
  }
  EXPECT_EQ(dir.Read("out.bas"), std::string("LOCATE  1,1\r\na\0b\"\r\n\r\n", 21));
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bas"});
}

// How an output is written follows from what it is: replaced by a new file (a new inode, the old
// mode), written in place where a new file would change it (the same inode, every name showing
// the new text), or directly. Each with a source of some megabytes, in lines of every length
// around the pieces the text is written in, over an old file longer and one shorter than it.
TEST_F(SeqFile, EveryWayWritesTheWholeText) {
  std::mt19937 random(11);
  std::vector<std::string> lines;
  for (std::size_t size = 0; size < (3u << 20);) {
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 70000)(random);
    lines.push_back(std::string(length, static_cast<char>('a' + lines.size() % 26)));
    size += length + 2;
  }
  lines.push_back(std::string(SourceText::kPiece - 2, 'p'));  // a piece made exactly full
  const std::string text = Text(lines);
  enum class Way { kNew, kReplaced, kInPlace, kDirect };
  struct Case {
    const char* name;
    Way way;
    std::string previous = "";
  };
  const Case cases[] = {
      {.name = "a new file", .way = Way::kNew},
      {.name = "replaced", .way = Way::kReplaced, .previous = kPrevious},
      {.name = "hard-linked, longer", .way = Way::kInPlace, .previous = text + text},
      {.name = "hard-linked, shorter", .way = Way::kInPlace, .previous = kPrevious},
      {.name = "a FIFO", .way = Way::kDirect},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    const std::string out = dir / "out.bas";
    if (!c.previous.empty()) {
      dir.Write("out.bas", c.previous);
      fs::permissions(out, fs::perms(0640));
    }
    if (c.way == Way::kInPlace) fs::create_hard_link(out, dir / "other.bas");
    std::string got;
    std::thread reader;
    if (c.way == Way::kDirect) {
      ASSERT_EQ(mkfifo(out.c_str(), 0644), 0);
      reader = std::thread([&] {
        const int fd = open(out.c_str(), O_RDONLY);
        char buf[1 << 16];
        for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
          got.append(buf, static_cast<std::size_t>(n));
        if (fd >= 0) close(fd);
      });
    }
    const ino_t before = Inode(out);
    EXPECT_EQ(CodesOf(Output("out.bas").Commit(lines)), std::vector<int>{}) << c.name;
    if (reader.joinable()) reader.join();
    if (c.way == Way::kDirect) {
      EXPECT_TRUE(got == text) << c.name << ": " << got.size() << " bytes of " << text.size();
      EXPECT_TRUE(fs::is_fifo(out)) << c.name;
      continue;
    }
    EXPECT_TRUE(dir.Read("out.bas") == text)
        << c.name << ": " << dir.Read("out.bas").size() << " bytes of " << text.size();
    if (c.way == Way::kReplaced) {
      EXPECT_NE(Inode(out), before) << c.name;
    }
    if (c.way == Way::kInPlace) {
      EXPECT_EQ(Inode(out), before) << c.name;
      EXPECT_TRUE(dir.Read("other.bas") == text) << c.name;
    }
    if (!c.previous.empty()) {
      EXPECT_EQ(fs::status(out).permissions(), fs::perms(0640)) << c.name;
    }
    const std::vector<std::string> expected = c.way == Way::kInPlace
                                                  ? std::vector<std::string>{"other.bas", "out.bas"}
                                                  : std::vector<std::string>{"out.bas"};
    EXPECT_EQ(Names(), expected) << c.name;
  }
}

// The source put as it is made, in parts of every size around the pieces it is written in: the
// whole text once committed, on each way that takes it so; given up after more than a piece was
// written, a replaced output is as it was with no temporary file left, and one written directly
// holds what was put.
TEST_F(SeqFile, TheSourcePutAsItIsMadeIsWrittenWhole) {
  std::mt19937 random(23);
  std::string text;
  std::vector<std::size_t> parts;
  while (text.size() < (1u << 20)) {
    const std::size_t n =
        std::uniform_int_distribution<std::size_t>(1, 3 * SourceText::kPiece)(random);
    parts.push_back(n);
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + (text.size() * 7) % 26);
  }
  parts.push_back(SourceText::kPiece);  // a whole piece put when nothing is gathered
  text += std::string(SourceText::kPiece, 'p');
  const auto put = [&](SourceOutput& output) {
    std::size_t at = 0;
    for (const std::size_t n : parts) {
      output.Put(std::string_view(text).substr(at, n));
      at += n;
    }
  };
  const auto fromFifo = [&](const std::string& fifo, std::string& got) {
    return std::thread([&got, fifo] {
      const int fd = open(fifo.c_str(), O_RDONLY);
      char buf[1 << 16];
      for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
      if (fd >= 0) close(fd);
    });
  };
  for (const bool committed : {true, false}) {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    dir.Write("out.bas", kPrevious);
    {
      SourceOutput output = Output("out.bas");
      ASSERT_TRUE(output.Streams());
      put(output);
      EXPECT_EQ(dir.Read("out.bas"), kPrevious) << "nothing before the commit";
      EXPECT_EQ(CodesOf(committed ? output.Commit() : output.Abandon()), std::vector<int>{});
    }
    EXPECT_TRUE(dir.Read("out.bas") == (committed ? text : kPrevious))
        << committed << ": " << dir.Read("out.bas").size() << " bytes";
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bas"}) << committed;
    const std::string fifo = dir / "out.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string got;
    std::thread reader = fromFifo(fifo, got);
    {
      SourceOutput output = Output("out.fifo");
      ASSERT_TRUE(output.Streams());
      put(output);
      EXPECT_EQ(CodesOf(committed ? output.Commit() : output.Abandon()), std::vector<int>{});
    }
    reader.join();
    EXPECT_TRUE(got == text) << committed << ": " << got.size() << " bytes of " << text.size();
  }
  // Written in place, the source is given whole after the conversion instead.
  fs::create_hard_link(dir / "out.bas", dir / "other.bas");
  EXPECT_FALSE(Output("out.bas").Streams());
}

// Another user's output, written by root: in place, so it stays theirs.
TEST_F(SeqFile, AnotherUsersOutputIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  dir.Write("out.bas", kPrevious);
  ASSERT_EQ(chown((dir / "out.bas").c_str(), 65534, 65534), 0);
  const ino_t before = Inode(dir / "out.bas");
  EXPECT_EQ(CodesOf(Output("out.bas").Commit({"x"})), std::vector<int>{});
  EXPECT_EQ(dir.Read("out.bas"), "x\r\n");
  EXPECT_EQ(Inode(dir / "out.bas"), before);
  struct stat st {};
  ASSERT_EQ(stat((dir / "out.bas").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
}

// Given up, or gone uncommitted, an output is as it was and no temporary file is left; one written
// directly gets the lines made before the failure.
TEST_F(SeqFile, AnOutputNotCommittedIsLeftAsItWas) {
  const std::vector<std::string> lines(10000, "LOCATE  1,1");
  for (const bool linked : {false, true})
    for (const bool abandoned : {false, true}) {
      fs::remove(dir / "other.bas");
      dir.Write("out.bas", kPrevious);
      if (linked) fs::create_hard_link(dir / "out.bas", dir / "other.bas");
      {
        SourceOutput output = Output("out.bas");
        if (abandoned) {
          EXPECT_EQ(CodesOf(output.Abandon(lines)), std::vector<int>{});
          EXPECT_EQ(CodesOf(output.Commit(lines)), std::vector<int>{});  // done already
        }
      }
      EXPECT_EQ(dir.Read("out.bas"), kPrevious) << linked << abandoned;
      const std::vector<std::string> names = linked
                                                 ? std::vector<std::string>{"other.bas", "out.bas"}
                                                 : std::vector<std::string>{"out.bas"};
      EXPECT_EQ(Names(), names) << linked << abandoned;
    }
  fs::remove(dir / "other.bas");
  { SourceOutput output = Output("new.bas"); }
  EXPECT_EQ(CodesOf(Output("new.bas").Abandon({"x"})), std::vector<int>{});
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bas"});
  // Written directly, the lines given go out.
  const std::string fifo = dir / "out.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string got;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    char buf[4096];
    for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    if (fd >= 0) close(fd);
  });
  EXPECT_EQ(CodesOf(Output("out.fifo").Abandon({"LOCATE  1,1", "PRINT"})), std::vector<int>{});
  reader.join();
  EXPECT_EQ(got, "LOCATE  1,1\r\nPRINT\r\n");
}

TEST_F(SeqFile, OpenFailures) {
  dir.Write("image.txt", "keep\r\n");
  fs::create_directory(dir.path() / "sub");
  const auto reading = [&](const std::string& name) {
    const ImageRead read = ReadImage({.name = dir / name});
    EXPECT_FALSE(read.opened) << name;
    EXPECT_TRUE(read.image.rows.empty()) << name;
    return CodeOf(read.image.failure);
  };
  const auto writing = [&](const std::string& name) { return CodeOf(Output(name).OpenFailure()); };
  EXPECT_EQ(reading("missing.txt"), kFileNotFound);
  EXPECT_EQ(reading("nodir/in.txt"), kPathNotFound);
  EXPECT_EQ(reading("image.txt/in.txt"), kPathNotFound);
  EXPECT_EQ(reading("sub"), kPathFileAccess);
  EXPECT_EQ(writing("sub"), kPathFileAccess);
  EXPECT_EQ(writing("nodir/out.bas"), kPathNotFound);
  EXPECT_EQ(reading(std::string(300, 'n')), kFileNotFound);  // a name too long for the system
  EXPECT_EQ(dir.Read("image.txt"), "keep\r\n");
  // The failure names the file as it was given.
  const ImageRead missing = ReadImage({.name = dir / "missing.txt"});
  ASSERT_TRUE(missing.image.failure);
  EXPECT_EQ(missing.image.failure->file(), dir / "missing.txt");
  EXPECT_EQ(missing.image.failure->row(), 0);
  // An output not opened takes nothing.
  SourceOutput output = Output("nodir/out.bas");
  EXPECT_EQ(CodesOf(output.Commit({"x"})), std::vector<int>{});
  EXPECT_EQ(Names(), (std::vector<std::string>{"image.txt", "sub"}));
}

TEST_F(SeqFile, SameFileAsTheImageIsRefusedBeforeTruncating) {
  dir.Write("image.txt", "keep\r\n");
  ASSERT_EQ(link((dir / "image.txt").c_str(), (dir / "hard.txt").c_str()), 0);
  ASSERT_EQ(symlink("image.txt", (dir / "soft.txt").c_str()), 0);
  const ImageInput image({.name = dir / "image.txt"});
  ASSERT_FALSE(image.OpenFailure());
  for (const char* name : {"image.txt", "hard.txt", "soft.txt"})
    EXPECT_EQ(CodeOf(Output(name, image.Id()).OpenFailure()), kFileAlreadyOpen) << name;
  // Standard output appending to the image.
  const int saved = dup(STDOUT_FILENO);
  const int append = open((dir / "image.txt").c_str(), O_WRONLY | O_APPEND);
  dup2(append, STDOUT_FILENO);
  SourceOutput out({.name = "-", .standardStream = true}, image.Id(), nullptr);
  dup2(saved, STDOUT_FILENO);
  close(append);
  close(saved);
  EXPECT_EQ(CodeOf(out.OpenFailure()), kFileAlreadyOpen);
  EXPECT_EQ(dir.Read("image.txt"), "keep\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"hard.txt", "image.txt", "soft.txt"}));
}

TEST_F(SeqFile, DiskFullWhenWrittenDirectly) {
  SourceOutput output({.name = "/dev/full"}, {}, nullptr);
  EXPECT_EQ(CodesOf(output.Commit({"x"})), std::vector<int>{kDiskFull});
  EXPECT_EQ(CodesOf(output.Commit({"x"})), std::vector<int>{});  // closed all the same
}

// A temporary file named at once (where the file system makes none without a name): the signal
// path removes it while it is being written, and nothing once it has taken the output's place.
TEST_F(SeqFile, ASignalRemovesTheTemporaryFile) {
  dir.Write("out.bas", kPrevious);
  const auto named = [&] {
    int err = 0;
    std::optional<TemporaryFile> temp =
        TemporaryFile::Create(Descriptor(open(dir.path().c_str(), O_PATH | O_DIRECTORY)),
                              dir / "out.bas", nullptr, err, TemporaryFile::Naming::kAtOnce);
    EXPECT_TRUE(temp) << std::strerror(err);
    return temp;
  };
  {
    std::optional<TemporaryFile> temp = named();
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names.front().starts_with(".out.bas.qorscreen-")) << names.front();
    RemoveTemporaryOnSignal();
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bas"});
  }
  EXPECT_EQ(dir.Read("out.bas"), kPrevious);
  std::optional<TemporaryFile> temp = named();
  ASSERT_TRUE(temp);
  const std::string temporary = Names().front();
  ASSERT_EQ(write(temp->fd(), "x\r\n", 3), 3);
  EXPECT_EQ(temp->TakePlaceOf("out.bas"), 0);
  dir.Write(temporary, "another file of that name\n");
  // The folder's descriptor number taken again, as the program may take it for another file.
  const int folder = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  RemoveTemporaryOnSignal();
  close(folder);
  EXPECT_EQ(Names(), (std::vector<std::string>{temporary, "out.bas"}));
  EXPECT_EQ(dir.Read("out.bas"), "x\r\n");
}

// As a rule the temporary file has no name until it takes the output's place: an output opened
// and given up, or committed, leaves no name behind at any point, and the signal path has nothing
// to remove.
TEST_F(SeqFile, ATemporaryFileHasNoNameUntilItTakesThePlace) {
  dir.Write("out.bas", kPrevious);
  for (const bool committed : {false, true})
    for (const std::string name : {"out.bas", "new.bas"}) {
      {
        SourceOutput output = Output(name);
        EXPECT_EQ(Names(), std::vector<std::string>{"out.bas"}) << name;
        RemoveTemporaryOnSignal();
        if (committed) {
          EXPECT_EQ(CodesOf(output.Commit({"x"})), std::vector<int>{}) << name;
        }
      }
      const std::vector<std::string> after = committed && name == "new.bas"
                                                 ? std::vector<std::string>{"new.bas", "out.bas"}
                                                 : std::vector<std::string>{"out.bas"};
      EXPECT_EQ(Names(), after) << name << committed;
      EXPECT_EQ(dir.Read(name), committed ? "x\r\n" : name == "out.bas" ? kPrevious : "") << name;
      fs::remove(dir.path() / "new.bas");
      dir.Write("out.bas", kPrevious);
    }
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bas"});
}

std::atomic<int> interruptions{0};

// Whether the thread sleeps in a FIFO open, waiting for the other end.
bool InFifoOpen(pid_t tid) {
  std::ifstream wchan("/proc/self/task/" + std::to_string(tid) + "/wchan");
  std::string where;
  wchan >> where;
  return where == "wait_for_partner";
}

TEST_F(SeqFile, AnInterruptedOpenIsMadeAgain) {
  // A handler installed without SA_RESTART: a signal makes the waiting open fail with EINTR, as
  // a stop and continue can.
  struct sigaction interrupt {
  }, saved{};
  interrupt.sa_handler = [](int) { ++interruptions; };
  sigemptyset(&interrupt.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &interrupt, &saved), 0);
  for (const bool output : {false, true}) {
    const std::string fifo = dir / (output ? "out.fifo" : "in.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    interruptions = 0;
    const pthread_t opener = pthread_self();
    const pid_t tid = gettid();
    std::thread partner([&] {
      constexpr int kInterruptions = 3;
      for (int sent = 0; sent < kInterruptions;) {
        for (int i = 0; i < 500 && !InFifoOpen(tid); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pthread_kill(opener, SIGUSR1);
        while (interruptions.load() == sent) std::this_thread::yield();
        ++sent;
      }
      for (int i = 0; i < 500 && !InFifoOpen(tid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // The other end, without waiting for ever should the open have given up.
      int fd = -1;
      for (int i = 0; i < 500 && fd < 0; ++i) {
        fd = open(fifo.c_str(), (output ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!output && fd >= 0 && write(fd, "Hi\r\n", 4) != 4) ADD_FAILURE() << "write";
      if (fd >= 0) close(fd);
    });
    std::optional<ImageInput> reader;
    std::optional<SourceOutput> writer;
    if (output) {
      writer.emplace(FileName{.name = fifo}, FileId{}, nullptr);
    } else {
      reader.emplace(FileName{.name = fifo});
    }
    partner.join();
    const std::optional<Failure>& failure = output ? writer->OpenFailure() : reader->OpenFailure();
    EXPECT_EQ(CodeOf(failure), 0) << (output ? "output" : "input");
    EXPECT_EQ(interruptions.load(), 3) << (output ? "output" : "input");
    if (reader) {
      EXPECT_EQ(reader->Read().image.rows, std::vector<std::string>{"Hi"});
    }
  }
  sigaction(SIGUSR1, &saved, nullptr);
}

TEST(ErrnoMapping, Table) {
  struct Case {
    int err;
    Op op;
    ErrorCode code;
  };
  const Case cases[] = {
      {.err = ENOTDIR, .op = Op::kOpenInput, .code = kPathNotFound},
      {.err = ENOENT, .op = Op::kOpenOutput, .code = kPathNotFound},
      {.err = EACCES, .op = Op::kOpenInput, .code = kPathFileAccess},
      {.err = EPERM, .op = Op::kOpenOutput, .code = kPathFileAccess},
      {.err = EROFS, .op = Op::kOpenOutput, .code = kPathFileAccess},
      {.err = EISDIR, .op = Op::kOpenOutput, .code = kPathFileAccess},
      {.err = ETXTBSY, .op = Op::kOpenOutput, .code = kPermissionDenied},
      {.err = EBUSY, .op = Op::kOpenInput, .code = kPermissionDenied},
      {.err = EMFILE, .op = Op::kOpenInput, .code = kFileNotFound},
      {.err = ENFILE, .op = Op::kOpenInput, .code = kFileNotFound},
      {.err = EMFILE, .op = Op::kOpenOutput, .code = kTooManyFiles},
      {.err = ENFILE, .op = Op::kOpenOutput, .code = kTooManyFiles},
      {.err = ENOSPC, .op = Op::kWrite, .code = kDiskFull},
      {.err = EDQUOT, .op = Op::kWrite, .code = kDiskFull},
      {.err = ENOSPC, .op = Op::kOpenOutput, .code = kTooManyFiles},
      {.err = ENAMETOOLONG, .op = Op::kOpenInput, .code = kFileNotFound},
      {.err = ENAMETOOLONG, .op = Op::kOpenOutput, .code = kBadFileName},
      {.err = ENOSPC, .op = Op::kOpenInput, .code = kFileNotFound},
      {.err = EIO, .op = Op::kRead, .code = kPathFileAccess},
      {.err = EIO, .op = Op::kWrite, .code = kPathFileAccess},
      {.err = ELOOP, .op = Op::kOpenInput, .code = kFileNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorFor(c.err, c.op, "x"), c.code) << std::strerror(c.err);
  EXPECT_EQ(ErrorFor(ENOENT, Op::kOpenInput, "missing.txt"), kFileNotFound);
  EXPECT_EQ(ErrorFor(ENOENT, Op::kOpenInput, "/no/such/dir/missing.txt"), kPathNotFound);
}

}  // namespace
}  // namespace seqfile
