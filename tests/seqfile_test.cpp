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
#include <random>
#include <thread>

#include "codes.h"
#include "errors.h"
#include "file_errors.h"
#include "line_reader.h"
#include "line_writer.h"
#include "temp_dir.h"

namespace seqfile {
namespace {

int CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.code();
  }
  return 0;
}

class SeqFile : public ::testing::Test {
 protected:
  std::vector<std::string> ReadAll(const std::string& bytes) {
    dir.Write("in.txt", bytes);
    LineReader reader(dir / "in.txt");
    std::vector<std::string> lines;
    while (!reader.EndOfData()) lines.push_back(reader.ReadLine());
    return lines;
  }
  // The names in the folder: no temporary file may be left.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir;
};

// The look for text ahead reads by the line rules: it names the line ReadLine would give first
// with a byte other than a blank, for random runs of blanks, NULs, line ends, Ctrl-Z and text,
// long runs of NUL bytes and blanks among them (which it passes eight at a time).
TEST_F(SeqFile, RowWithTextAheadFollowsTheLineRules) {
  std::mt19937 random(7);
  const std::string alphabet = std::string(" \0\r\n\x1Ax", 6);
  // A CR, then runs of eight: the LF after them is a line end of its own.
  const std::string fixed[] = {std::string("\r\0\0\0\0\0\0\0\0\nx", 11),
                               std::string("\r").append(16, ' ').append("\nx")};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = "first\n";
    if (round < 2) bytes += fixed[round];
    const int pieces = round < 2 ? 0 : std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < pieces; ++i) {
      const char c = alphabet[std::uniform_int_distribution<std::size_t>(0, 5)(random)];
      const std::size_t run = std::uniform_int_distribution<int>(0, 1)(random) == 0
                                  ? std::uniform_int_distribution<std::size_t>(1, 40)(random)
                                  : 1;
      if (c == '\x1A' && std::uniform_int_distribution<int>(0, 3)(random) > 0) continue;
      bytes.append(run, c);
    }
    const std::size_t limit =
        round < 2 ? 100 : std::uniform_int_distribution<std::size_t>(1, 200)(random);
    // What ReadLine makes of the same bytes, within the limit.
    int expected = 0;
    {
      const std::size_t dataEnd = std::min(bytes.find('\x1A'), bytes.size());
      dir.Write("in.txt", bytes.substr(0, std::min(dataEnd, 6 + limit)));
      LineReader reader(dir / "in.txt");
      reader.ReadLine();
      for (int row = 2; !reader.EndOfData(); ++row)
        if (reader.ReadLine().find_first_not_of(' ') != std::string::npos) {
          expected = row;
          break;
        }
    }
    dir.Write("in.txt", bytes);
    LineReader reader(dir / "in.txt");
    reader.ReadLine();
    EXPECT_EQ(reader.RowWithTextAhead(limit), expected) << ::testing::PrintToString(bytes)
                                                       << " within " << limit;
  }
}

TEST_F(SeqFile, LineRules) {
  using Lines = std::vector<std::string>;
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\rc", {"a", "b", "c"}},            // CR alone ends a line; no final line end
      {"a\nb\n", {"a", "b"}},                  // so does LF alone
      {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},  // mixed: CR LF counts once
      {"a\n\rb\r\n", {"a", "", "b"}},          // LF then CR: two line ends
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
    EXPECT_EQ(ReadAll(bytes), lines) << ::testing::PrintToString(bytes);
  }
}

TEST_F(SeqFile, LineEndSplitAcrossBuffers) {
  // CR as the last byte of one read, LF as the first byte of the next, for every buffer size the
  // reader may have from 4 KiB to 64 KiB.
  for (std::size_t boundary = 1 << 12; boundary <= 1 << 16; boundary <<= 1) {
    std::string bytes;
    std::size_t full = 0;
    for (; bytes.size() + 1000 < boundary - 1; ++full) bytes += std::string(998, 'x') + "\r\n";
    const std::size_t tail = boundary - 1 - bytes.size();
    bytes += std::string(tail, 'y') + "\r\nz";
    ASSERT_EQ(bytes[boundary - 1], '\r');
    const auto lines = ReadAll(bytes);
    ASSERT_EQ(lines.size(), full + 2) << boundary;
    EXPECT_EQ(lines[full], std::string(tail, 'y')) << boundary;
    EXPECT_EQ(lines[full + 1], "z") << boundary;  // the LF went with the CR
  }
}

TEST_F(SeqFile, LongestLineAndOneByteMore) {
  EXPECT_EQ(ReadAll(std::string(32767, 'a') + "\r\n")[0].size(), 32767u);
  dir.Write("long.txt", "short\r\n" + std::string(32768, 'a'));
  LineReader reader(dir / "long.txt");
  EXPECT_EQ(reader.ReadLine(), "short");
  try {
    reader.ReadLine();
    ADD_FAILURE() << "no error";
  } catch (const Failure& e) {
    EXPECT_EQ(e.code(), kOutOfStringSpace);
    EXPECT_EQ(e.file(), dir / "long.txt");
    EXPECT_EQ(e.row(), 2);  // the line being read
  }
  // Dropped NUL bytes count toward the limit: a run of them ends too (a sparse file, /dev/zero).
  const std::string nuls(32767, '\0');
  EXPECT_EQ(ReadAll(std::string(nuls).append("\nx")), (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(CodeOf([&] { ReadAll(std::string(nuls).append("a")); }), kOutOfStringSpace);
  EXPECT_EQ(CodeOf([&] { ReadAll(std::string(nuls).append(1, '\0')); }), kOutOfStringSpace);
  LineReader zeros("/dev/zero");
  EXPECT_EQ(CodeOf([&] { zeros.ReadLine(); }), kOutOfStringSpace);
}

TEST_F(SeqFile, ReadingPastTheEndIsError62) {
  dir.Write("e.txt", "");
  LineReader reader(dir / "e.txt");
  EXPECT_TRUE(reader.EndOfData());
  EXPECT_EQ(CodeOf([&] { reader.ReadLine(); }), kInputPastEnd);
}

TEST_F(SeqFile, WriteLineAddsCrLfAndCommitWritesOut) {
  {
    LineWriter writer(dir / "out.bas", {});
    writer.WriteLine("LOCATE  1,1");
    writer.WriteLine(std::string("a\0b\"", 4));
    EXPECT_EQ(dir.Read("out.bas"), "");  // still buffered
    writer.Commit();
  }
  EXPECT_EQ(dir.Read("out.bas"), std::string("LOCATE  1,1\r\na\0b\"\r\n", 19));
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bas"});
}

TEST_F(SeqFile, AWriterNotCommittedLeavesTheOutputAsItWas) {
  dir.Write("out.bas", "previous\r\n");
  {
    LineWriter writer(dir / "out.bas", {});
    // More than a buffer's worth: some of it has gone out to the temporary file.
    for (int i = 0; i < 10000; ++i) writer.WriteLine("LOCATE  1,1");
  }
  EXPECT_EQ(dir.Read("out.bas"), "previous\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bas"});
  {
    LineWriter writer(dir / "new.bas", {});
    writer.WriteLine("x");
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bas"});
}

TEST_F(SeqFile, OpenFailures) {
  dir.Write("image.txt", "keep\r\n");
  std::filesystem::create_directory(dir.path() / "sub");
  const auto reading = [&](const std::string& name) {
    return CodeOf([&] { LineReader reader(dir / name); });
  };
  const auto writing = [&](const std::string& name) {
    return CodeOf([&] { LineWriter writer(dir / name, {}); });
  };
  EXPECT_EQ(reading("missing.txt"), kFileNotFound);
  EXPECT_EQ(reading("nodir/in.txt"), kPathNotFound);
  EXPECT_EQ(reading("image.txt/in.txt"), kPathNotFound);
  EXPECT_EQ(reading("sub"), kPathFileAccess);
  EXPECT_EQ(writing("sub"), kPathFileAccess);
  EXPECT_EQ(writing("nodir/out.bas"), kPathNotFound);
  EXPECT_EQ(reading(std::string(300, 'n')), kBadFileName);
  EXPECT_EQ(dir.Read("image.txt"), "keep\r\n");
  // The failure names the file as it was given.
  try {
    LineReader reader(dir / "missing.txt");
  } catch (const Failure& e) {
    EXPECT_EQ(e.file(), dir / "missing.txt");
    EXPECT_EQ(e.row(), 0);
  }
}

TEST_F(SeqFile, SameFileAsTheImageIsRefusedBeforeTruncating) {
  dir.Write("image.txt", "keep\r\n");
  ASSERT_EQ(link((dir / "image.txt").c_str(), (dir / "hard.txt").c_str()), 0);
  ASSERT_EQ(symlink("image.txt", (dir / "soft.txt").c_str()), 0);
  LineReader image(dir / "image.txt");
  for (const char* name : {"image.txt", "hard.txt", "soft.txt"})
    EXPECT_EQ(CodeOf([&] { LineWriter writer(dir / name, image.Id()); }), kFileAlreadyOpen) << name;
  EXPECT_EQ(dir.Read("image.txt"), "keep\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"hard.txt", "image.txt", "soft.txt"}));
}

TEST_F(SeqFile, DiskFullWhenTheBufferGoesOut) {
  LineWriter writer("/dev/full", {});
  writer.WriteLine("x");
  EXPECT_EQ(CodeOf([&] { writer.Commit(); }), kDiskFull);
  EXPECT_EQ(CodeOf([&] { writer.Commit(); }), 0);  // closed all the same: nothing left to fail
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
    std::unique_ptr<LineReader> reader;
    std::unique_ptr<LineWriter> writer;
    const int code = CodeOf([&] {
      if (output) {
        writer = std::make_unique<LineWriter>(fifo, FileId{});
      } else {
        reader = std::make_unique<LineReader>(fifo);
      }
    });
    partner.join();
    EXPECT_EQ(code, 0) << (output ? "output" : "input");
    EXPECT_EQ(interruptions.load(), 3) << (output ? "output" : "input");
    if (reader) {
      EXPECT_EQ(reader->ReadLine(), "Hi");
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
      {.err = EMFILE, .op = Op::kOpenInput, .code = kTooManyFiles},
      {.err = ENFILE, .op = Op::kOpenOutput, .code = kTooManyFiles},
      {.err = ENOSPC, .op = Op::kWrite, .code = kDiskFull},
      {.err = EDQUOT, .op = Op::kWrite, .code = kDiskFull},
      {.err = ENOSPC, .op = Op::kOpenOutput, .code = kTooManyFiles},
      {.err = ENAMETOOLONG, .op = Op::kOpenInput, .code = kBadFileName},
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
