#include "file_errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace seqfile {

namespace {

// Whether the directory part of name exists as a directory.
bool DirectoryExists(const std::string& name) {
  const auto slash = name.find_last_of('/');
  if (slash == std::string::npos) return true;
  const std::string dir = slash == 0 ? "/" : name.substr(0, slash);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

ErrorCode ErrorFor(int err, Op op, const std::string& name) {
  // An image that cannot be opened is "File not found" for every reason but a missing folder and
  // a refused access (the system's reason is said with it): no free descriptor, a name too long,
  // a loop of symbolic links.
  if (op == Op::kOpenInput &&
      (err == EMFILE || err == ENFILE || err == ENOSPC || err == EDQUOT || err == ENAMETOOLONG))
    return kFileNotFound;
  switch (err) {
    case ENOTDIR:
      return kPathNotFound;
    case ENOENT:
      if (op == Op::kOpenInput) return DirectoryExists(name) ? kFileNotFound : kPathNotFound;
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kPathFileAccess;
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
      // No file handle free, when opening the output; a read or a write cannot run out of them.
      return op == Op::kRead || op == Op::kWrite ? kPathFileAccess : kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
      // No room for a new directory entry when creating; a full disk while writing.
      if (op == Op::kRead) return kPathFileAccess;
      return op == Op::kWrite ? kDiskFull : kTooManyFiles;
    case ENAMETOOLONG:
      return kBadFileName;
    default:
      return op == Op::kOpenInput ? kFileNotFound : kPathFileAccess;
  }
}

Failure FileError(int err, Op op, const std::string& name) {
  const ErrorCode code = ErrorFor(err, op, name);
  Failure error(code, name);
  // The errors whose text is their one cause leave it out; every other cause is said.
  const bool said = (err == ENOENT && (code == kFileNotFound || code == kPathNotFound)) ||
                    ((err == ENOSPC) && code == kDiskFull) ||
                    ((err == EMFILE || err == ENFILE) && code == kTooManyFiles) ||
                    (err == ENAMETOOLONG && code == kBadFileName);
  if (!said) error.WithDetail(std::strerror(err));
  return error;
}

}  // namespace seqfile
