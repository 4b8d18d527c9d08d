// The messages of the README's table of exit statuses, written out here for the tests to expect:
// what a failure shows on the screen and names on standard error.
#pragma once

#include <stdexcept>
#include <string>

#include "codes.h"
#include "errors.h"

inline std::string Message(ErrorCode status) {
  switch (status) {
    case kSyntaxError:
      return "Syntax error";
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kSubscriptOutOfRange:
      return "Subscript out of range";
    case kDuplicateDefinition:
      return "Duplicate definition";
    case kTypeMismatch:
      return "Type mismatch";
    case kOutOfStringSpace:
      return "Out of string space";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kFileAlreadyOpen:
      return "File already open";
    case kDiskFull:
      return "Disk full";
    case kInputPastEnd:
      return "Input past end of file";
    case kBadFileName:
      return "Bad file name";
    case kTooManyFiles:
      return "Too many files";
    case kPermissionDenied:
      return "Permission denied";
    case kAdvancedFeature:
      return "Advanced feature unavailable";
    case kPathFileAccess:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    default:
      throw std::invalid_argument("no status " + std::to_string(status) + " in the README");
  }
}
