// Conversion cost as a user meets it: whole processes, each figure the median of per-run ratios
// over runs that interleave the program and its peers (the order rotates, so load on the machine
// hits every side alike), with the interquartile range of those ratios. Every program runs as a
// copy made at the start, as an install makes one; the floors are linked as qorscreen is.
//  1. The shipped sample converted over an existing output (a temporary file written beside it,
//     then renamed over it) against the floor for that job, floor_convert: a minimal C program
//     that reads the image, writes it to a new file beside the output and renames that over the
//     output (target: at most 1.05, over at least 1,000 runs); and against `cat IMAGE > OUTPUT`
//     (target: at most 1.0). Then the system calls of both, counted with strace (target: at most
//     12 more than the floor's).
//  2. A failed conversion, the sample's command with an image name that does not exist (status
//     53), against the successful one (target: at most 1.05).
//  3. --utf8 on 25 long lines of box drawing and accented letters (2 and 3 bytes each in UTF-8,
//     ASCII between) against the same image in code page 437 converted without it, which gives
//     the same output (target: at most 1.2); and against iconv recoding the image alone.
//  4. Long rows of plain text: 25 rows of 20 KB against a 6-line awk script that writes the same
//     LOCATE and PRINT lines (target: at most 1.0); 25 rows of 32767 bytes converted with
//     --number against the floor copying them (target: at most 2.0); the peak memory of both
//     (target: under 8 MiB).
//  5. A 1 GiB image whose first 25 lines are short against the 25-line image: reading stops at
//     line 25, so the times match (target: about 1.0); and the peak memory of that run (target:
//     under 4 MiB).
// Usage: conversion_bench [RUNS] (default 300; at least 1,000 for 1, a third for 5). A figure
// whose runs do not end as they should is reported on standard error and the status is 1; the
// others still run.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codes.h"
#include "errors.h"
#include "paired_runs.h"
#include "process_time.h"

namespace {

// Characters that code page 437 has, as UTF-8 and as its bytes: box drawing (3 bytes in UTF-8),
// accented letters and signs (2 bytes), with ASCII between them. No piece starts with a blank, so
// every line starts in column 1 whichever piece it starts with.
struct Piece {
  const char* utf8;
  const char* cp437;
};
constexpr Piece kPieces[] = {
    {"\u2554\u2550\u2550\u2557", "\xC9\xCD\xCD\xBB"},  // ╔══╗
    {"caf\u00E9 ", "caf\x82 "},
    {"\u2551\u00F1\u2502", "\xBA\xA4\xB3"},  // ║ñ│
    {"\u00FCber",
     "\x81"
     "ber"},
    {"\u2500\u253C\u2500", "\xC4\xC5\xC4"},  // ─┼─
    {"Stra\u00DFe ",
     "Stra\xE1"
     "e "},
    {"\u00C4\u00D6\u00DC", "\x8E\x99\x9A"},
    {"\u2591\u2592\u2593\u2588", "\xB0\xB1\xB2\xDB"},  // ░▒▓█
    {"12\u00B0 \u00BD \u00A3 ", "12\xF8 \xAB \x9C "},
    {"\u255A\u2550\u255D", "\xC8\xCD\xBC"},  // ╚═╝
    {"se\u00F1or \u00E0 la fa\u00E7on ", "se\xA4or \x85 la fa\x87on "},
    {"\u250C\u2510\u2514\u2518\u251C\u2524", "\xDA\xBF\xC0\xD9\xC3\xB4"},  // ┌┐└┘├┤
};

// The longest image line used: under the 32767-byte string limit by more than the 9 bytes that
// `PRINT "...";` adds, so the copied line stays within the limit too.
constexpr std::size_t kLongLine = 32700;

// 25 long lines for --utf8, each starting in column 1 with a different piece, and the same lines
// in code page 437.
std::pair<std::string, std::vector<std::string>> LongUtf8Image() {
  std::string image;
  std::vector<std::string> cp437;
  const std::size_t count = std::size(kPieces);
  for (std::size_t row = 0; row < 25; ++row) {
    std::string utf8, bytes;
    for (std::size_t i = row;; ++i) {
      const Piece& p = kPieces[i % count];
      if (utf8.size() + std::string_view(p.utf8).size() > kLongLine) break;
      utf8 += p.utf8;
      bytes += p.cp437;
    }
    while (!bytes.empty() && bytes.back() == ' ') {  // trailing blanks are dropped
      bytes.pop_back();
      utf8.pop_back();
    }
    image += utf8 + "\r\n";
    cp437.push_back(bytes);
  }
  return {image, cp437};
}

// The texts that a source's rows print, one for each LOCATE: the strings of the PRINT lines that
// follow it, one after the other (a row too long for one line goes on in PRINT lines of its own).
std::vector<std::string> RowTexts(const std::string& source) {
  std::vector<std::string> rows;
  std::istringstream lines(source);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("LOCATE ") != std::string::npos) {
      rows.emplace_back();
      continue;
    }
    const std::size_t open = line.find('"'), close = line.rfind('"');
    if (!rows.empty() && line.find("PRINT ") != std::string::npos && open != close)
      rows.back() += line.substr(open + 1, close - open - 1);
  }
  return rows;
}

// The rows of a plain text: each the words over and over, size bytes long, ending in a letter.
std::string PlainRows(std::size_t size) {
  const std::string words = "The quick brown fox jumps over the lazy dog, 0123456789. ";
  std::string row;
  while (row.size() < size) row += words;
  row.resize(size);
  row.back() = 'x';
  std::string image;
  for (int r = 0; r < kRows; ++r) image += row + "\r\n";
  return image;
}

// The texts of a source's PRINT strings, one after the other: what its rows print.
std::string PrintedText(const std::string& source) {
  std::string text;
  std::istringstream lines(source);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t open = line.find('"'), close = line.rfind('"');
    if (line.find(" PRINT ") != std::string::npos && open != close) {
      text += line.substr(open + 1, close - open - 1);
    }
  }
  return text;
}

// The system calls a run makes, by name, as strace follows it; empty when it could not be traced
// or did not end with status 0.
std::map<std::string, int> SystemCalls(std::vector<std::string> argv, const std::string& cwd,
                                       const std::string& trace) {
  argv.insert(argv.begin(), {"strace", "-f", "-qq", "-o", trace});
  if (TimeProcess(argv, cwd, "/dev/null", {}, "/dev/null").status != 0) return {};
  std::map<std::string, int> calls;
  std::istringstream lines(ReadFile(trace));
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find_first_not_of("0123456789 ");  // the process, with -f
    if (at == std::string::npos || line.compare(at, 4, "<...") == 0 || line[at] == '+' ||
        line[at] == '-')
      continue;  // a call's resumption, the end, a signal
    const std::size_t paren = line.find('(', at);
    if (paren != std::string::npos) ++calls[line.substr(at, paren - at)];
  }
  return calls;
}

int Total(const std::map<std::string, int>& calls) {
  int n = 0;
  for (const auto& [name, count] : calls) n += count;
  return n;
}

bool NoTemporaryFiles(const std::string& dir, const std::vector<std::string>& expected) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
      std::fprintf(stderr, "a file left in the folder: %s\n", name.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 300;
  const int floorRuns = std::max(runs, 1000);
  const std::string sample = std::string(SOURCE_DIR) + "/demo/customer.txt";
  char pattern[] = "/tmp/qorscreen-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  // The programs' copies, beside the folder that the conversions' leftovers are looked for in.
  const std::string programs = dir + "-programs";
  const std::string qorscreen = Copied(QORSCREEN_BIN, programs);
#ifdef FLOOR_BIN
  const std::string floor = Copied(FLOOR_BIN, programs);
#endif
  const auto in = [&](const char* name) { return dir + "/" + name; };
  // What a figure's runs must have done; a figure is printed only when they did.
  Checks checks;

  // 1. The sample over an existing output, against the floor and against cat.
  {
    const std::vector<Command> commands = {
        {"qorscreen", {qorscreen, sample, "out.bas"}, 0, in("screen.txt"), in("err.txt")},
#ifdef FLOOR_BIN
        {"floor_convert",
         {floor, sample, "floor.bas"},
         0,
         in("floor-screen.txt"),
         in("floor-err.txt")},
#endif
        {"cat", {"cat", sample}, 0, in("cat.bas"), in("cat-err.txt")},
    };
    Timed t;
    const char* const overFloor = "sample over an existing output / temp+rename floor";
    const char* const overCat = "sample over an existing output / cat IMAGE > OUTPUT";
    bool done = Interleave(commands, dir, floorRuns, t);
    if (done) {
      const std::string image = ReadFile(sample);
      const std::string out = ReadFile(in("out.bas"));
      done &= checks.Require(
          out.rfind("LOCATE ", 0) == 0 && out.find("\r\nPRINT ") != std::string::npos,
          "the conversion did not write BASIC source");
      done &= checks.Require(ReadFile(in("cat.bas")) == image, "cat did not copy the sample");
#ifdef FLOOR_BIN
      done &= checks.Require(ReadFile(in("floor.bas")) == image,
                             "floor_convert did not copy the sample");
#endif
    }
#ifdef FLOOR_BIN
    if (done) {
      PrintFigure(overFloor, t.seconds[0], t.seconds[1], "qorscreen", "floor_convert", "<= 1.05");
    } else {
      PrintNoFigure(overFloor);
    }
#else
    std::printf("%s: no floor in a sanitizer build\n", overFloor);
#endif
    if (done) {
      PrintFigure(overCat, t.seconds[0], t.seconds.back(), "qorscreen", "cat", "<= 1.0");
    } else {
      PrintNoFigure(overCat);
    }
#ifdef FLOOR_BIN
    // The same runs under strace, each call counted by name.
    const char* const calls = "system calls, sample over an existing output";
    const auto ours = SystemCalls({qorscreen, sample, "out.bas"}, dir, in("trace.txt"));
    const auto floors = SystemCalls({floor, sample, "floor.bas"}, dir, in("trace.txt"));
    std::filesystem::remove(in("trace.txt"));
    if (checks.Require(!ours.empty() && !floors.empty(), "the runs could not be traced")) {
      std::printf("%s: qorscreen %d, floor_convert %d: %d more (target <= 12 more)\n ", calls,
                  Total(ours), Total(floors), Total(ours) - Total(floors));
      std::map<std::string, int> both = floors;
      for (const auto& [name, count] : ours) both.try_emplace(name, 0);
      for (const auto& [name, count] : both) {
        const auto mine = ours.find(name);
        std::printf(" %s %d/%d", name.c_str(), mine == ours.end() ? 0 : mine->second,
                    floors.count(name) ? floors.at(name) : 0);
      }
      std::printf(" (qorscreen/floor)\n");
    } else {
      PrintNoFigure(calls);
    }
#endif
  }

  // 2. A failed conversion against a successful one: the same command, the image name missing.
  {
    const std::string missing = std::string(SOURCE_DIR) + "/demo/no-such-customer.txt";
    const std::vector<Command> commands = {
        {"qorscreen with a missing image",
         {qorscreen, missing, "out.bas"},
         kFileNotFound,
         in("screen.txt"),
         in("err.txt")},
        {"qorscreen", {qorscreen, sample, "out.bas"}, 0, in("screen.txt"), in("err.txt")},
    };
    Timed t;
    const char* const figure = "failed conversion (missing image, status 53) / successful one";
    bool done = checks.Require(!std::filesystem::exists(missing), "the missing image exists");
    done = done && Interleave(commands, dir, runs, t);
    if (done) {
      // A failed run leaves the output that the successful ones wrote as it was.
      const std::string before = ReadFile(in("out.bas"));
      const ProcessRun failed =
          TimeProcess(commands[0].argv, dir, in("screen.txt"), {}, in("err.txt"));
      done &= checks.Require(
          failed.status == kFileNotFound && !before.empty() && ReadFile(in("out.bas")) == before,
          "the failed conversion did not leave the output as it was");
    }
    if (done) {
      PrintFigure(figure, t.seconds[0], t.seconds[1], "failed", "successful", "<= 1.05");
    } else {
      PrintNoFigure(figure);
    }
  }
  checks.Require(NoTemporaryFiles(dir, {"out.bas", "floor.bas", "cat.bas", "screen.txt", "err.txt",
                                        "floor-screen.txt", "floor-err.txt", "cat-err.txt"}),
                 "the conversions left files behind");

  // 3. --utf8 on long lines against the same image in code page 437, and against iconv.
  {
    const auto [image, cp437] = LongUtf8Image();
    WriteFile(in("long.txt"), image);
    std::string image437;
    for (const std::string& line : cp437) image437 += line + "\r\n";
    WriteFile(in("long437.txt"), image437);
    const std::vector<Command> commands = {
        {"qorscreen --utf8",
         {qorscreen, "--utf8", "long.txt", "utf8.bas"},
         0,
         in("screen.txt"),
         in("err.txt")},
        {"qorscreen on code page 437",
         {qorscreen, "long437.txt", "cp437.bas"},
         0,
         in("screen.txt"),
         in("err.txt")},
        {"iconv",
         {"iconv", "-f", "UTF-8", "-t", "CP437", "long.txt"},
         0,
         in("iconv.txt"),
         in("iconv-err.txt")},
    };
    std::size_t shortest = kLongLine, longest = 0;
    std::istringstream lines(image);
    for (std::string line; std::getline(lines, line);) {
      shortest = std::min(shortest, line.size() - 1);  // without the CR
      longest = std::max(longest, line.size() - 1);
    }
    std::printf("25 lines of %zu to %zu bytes in UTF-8, %zu to %zu in code page 437\n", shortest,
                longest,
                std::min_element(cp437.begin(), cp437.end(),
                                 [](auto& a, auto& b) { return a.size() < b.size(); })
                    ->size(),
                std::max_element(cp437.begin(), cp437.end(), [](auto& a, auto& b) {
                  return a.size() < b.size();
                })->size());
    Timed t;
    const char* const figure = "--utf8 on 25 long lines / the same image in code page 437";
    const char* const recode = "--utf8 on 25 long lines / iconv -f UTF-8 -t CP437 alone";
    bool done = Interleave(commands, dir, runs, t);
    if (done) {
      const std::string utf8 = ReadFile(in("utf8.bas"));
      done &= checks.Require(RowTexts(utf8) == cp437,
                             "--utf8 did not write the lines in code page 437");
      done &= checks.Require(utf8 == ReadFile(in("cp437.bas")),
                             "the image in code page 437 did not give the same source");
      done &= checks.Require(ReadFile(in("iconv.txt")) == image437,
                             "iconv did not recode the image into code page 437");
    }
    if (done) {
      PrintFigure(figure, t.seconds[0], t.seconds[1], "--utf8", "code page 437", "<= 1.2");
      PrintFigure(recode, t.seconds[0], t.seconds[2], "--utf8", "iconv",
                  "for comparison: iconv only recodes");
    } else {
      PrintNoFigure(figure);
      PrintNoFigure(recode);
    }
  }

  // 4. Long rows of plain text: against awk, and against the floor.
  {
    const std::string rows20k = PlainRows(20 * 1024), rows32k = PlainRows(kMaxString);
    WriteFile(in("rows20k.txt"), rows20k);
    WriteFile(in("rows32k.txt"), rows32k);
    std::vector<Command> commands = {
        {"qorscreen on 20 KB rows",
         {qorscreen, "rows20k.txt", "rows20k.bas"},
         0,
         in("screen.txt"),
         in("rows20k-err.txt")},
        {"awk on 20 KB rows",
         {"awk", "-f", LONG_ROWS_AWK, "rows20k.txt"},
         0,
         in("awk.bas"),
         in("awk-err.txt")},
        {"qorscreen --number on 32767-byte rows",
         {qorscreen, "--number", "rows32k.txt", "rows32k.bas"},
         0,
         in("screen.txt"),
         in("rows32k-err.txt")},
    };
#ifdef FLOOR_BIN
    commands.push_back({"floor_convert on 32767-byte rows",
                        {floor, "rows32k.txt", "floor32k.bas"},
                        0,
                        in("screen.txt"),
                        in("err.txt")});
#endif
    Timed t;
    const char* const overAwk = "25 rows of 20 KB / the awk script";
    const char* const overFloor = "25 rows of 32767 bytes, --number / temp+rename floor";
    bool done = Interleave(commands, dir, runs, t);
    if (done) {
      const std::string source = ReadFile(in("rows20k.bas"));
      done &= checks.Require(source.starts_with("LOCATE  1,1\r\nPRINT \"The quick") &&
                                 source == ReadFile(in("awk.bas")),
                             "qorscreen and awk did not write the same source for the rows");
      std::string texts;
      for (std::size_t at = 0; at < rows32k.size(); at = rows32k.find('\n', at) + 1)
        texts += rows32k.substr(at, rows32k.find('\r', at) - at);
      done &= checks.Require(PrintedText(ReadFile(in("rows32k.bas"))) == texts,
                             "--number did not print the 32767-byte rows whole");
#ifdef FLOOR_BIN
      done &= checks.Require(ReadFile(in("floor32k.bas")) == rows32k,
                             "floor_convert did not copy the rows");
#endif
    }
    if (done) {
      PrintFigure(overAwk, t.seconds[0], t.seconds[1], "qorscreen", "awk", "<= 1.0");
#ifdef FLOOR_BIN
      PrintFigure(overFloor, t.seconds[2], t.seconds[3], "qorscreen", "floor_convert", "<= 2.0");
#else
      std::printf("%s: no floor in a sanitizer build\n", overFloor);
#endif
      for (const std::size_t c : {0, 2}) {
        std::printf("peak memory, %s: %ld KiB (target < 8192)\n", commands[c].name.c_str(),
                    t.maxRssKiB[c]);
      }
    } else {
      PrintNoFigure(overAwk);
      PrintNoFigure(overFloor);
    }
  }

  // 5. The big image: 25 short lines, then data up to 1 GiB (a sparse file: no disk used).
  {
    std::string lines;
    for (int i = 1; i <= 25; ++i) lines += "line " + std::to_string(i) + "\r\n";
    WriteFile(in("small.txt"), lines);
    WriteFile(in("big.txt"), lines + std::string(4096, 'x') + "\r\n");
    std::filesystem::resize_file(in("big.txt"), 1ull << 30);
    const std::vector<Command> commands = {
        {"qorscreen on 1 GiB",
         {qorscreen, "big.txt", "big.bas"},
         0,
         in("screen.txt"),
         in("err.txt")},
        {"qorscreen on 25 lines",
         {qorscreen, "small.txt", "small.bas"},
         0,
         in("screen.txt"),
         in("err.txt")},
    };
    Timed t;
    const char* const figure = "1 GiB image / its 25 lines alone";
    bool done = Interleave(commands, dir, runs / 3 + 1, t);
    if (done) {
      const std::string big = ReadFile(in("big.bas"));
      done &= checks.Require(
          big.find("PRINT \"line 25\";") != std::string::npos && big == ReadFile(in("small.bas")),
          "the 1 GiB image did not give the 25 lines' source");
    }
    if (done) {
      PrintFigure(figure, t.seconds[0], t.seconds[1], "1 GiB", "25 lines", "about 1.0");
      std::printf("peak memory of the 1 GiB conversion: %ld KiB (target < 4096)\n", t.maxRssKiB[0]);
    } else {
      PrintNoFigure(figure);
    }
  }

  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(programs);
  return checks.Status();
}
