#include "file_errors.h"

#include <sys/stat.h>

#include <cerrno>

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
      return kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
      // No room for a new directory entry when creating; a full disk while writing.
      return op == Op::kWrite ? kDiskFull : kTooManyFiles;
    case ENAMETOOLONG:
      return kBadFileName;
    default:
      return op == Op::kOpenInput ? kFileNotFound : kPathFileAccess;
  }
}

}  // namespace seqfile
