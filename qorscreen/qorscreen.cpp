#include "qorscreen.h"

#include <new>
#include <stdexcept>

#include "console.h"
#include "qoredit.h"
#include "seqfile.h"

namespace qorscreen {

std::array<std::string, 3> ArgWords;
int ArgCount = 0;
int MaxArgs = 0;
std::string ImageFile;
std::string OutputFile;
std::array<std::string, kLastErrorCode + 1> ErrorText;

namespace {

// Working variables of SplitArgs, kept for the whole run.
std::string CmdTail;
int InWord = 0;
int CharPos = 0;
std::string CurChar;

// Variables of the conversion.
int ImageFileNum = 0;
int OutputFileNum = 0;
int LineCount = 0;
std::string ImageLine;
std::string TrimmedLine;
std::string LocateLine;
std::string PrintLine;

// Shared by both prompts.
std::string PromptText;
int ExitKey = 0;

// A blank sign position for zero and positive numbers, "-" for negative ones, then the digits.
std::string SignedNumber(int n) {
  std::string s(n < 0 ? "" : " ");
  s += std::to_string(n);
  return s;
}

void CheckLength(const std::string& s) {
  if (s.size() > static_cast<std::size_t>(kMaxString)) throw BasicError(kIllegalFunctionCall);
}

// Bytes that would end a string literal or the source line: written as CHR$(n) items instead.
bool NeedsChr(char c) {
  return c == '"' || c == '\r' || c == '\n';
}

}  // namespace

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  const std::size_t start = tail.find_first_not_of(' ');
  tail.erase(0, start == std::string::npos ? tail.size() : start);
  if (const auto cr = tail.find('\r'); cr != std::string::npos) tail.erase(cr);
  if (tail.size() > static_cast<std::size_t>(kMaxString)) tail.resize(kMaxString);
  return tail;
}

void SplitArgs(int& count, std::array<std::string, 3>& words, const int& max,
               std::string_view tail) {
  count = 0;
  InWord = 0;
  CmdTail = tail;
  const int last = static_cast<int>(CmdTail.size());
  for (CharPos = 1; CharPos <= last; ++CharPos) {
    CurChar = CmdTail.substr(static_cast<std::size_t>(CharPos - 1), 1);
    // Only the blank separates: "/" belongs to the path, as it does in this file system.
    if (CurChar == " ") {
      InWord = 0;
      continue;
    }
    if (!InWord) {
      if (count == max) return;
      ++count;
      InWord = -1;
    }
    words[static_cast<std::size_t>(count)] += CurChar;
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

void ErrorTrap(ErrorCode code) {
  for (;;) {
    Bell();
    WriteLine(code >= 0 && code <= kLastErrorCode ? ErrorText[static_cast<std::size_t>(code)]
                                                  : "Unprintable error");
    try {
      EndProgram(code);
    } catch (const BasicError& e) {
      code = e.code();  // closing the files failed: that is reported the same way
    }
  }
}

std::string BuildLocateLine(int row) {
  return "LOCATE " + SignedNumber(row) + ",1";
}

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
  line += ';';
  CheckLength(line);
  return line;
}

void ConvertImage() {
  ImageFileNum = seqfile::FreeFile();
  OutputFileNum = seqfile::FreeFile() + 1;
  seqfile::OpenInput(ImageFile, ImageFileNum);
  seqfile::OpenOutput(OutputFile, OutputFileNum);
  LineCount = 0;
  while (!seqfile::EndOfData(ImageFileNum)) {
    ++LineCount;
    ImageLine = seqfile::ReadLine(ImageFileNum);
    TrimmedLine = ImageLine.substr(0, ImageLine.find_last_not_of(' ') + 1);
    if (!TrimmedLine.empty()) {
      LocateLine = BuildLocateLine(LineCount);
      PrintLine = BuildPrintLine(TrimmedLine);
      seqfile::WriteLine(OutputFileNum, LocateLine);
      seqfile::WriteLine(OutputFileNum, PrintLine);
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
  return s;
}

std::string Prompt(const PromptItems& p) {
  constexpr int kColumn = 20, kWidth = 45;
  PlaceCursor(p.row, 1);
  WriteLine(p.label);
  ExitKey = 0;
  PromptText = p.defaultName;
  for (;;) {
    int row = p.row, column = kColumn, width = kWidth, foreground = 3, background = 4, numeric = 0;
    qoredit::EditField(row, column, width, foreground, background, numeric, ExitKey, PromptText);
    SetColors(7, 0);
    PlaceCursor(p.row, kColumn);
    WriteText(Blanks(kWidth));
    PlaceCursor(p.row, kColumn);
    WriteText(p.showCapitals ? Upper(PromptText) : PromptText);
    if (ExitKey == key::kEsc) EndProgram(0);
    if (!PromptText.empty()) break;
  }
  SetColors(3, 0);
  return PromptText;
}

}  // namespace

std::string PromptImageName() {
  return Prompt({kReturnWithoutGosub, "Image file name:", "SCREEN.TXT", true});
}
std::string PromptOutputName() {
  return Prompt({kIllegalFunctionCall, "Output file name: ", "SCREEN.BAS", false});
}

void StartUp(int argc, char** argv) {
  FillErrorText();
  SetCloseHook(seqfile::CloseAll);
  try {
    MaxArgs = 2;
    SplitArgs(ArgCount, ArgWords, MaxArgs, CommandTail(argc, argv));
    SetColors(3, 0);
    ClearScreen();
    ImageFile = ArgWords[1].empty() ? PromptImageName() : ArgWords[1];
    OutputFile = ArgWords[2].empty() ? PromptOutputName() : ArgWords[2];
    ConvertImage();
  } catch (const BasicError& e) {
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
