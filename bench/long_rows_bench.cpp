// Long rows: 25 rows of 32767 bytes, the longest an image holds, through the conversion with both
// names and through --preview. Each figure the median of per-round ratios of whole processes run
// one after the other (paired_runs.h).
//  1. 25 rows of 32767 letters converted (no --number: each row goes on in lines of 253 characters
//     at most), against floor_convert copying the same image: target at most 2.
//  2. The same rows of bytes that cost the most: tabs and double quotes (a CHR$ item each, nine
//     times the letters' source), bytes 28 (a warning each), bytes that are not UTF-8 with
//     --utf8 (an error 13 each run of them), and the previews of letters and tabs, each against
//     the letters converted: target at most 3.
//  3. For comparison, floor_convert copying a file as large as the quotes' source (over an
//     output of that size, as the conversion writes over its own): what the file system alone
//     takes for writing that many bytes, against the letters converted and against the quotes.
//  4. The peak memory of every run: under 8 MiB.
// Usage: long_rows_bench [RUNS] (default 100). A figure whose runs do not end as they should is
// reported on standard error and the status is 1; the others still run.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "errors.h"
#include "paired_runs.h"
#include "process_time.h"

namespace {

constexpr int kRows = 25;
constexpr std::size_t kLine = 32767;
constexpr long kMostKiB = 8 * 1024;

std::string Rows(const std::string& row) {
  std::string image;
  for (int r = 0; r < kRows; ++r) image += row + "\r\n";
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 100;
  char pattern[] = "/tmp/qorscreen-long-rows-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string programs = dir + "-programs";
  const std::string qorscreen = Copied(QORSCREEN_BIN, programs);
  const auto in = [&](const std::string& name) { return dir + "/" + name; };
  WriteFile(in("letters.txt"), Rows(std::string(kLine, 'a')));
  WriteFile(in("tabs.txt"), Rows(std::string(kLine, '\t')));
  WriteFile(in("quotes.txt"), Rows(std::string(kLine, '"')));
  WriteFile(in("rights.txt"), Rows(std::string(kLine, '\x1C')));
  WriteFile(in("faults.txt"), Rows(std::string(kLine, '\xFF')));
  Checks checks;

  std::vector<Command> commands = {
      {"letters converted", {qorscreen, "letters.txt", "letters.bas"}},
      {"tabs converted", {qorscreen, "tabs.txt", "tabs.bas"}, 0, "/dev/null", in("tabs.err")},
      {"quotes converted",
       {qorscreen, "quotes.txt", "quotes.bas"},
       0,
       "/dev/null",
       in("quotes.err")},
      {"bytes 28 converted",
       {qorscreen, "rights.txt", "rights.bas"},
       0,
       "/dev/null",
       in("rights.err")},
      {"not UTF-8 converted with --utf8",
       {qorscreen, "--utf8", "faults.txt", "faults.bas"},
       kTypeMismatch,
       "/dev/null",
       in("faults.err")},
      {"preview of the letters", {qorscreen, "--preview", "letters.txt"}, 0, in("letters.out")},
      {"preview of the tabs", {qorscreen, "--preview", "tabs.txt"}, 0, in("tabs.out")},
  };
#ifdef FLOOR_BIN
  const std::string floor = Copied(FLOOR_BIN, programs);
  const std::size_t floorIndex = commands.size();
  commands.push_back({"floor_convert", {floor, "letters.txt", "floor.bas"}});
  // The quotes' source made once, before the rounds, for the floor to copy.
  Timed made;
  bool copyable = Interleave({{"quotes' source",
                               {qorscreen, "quotes.txt", "quotes-source.bas"},
                               0,
                               "/dev/null",
                               "/dev/null"}},
                             dir, 1, made);
  const std::size_t copyIndex = commands.size();
  if (copyable)
    commands.push_back(
        {"floor_convert copying the quotes' source", {floor, "quotes-source.bas", "copy.bas"}});
#endif
  Timed t;
  bool done = Interleave(commands, dir, runs, t);
  if (done) {
    // Each run did its job: every line within 253 characters, the letters all there.
    const std::string source = ReadFile(in("letters.bas"));
    std::size_t longest = 0;
    for (std::size_t at = 0; at < source.size();) {
      const std::size_t end = source.find("\r\n", at);
      if (end == std::string::npos) break;
      longest = std::max(longest, end - at);
      at = end + 2;
    }
    const auto letters = static_cast<std::size_t>(std::count(source.begin(), source.end(), 'a'));
    done &= checks.Require(longest <= 253 && letters == kLine * kRows,
                           "the letters' source is not every letter in lines of 253 at most");
    done &= checks.Require(ReadFile(in("tabs.bas")).find("CHR$(9);CHR$(9)") != std::string::npos,
                           "the tabs were not converted");
    done &= checks.Require(ReadFile(in("letters.out")).starts_with(std::string(80, 'a') + "\n"),
                           "the letters' preview did not paint them");
    done &= checks.Require(!std::filesystem::exists(in("faults.bas")),
                           "a failed conversion wrote its output");
  }
  if (done) {
#ifdef FLOOR_BIN
    PrintFigure("25 rows of 32767 letters converted / floor_convert", t.seconds[0],
                t.seconds[floorIndex], "qorscreen", "floor", "<= 2");
    if (copyable) {
      const std::string size =
          std::to_string(std::filesystem::file_size(in("quotes-source.bas"))) + " bytes";
      const std::string share =
          "floor_convert copying the quotes' source (" + size + ") / the letters converted";
      PrintFigure(share.c_str(), t.seconds[copyIndex], t.seconds[0], "floor", "letters",
                  "for comparison: the file system's share of the figures above");
      PrintFigure("quotes converted / floor_convert copying their source", t.seconds[2],
                  t.seconds[copyIndex], "quotes", "floor", "for comparison");
    }
#else
    PrintNoFigure("25 rows of 32767 letters converted / floor_convert (no floor in this build)");
#endif
    for (std::size_t c = 1; c < 7; ++c) {
      const std::string what =
          commands[c].name + ", 25 rows of 32767 bytes / the letters converted";
      PrintFigure(what.c_str(), t.seconds[c], t.seconds[0], "these", "letters", "<= 3");
    }
    for (std::size_t c = 0; c < commands.size(); ++c)
      std::printf("peak memory, %s: %ld KiB (target < %ld)%s\n", commands[c].name.c_str(),
                  t.maxRssKiB[c], kMostKiB, t.maxRssKiB[c] < kMostKiB ? "" : ": target missed");
  } else {
    PrintNoFigure("25 rows of 32767 letters converted / floor_convert");
    PrintNoFigure("the costliest bytes / the letters converted");
  }
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(programs);
  return checks.Status();
}
