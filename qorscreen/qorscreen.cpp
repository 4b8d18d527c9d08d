/*
 * Turns a text image of a screen into BASIC source that redraws it, one LOCATE and one PRINT
 * statement for each row that is not blank. StartUp takes the two file names from the arguments or
 * from prompts, and ConvertImage then reads, trims and writes row by row. The steps share module
 * variables rather than parameters, so LineCount and ImageFault also tell the error report where
 * the conversion stood. Failures travel as exceptions to StartUp, which hands a code to ErrorTrap.
 * The error texts must be filled in before anything can fail.
 */
#include "qorscreen.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "console.h"
#include "options.h"
#include "qoredit.h"
#include "seqfile.h"
#include "utf8_text.h"

namespace qorscreen {

std::array<std::string, 3> ArgWords;
int ArgCount = 0;
int MaxArgs = 0;
std::string ImageFile;
std::string OutputFile;
// Indexed directly by error code, hence the one extra element; TextOf checks the range before it
// reads.
std::array<std::string, kLastErrorCode + 1> ErrorText;
int LineNumbers = 0;
int FirstLineNumber = kDefaultFirstLine;
int LineNumberStep = kDefaultLineStep;
int Utf8Image = 0;

namespace {

// Variables of the conversion.
int ImageFileNum = 0;
int OutputFileNum = 0;
int LineCount = 0;
std::string ImageLine;
std::string TrimmedLine;
std::string LocateLine;
std::string PrintLine;
long NextLineNumber = 0;  // with LineNumbers: the number of the next output line
// Column 0 means that no bad character has been recorded, and both error messages then leave out
// the column.
Utf8Fault ImageFault;     // with Utf8Image: where the image's text failed

// Shared by both prompts.
std::string PromptText;
int ExitKey = 0;

// A blank sign position for zero and positive numbers, "-" for negative ones, then the digits.
std::string SignedNumber(int n) {
  // to_string supplies the "-" itself, so only the blank is added here: 5 gives " 5" and -5 gives
  // "-5".
  std::string s(n < 0 ? "" : " ");
  s += std::to_string(n);
  return s;
}

void CheckLength(const std::string& s) {
  // A string of exactly kMaxString bytes still passes.
  if (s.size() > static_cast<std::size_t>(kMaxString)) throw BasicError(kIllegalFunctionCall);
}

// Bytes that would end a string literal, the source line or the source file (0x1A, which a
// converted UTF-8 image can hold): written as CHR$(n) items instead.
bool NeedsChr(char c) {
  return c == '"' || c == '\r' || c == '\n' || c == '\x1A';
}

}  // namespace

void SplitArgs(int& count, std::array<std::string, 3>& words, const int& max,
               const std::vector<std::string>& args) {
  count = 0;
  for (const std::string& word : args) {
    if (count == max) return;
    ++count;
    // Appends, so the words must be empty on entry, and max may be at most 2 because element 0 is
    // skipped. With max 2 and three arguments, count ends at 2 and the third is ignored.
    words[static_cast<std::size_t>(count)] += word;
  }
}

void FillErrorText() {
  static constexpr std::pair<ErrorCode, const char*> kTexts[] = {
      {kSyntaxError, "Syntax error"},
      {kReturnWithoutGosub, "RETURN without GOSUB"},
      {kOutOfData, "Out of DATA"},
      {kIllegalFunctionCall, "Illegal function call"},
      {kOverflow, "Overflow"},
      {kOutOfMemory, "Out of memory"},
      {kSubscriptOutOfRange, "Subscript out of range"},
      {kDuplicateDefinition, "Duplicate definition"},
      {kDivisionByZero, "Division by zero"},
      {kTypeMismatch, "Type mismatch"},
      {kOutOfStringSpace, "Out of string space"},
      {kStringFormulaTooComplex, "String formula too complex"},
      {kNoResume, "No RESUME"},
      {kResumeWithoutError, "RESUME without error"},
      {kDeviceTimeout, "Device timeout"},
      {kDeviceFault, "Device fault"},
      {kOutOfPaper, "Out of paper"},
      {kCaseElseExpected, "CASE ELSE expected"},
      {kVariableRequired, "Variable required"},
      {kFieldOverflow, "Field overflow"},
      {kInternalError, "Internal error"},
      {kBadFileNameOrNumber, "Bad filename or number"},
      {kFileNotFound, "File not found"},
      {kBadFileMode, "Bad file mode"},
      {kFileAlreadyOpen, "File already open"},
      {kFieldStatementActive, "FIELD statement active"},
      {kDeviceIoError, "Device I/O error"},
      {kFileAlreadyExists, "File already exists"},
      {kBadRecordLength, "Bad record length"},
      {kDiskFull, "Disk full"},
      {kInputPastEnd, "Input past end of file"},
      {kBadRecordNumber, "Bad record number"},
      {kBadFileName, "Bad file name"},
      {kTooManyFiles, "Too many files"},
      {kDeviceUnavailable, "Device unavailable"},
      {kCommBufferOverflow, "Communication-buffer overflow"},
      {kPermissionDenied, "Permission denied"},
      {kDiskNotReady, "Disk not ready"},
      {kDiskMediaError, "Disk media error"},
      {kAdvancedFeature, "Advanced feature unavailable"},
      {kRenameAcrossDisks, "Rename across disks"},
      {kPathFileAccess, "Path/File access error"},
      {kPathNotFound, "Path not found"},
  };
  for (const auto& [code, text] : kTexts) ErrorText[static_cast<std::size_t>(code)] = text;
}

namespace {

std::string TextOf(ErrorCode code) {
  return code >= 0 && code <= kLastErrorCode ? ErrorText[static_cast<std::size_t>(code)]
                                             : "Unprintable error";
}

// An image character that cannot be converted is named by its place on the screen as well.
std::string PlaceOf(ErrorCode code) {
  if (code != kTypeMismatch || ImageFault.column == 0) return "";
  return " in row " + std::to_string(LineCount) + ", column " + std::to_string(ImageFault.column);
}

}  // namespace

// Picks the name by the kind of failure: the image with its row for a string or call error, with
// row and column for a bad character, the output when line numbers run out, else the file that
// seqfile reports. A bad character at row 4, column 17 of A.TXT begins "qorscreen: A.TXT:4:17: ".
std::string DiagnosticLine(ErrorCode code) {
  std::string name, detail;
  const bool inRow = LineCount > 0;  // the conversion is at image row LineCount
  if (inRow && (code == kOutOfStringSpace || code == kIllegalFunctionCall)) {
    name = ImageFile + ":" + std::to_string(LineCount);
  } else if (inRow && code == kTypeMismatch && ImageFault.column > 0) {
    name = ImageFile + ":" + std::to_string(LineCount) + ":" + std::to_string(ImageFault.column);
    // A negative character marks bytes that gave no code point, so there is no U+ number to show.
    if (ImageFault.character < 0) {
      detail = " (bytes that are not UTF-8)";
    } else {
      // Room for "U+", the 16 hex digits of a 64-bit long and the final null; 8364 is written as
      // U+20AC.
      char hex[24];
      std::snprintf(hex, sizeof hex, "U+%04lX", ImageFault.character);
      detail = std::string(" (") + hex + " is not in code page 437)";
    }
  } else if (code == kOverflow && LineNumbers) {
    name = OutputFile;
  } else {
    name = seqfile::FailedName();
  }
  return "qorscreen: " + (name.empty() ? "" : name + ": ") + TextOf(code) + detail + "\n";
}

void ErrorTrap(ErrorCode code) {
  Bell();
  WriteLine(TextOf(code) + PlaceOf(code));
  // When standard error is the screen itself, the message is already there and a second line would
  // repeat it.
  if (!ScreenIsOn(STDERR_FILENO)) {
    const std::string line = DiagnosticLine(code);
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
      // Nowhere left to say it: the screen has the message, the exit status the code.
    }
  }
  seqfile::AbandonOutputs();  // an existing output keeps its previous contents
  try {
    EndProgram(code);
  } catch (const BasicError&) {
    // An output written directly failed as it was closed: the first error stays the one
    // reported, and the files count as closed now.
  }
  EndProgram(code);
}

std::string BuildLocateLine(int row) {
  return "LOCATE " + SignedNumber(row) + ",1";
}

// The text must hold at least one character other than a blank, as ConvertImage ensures; otherwise
// find_first_not_of gives npos and substr throws. Leading blanks become a TAB to a column counted
// from 1, and the rest alternates between quoted runs and CHR$ items. Two blanks followed by A"B
// give PRINT TAB( 3);"A";CHR$(34);"B";
std::string BuildPrintLine(std::string_view trimmed) {
  const std::size_t blanks = trimmed.find_first_not_of(' ');
  std::string line = "PRINT ";
  if (blanks > 0) line += "TAB(" + SignedNumber(static_cast<int>(blanks) + 1) + ");";
  const std::string_view text = trimmed.substr(blanks);
  std::size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    if (!first) line += ';';
    first = false;
    if (NeedsChr(text[i])) {
      line += "CHR$(" + std::to_string(static_cast<unsigned char>(text[i])) + ')';
      ++i;
    } else {
      std::size_t end = i;
      while (end < text.size() && !NeedsChr(text[end])) ++end;
      line += '"';
      line.append(text.substr(i, end - i));
      line += '"';
      i = end;
    }
  }
  // The closing semicolon keeps BASIC from starting a new line after the text, which on the bottom
  // row could scroll the picture.
  line += ';';
  CheckLength(line);
  return line;
}

namespace {

// One line of the generated source, with its line number in front when LineNumbers is set.
void WriteSourceLine(const std::string& text) {
  if (!LineNumbers) {
    seqfile::WriteLine(OutputFileNum, text);
    return;
  }
  // Tested before the number is used, so stepping past the last allowed number does no harm unless
  // another line follows.
  if (NextLineNumber > kLastLineNumber) throw BasicError(kOverflow);
  std::string line = std::to_string(NextLineNumber) + ' ' + text;
  // Checked again because the number in front can push a statement that fitted by itself over the
  // limit.
  CheckLength(line);
  NextLineNumber += LineNumberStep;
  seqfile::WriteLine(OutputFileNum, line);
}

// The UTF-8 byte-order mark that some editors put at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void ConvertImage() {
  ImageFileNum = seqfile::FreeFile();
  // Neither file is open yet, so adding one keeps the two numbers apart.
  OutputFileNum = seqfile::FreeFile() + 1;
  seqfile::OpenInput(ImageFile, ImageFileNum);
  seqfile::OpenOutput(OutputFile, OutputFileNum);
  // Stays 0 while the files are opened, so that a failure there is not reported as being in an
  // image row.
  LineCount = 0;
  NextLineNumber = FirstLineNumber;
  while (!seqfile::EndOfData(ImageFileNum)) {
    // Counted before the read, so an error in reading or converting this row names the right one.
    // Blank rows count too, which keeps LOCATE on the true screen row.
    ++LineCount;
    ImageLine = seqfile::ReadLine(ImageFileNum);
    if (Utf8Image) {
      if (LineCount == 1 && ImageLine.starts_with(kByteOrderMark))
        ImageLine.erase(0, kByteOrderMark.size());
      ImageLine = Cp437FromUtf8(ImageLine, ImageFault);
    }
    // For a row of blanks find_last_not_of gives npos, and adding 1 wraps it to 0, so the result
    // is empty and nothing is written. "AB" with two blanks after it gives 1 + 1 = 2 characters.
    TrimmedLine = ImageLine.substr(0, ImageLine.find_last_not_of(' ') + 1);
    if (!TrimmedLine.empty()) {
      LocateLine = BuildLocateLine(LineCount);
      PrintLine = BuildPrintLine(TrimmedLine);
      WriteSourceLine(LocateLine);
      WriteSourceLine(PrintLine);
    }
    if (LineCount == kRows) break;  // one image line per screen row: the rest is never read
  }
  EndProgram(0);
}

namespace {

struct PromptItems {
  int row;
  std::string_view label;
  std::string_view defaultName;
  bool showCapitals;
};

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  // Only the bytes a to z change; the result is for display, and Prompt returns the name as it was
  // typed.
  return s;
}

std::string Prompt(const PromptItems& p) {
  constexpr int kColumn = 20, kWidth = 45;
  PlaceCursor(p.row, 1);
  WriteLine(p.label);
  // Zero on entry switches the extra exit keys off for the first edit. The key that ends it is
  // never 0, so a repeated edit has them on.
  ExitKey = 0;
  PromptText = p.defaultName;
  for (;;) {
    int row = p.row, column = kColumn, width = kWidth, foreground = 3, background = 4, numeric = 0;
    qoredit::EditField(row, column, width, foreground, background, numeric, ExitKey, PromptText);
    // Repaints the whole field in plain colours, because the editor leaves its own background
    // behind.
    SetColors(7, 0);
    PlaceCursor(p.row, kColumn);
    WriteText(Blanks(kWidth));
    PlaceCursor(p.row, kColumn);
    WriteText(p.showCapitals ? Upper(PromptText) : PromptText);
    // Tested before the empty check, so Esc leaves even when the field is blank instead of asking
    // again.
    if (ExitKey == key::kEsc) EndProgram(0);
    if (!PromptText.empty()) break;
  }
  SetColors(3, 0);
  return PromptText;
}

}  // namespace

constexpr int kImagePromptRow = 3;
constexpr int kOutputPromptRow = 5;

std::string PromptImageName() {
  return Prompt({kImagePromptRow, "Image file name:", "SCREEN.TXT", true});
}
std::string PromptOutputName() {
  return Prompt({kOutputPromptRow, "Output file name: ", "SCREEN.BAS", false});
}

void StartUp(const std::vector<std::string>& args) {
  // Outside the try block and first, since ErrorTrap looks its message up in this table.
  FillErrorText();
  SetCloseHook(seqfile::CloseAll);
  SetSignalCleanup(seqfile::RemoveTemporaryOnSignal);
  try {
    MaxArgs = 2;
    SplitArgs(ArgCount, ArgWords, MaxArgs, args);
    SetColors(3, 0);
    ClearScreen();
    ImageFile = ArgWords[1].empty() ? PromptImageName() : ArgWords[1];
    OutputFile = ArgWords[2].empty() ? PromptOutputName() : ArgWords[2];
    ConvertImage();
  } catch (const BasicError& e) {
    // The two specific standard exceptions must stand before std::exception, their base, or memory
    // and length failures would be reported as internal errors.
    ErrorTrap(e.code());
  } catch (const std::bad_alloc&) {
    ErrorTrap(kOutOfMemory);
  } catch (const std::length_error&) {
    ErrorTrap(kOutOfStringSpace);
  } catch (const std::exception&) {
    ErrorTrap(kInternalError);
  }
}

}  // namespace qorscreen
