// The numbered errors: their codes, the text of each, and the failure value that carries one, with
// where it happened, to whoever says it.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

enum ErrorCode : int {
  kSyntaxError = 2,
  kReturnWithoutGosub = 3,
  kOutOfData = 4,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDuplicateDefinition = 10,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kStringFormulaTooComplex = 16,
  kNoResume = 19,
  kResumeWithoutError = 20,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kCaseElseExpected = 39,
  kVariableRequired = 40,
  kFieldOverflow = 50,
  kInternalError = 51,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kFieldStatementActive = 56,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kBadRecordLength = 59,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kCommBufferOverflow = 69,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kAdvancedFeature = 73,
  kRenameAcrossDisks = 74,
  kPathFileAccess = 75,
  kPathNotFound = 76,
};

// The text of every code, in ascending order of code.
inline constexpr std::pair<ErrorCode, std::string_view> kErrorTable[] = {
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

// The greatest code that has a place in the error-text table.
inline constexpr int kLastErrorCode = kPathNotFound;

// The texts by code, 0 to kLastErrorCode; a code without a text has the empty one.
inline constexpr std::array<std::string_view, kLastErrorCode + 1> ErrorText = [] {
  std::array<std::string_view, kLastErrorCode + 1> texts{};
  int previous = 0;
  for (const auto& [code, text] : kErrorTable) {
    if (code <= previous || code > kLastErrorCode || text.empty()) throw "table out of order";
    previous = code;
    texts[code] = text;
  }
  return texts;
}();

// A failure of any operation, as a value: the numbered error, and where it happened as far as the
// operation knows: the file it concerns, the row of the screen image and the column in that row,
// and a detail that the diagnostic line adds in parentheses. Whoever knows more adds it on the way.
class Failure {
 public:
  explicit Failure(ErrorCode code, std::string file = {}) : code_(code), file_(std::move(file)) {}

  ErrorCode code() const { return code_; }
  const std::string& file() const { return file_; }
  int row() const { return row_; }        // 0: not in a row
  int column() const { return column_; }  // 0: not at a column
  const std::string& detail() const { return detail_; }
  // The file it concerns was changed before the failure: it holds neither what it held before nor
  // the whole of what was to be written.
  bool writtenInPart() const { return writtenInPart_; }

  Failure& InFile(std::string file) {
    file_ = std::move(file);
    return *this;
  }
  Failure& AtRow(int row) {
    row_ = row;
    return *this;
  }
  Failure& AtColumn(int column) {
    column_ = column;
    return *this;
  }
  Failure& WithDetail(std::string detail) {
    detail_ = std::move(detail);
    return *this;
  }
  Failure& WrittenInPart() {
    writtenInPart_ = true;
    return *this;
  }

 private:
  ErrorCode code_;
  std::string file_;
  int row_ = 0;
  int column_ = 0;
  std::string detail_;
  bool writtenInPart_ = false;
};
