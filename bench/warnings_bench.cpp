// What a drawing with a warning or an error in every place costs, against a drawing as large with
// none of either: 25 rows of 32767 letters. Each figure the median of per-round ratios of whole
// processes run one after the other (paired_runs.h).
//  1. 25 rows of 32767 bytes 28, each moving the cursor right instead of showing a character: a
//     warning for each, 819,175 in all.
//  2. 25 rows of 10,920 bytes that are not UTF-8, each followed by a blank, read with --utf8:
//     273,000 errors 13.
//  3. 25 rows of 32767 double quotes, each a CHR$(34) item of its own.
//  4. 25 rows of 32767 control bytes, every one that a line can hold over and over: each a
//     CHR$(n) item that PRINT acts on or shows (clears, line ends, cursor moves, bells, tabs).
// Each through --preview, which reads, converts and checks every row, with the painted screen
// written to a file; target: at most 3 times the letters' time. Then the conversions with both
// names as users run them, each against the letters converted with --number=0,1: the quotes' and
// the bytes 28's so (target: at most 3), the faults' for comparison. The peak memory of every
// run: under 8 MiB, a target printed beside each run's figure.
// Usage: warnings_bench [RUNS] (default 100). A figure whose runs do not end as they should is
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
constexpr std::size_t kFaultsPerRow = 10920;
constexpr long kMostKiB = 8 * 1024;

std::string Rows(const std::string& row) {
  std::string image;
  for (int r = 0; r < kRows; ++r) image += row + "\r\n";
  return image;
}

// The last line of a text, without its line end.
std::string LastLine(const std::string& text) {
  if (text.empty()) return {};
  const std::size_t end = text.back() == '\n' ? text.size() - 1 : text.size();
  const std::size_t start = text.rfind('\n', end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 100;
  char pattern[] = "/tmp/qorscreen-warnings-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string programs = dir + "-programs";
  const std::string qorscreen = Copied(QORSCREEN_BIN, programs);
  const auto in = [&](const std::string& name) { return dir + "/" + name; };
  WriteFile(in("letters.txt"), Rows(std::string(kLine, 'a')));
  WriteFile(in("rights.txt"), Rows(std::string(kLine, '\x1C')));
  std::string faults;
  for (std::size_t i = 0; i < kFaultsPerRow; ++i) faults += "\xFF ";
  WriteFile(in("faults.txt"), Rows(faults));
  WriteFile(in("quotes.txt"), Rows(std::string(kLine, '"')));
  std::string controls;
  while (controls.size() < kLine)
    for (int b = 1; b < 32 || b == 127; b = b == 31 ? 127 : b + 1)
      if (b != '\n' && b != '\r' && b != 0x1A) controls += static_cast<char>(b);
  controls.resize(kLine);
  WriteFile(in("controls.txt"), Rows(controls));
  // What a figure's runs must have done; a figure is printed only when they did.
  Checks checks;
  const std::string moreWarnings =
      "qorscreen: rights.txt: " + std::to_string(kLine * kRows - 50) + " more warnings";
  const std::string moreErrors =
      "qorscreen: faults.txt: " + std::to_string(kFaultsPerRow * kRows - 50) + " more errors";

  const std::vector<Command> commands = {
      {"preview of the letters",
       {qorscreen, "--preview", "letters.txt"},
       0,
       in("letters.out"),
       in("letters.err")},
      {"preview of the bytes 28",
       {qorscreen, "--preview", "rights.txt"},
       0,
       in("rights.out"),
       in("rights.err")},
      {"preview of the faults",
       {qorscreen, "--utf8", "--preview", "faults.txt"},
       kTypeMismatch,
       in("faults.out"),
       in("faults.err")},
      {"letters converted whole",
       {qorscreen, "--number=0,1", "letters.txt", "letters.bas"},
       0,
       in("convert.out"),
       in("letters-convert.err")},
      {"faults converted",
       {qorscreen, "--utf8", "faults.txt", "faults.bas"},
       kTypeMismatch,
       in("convert.out"),
       in("faults-convert.err")},
      {"bytes 28 converted whole",
       {qorscreen, "--number=0,1", "rights.txt", "rights.bas"},
       0,
       in("convert.out"),
       in("rights-convert.err")},
      {"preview of the quotes",
       {qorscreen, "--preview", "quotes.txt"},
       0,
       in("quotes.out"),
       in("quotes.err")},
      {"preview of the control bytes",
       {qorscreen, "--preview", "controls.txt"},
       0,
       in("controls.out"),
       in("controls.err")},
      {"quotes converted whole",
       {qorscreen, "--number=0,1", "quotes.txt", "quotes.bas"},
       0,
       in("convert.out"),
       in("quotes-convert.err")},
  };
  Timed t;
  bool done = Interleave(commands, dir, runs, t);
  if (done) {
    // Each run did its job: the letters painted, every warning and error counted.
    done &= checks.Require(ReadFile(in("letters.out")).starts_with(std::string(80, 'a') + "\n"),
                           "the letters' preview did not paint them");
    done &= checks.Require(ReadFile(in("letters.err")).find(": warning: ") != std::string::npos,
                           "the letters' preview said no warning");
    done &= checks.Require(LastLine(ReadFile(in("rights.err"))) == moreWarnings,
                           "the bytes 28's preview did not count its warnings: " +
                               LastLine(ReadFile(in("rights.err"))));
    done &= checks.Require(LastLine(ReadFile(in("rights-convert.err"))) == moreWarnings,
                           "the bytes 28's conversion did not count its warnings");
    done &= checks.Require(
        ReadFile(in("rights.bas")).find("\r\n17 PRINT CHR$(28);CHR$(28);") != std::string::npos,
        "the bytes 28 were not converted");
    done &= checks.Require(LastLine(ReadFile(in("faults.err"))) == moreErrors,
                           "the faults' preview did not count its errors");
    done &= checks.Require(LastLine(ReadFile(in("faults-convert.err"))) == moreErrors,
                           "the faults' conversion did not count its errors");
    done &= checks.Require(ReadFile(in("letters.bas")).find("\r\n17 PRINT ") != std::string::npos,
                           "the letters were not converted");
    done &= checks.Require(!std::filesystem::exists(in("faults.bas")),
                           "a failed conversion wrote its output");
    done &= checks.Require(ReadFile(in("quotes.out")).starts_with(std::string(80, '"') + "\n"),
                           "the quotes' preview did not paint them");
    const std::string quotesSource = ReadFile(in("quotes.bas"));
    done &= checks.Require(quotesSource.find("\r\n17 PRINT CHR$(34);") != std::string::npos,
                           "the quotes were not converted");
    done &= checks.Require(ReadFile(in("controls.err")).find(": warning: ") != std::string::npos,
                           "the control bytes' preview said no warning");
  }
  const char* const rights =
      "preview: 819,175 warnings (25 rows of 32767 bytes 28) / 25 rows of 32767 letters";
  const char* const errs = "preview: 273,000 errors 13 (--utf8) / 25 rows of 32767 letters";
  const char* const conv = "conversion: 273,000 errors 13 / the letters converted whole";
  const char* const quotes = "preview: 25 rows of 32767 double quotes / of letters";
  const char* const controlBytes = "preview: 25 rows of 32767 control bytes / of letters";
  const char* const quotesConv = "conversion --number: 25 rows of 32767 double quotes / of letters";
  const char* const rightsConv = "conversion --number: 819,175 warnings (bytes 28) / of letters";
  if (done) {
    PrintFigure(rights, t.seconds[1], t.seconds[0], "bytes 28", "letters", "<= 3");
    PrintFigure(errs, t.seconds[2], t.seconds[0], "faults", "letters", "<= 3");
    PrintFigure(conv, t.seconds[4], t.seconds[3], "faults", "letters", "for comparison");
    PrintFigure(quotes, t.seconds[6], t.seconds[0], "quotes", "letters", "<= 3");
    PrintFigure(controlBytes, t.seconds[7], t.seconds[0], "control bytes", "letters", "<= 3");
    PrintFigure(quotesConv, t.seconds[8], t.seconds[3], "quotes", "letters", "<= 3");
    PrintFigure(rightsConv, t.seconds[5], t.seconds[3], "bytes 28", "letters", "<= 3");
    for (std::size_t c = 0; c < commands.size(); ++c)
      std::printf("peak memory, %s: %ld KiB (target < %ld)%s\n", commands[c].name.c_str(),
                  t.maxRssKiB[c], kMostKiB, t.maxRssKiB[c] < kMostKiB ? "" : ": target missed");
  } else {
    PrintNoFigure(rights);
    PrintNoFigure(errs);
    PrintNoFigure(conv);
    PrintNoFigure(quotes);
    PrintNoFigure(controlBytes);
    PrintNoFigure(quotesConv);
    PrintNoFigure(rightsConv);
  }
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(programs);
  return checks.Status();
}
