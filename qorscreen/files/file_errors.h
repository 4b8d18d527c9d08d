// The numbered error for each way a file-service call fails.
#pragma once

#include <string>

#include "codes.h"
#include "errors.h"

namespace seqfile {

// What the failed call was doing.
enum class Op { kOpenInput, kOpenOutput, kRead, kWrite };

// The numbered error for a failed file-service call (its errno) of op on the file name.
ErrorCode ErrorFor(int err, Op op, const std::string& name);

// That error as a failure naming the file, with the system's reason as its detail where the
// error's text does not say as much already ("Path/File access error (Is a directory)", but
// "File not found" alone).
Failure FileError(int err, Op op, const std::string& name);

}  // namespace seqfile
